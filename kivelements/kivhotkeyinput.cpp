// kivhotkeyinput.cpp — a button that records the next key released while it listens.
#include "kivelements/kivhotkeyinput.h"

#include <FL/Fl.H>

#include "common/languagetext.h"
#include "kivelements/kivelementstexts.h"

void KIVHotkeyInput::ShowState()
{
    const int text = recording ? Text::kWaiting : recordedKey == -1 ? Text::kChoose : Text::kRecorded;
    copy_label(LangText(text).c_str());
    redraw();
}

int KIVHotkeyInput::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        recording = !recording;
        take_focus();   // the key presses that follow must come here
        [[fallthrough]];
    case FL_RELEASE:
        ShowState();
        return recording ? 1 : 0;
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;   // takes the focus even with visible focus off, so the keys come here
    case FL_KEYBOARD:
        return recording ? 1 : 0;   // swallowed while listening
    case FL_KEYUP:
        if (!recording)
            return 0;
        recordedKey = Fl::event_key();
        recording = false;
        ShowState();
        return 1;
    default:
        return Fl_Button::handle(event);
    }
}

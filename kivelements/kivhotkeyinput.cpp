// kivhotkeyinput.cpp — a button that records the next key released while it listens.
#include "kivelements/kivhotkeyinput.h"

#include <FL/Fl.H>

namespace {

constexpr const char* kChoose = "Auswählen";
constexpr const char* kWaiting = "Warte...";
constexpr const char* kRecorded = "Aufgezeichnet";

}  // namespace

int KIVHotkeyInput::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        recording = !recording;
        take_focus();   // the key presses that follow must come here
        [[fallthrough]];
    case FL_RELEASE:
        label(recording ? kWaiting : kChoose);
        redraw();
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
        label(recordedKey == -1 ? kChoose : kRecorded);
        recording = false;
        redraw();
        return 1;
    default:
        return Fl_Button::handle(event);
    }
}

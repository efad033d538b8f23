// kivhotkeyinput.h — a button that records the next key released while it listens.
#pragma once

#include <FL/Fl_Button.H>

class KIVHotkeyInput : public Fl_Button {
public:
    using Fl_Button::Fl_Button;
    int handle(int event) override;
    // Shows whether the button listens, holds a key or still waits for one to be chosen.
    void ShowState();

    bool recording = false;
    int recordedKey = -1;   // -1: none
};

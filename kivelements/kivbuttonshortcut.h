// kivbuttonshortcut.h — the dialog push button: a second shortcut and an optional default-button frame.
#pragma once

#include <FL/Fl_Button.H>

class KIV_Button_shortcut : public Fl_Button {
public:
    using Fl_Button::Fl_Button;
    void draw() override;
    int handle(int event) override;

    bool isDefault = false;
    int altShortcut = 0;   // 0: none
};

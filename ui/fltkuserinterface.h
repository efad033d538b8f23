// fltkuserinterface.h — the core's user-interface requests answered with the program's own dialogs.
#pragma once

#include "common/userinterface.h"

// main installs one with SetUserInterface once the display is open.
class FltkUserInterface : public UserInterface {
public:
    void ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details) override;
    // At most three buttons are shown; further labels are ignored.
    int ShowQuestion(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                     int defaultButton) override;
    // The main window's title mark is its own business; until it exists there is nothing to mark.
    void MarkProjectChanged(bool changed) override;
    std::vector<ScreenArea> Screens() override;

    bool projectChanged = false;
};

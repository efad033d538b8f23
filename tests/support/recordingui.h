// recordingui.h — a user interface for tests: records the boxes shown and offers fixed screens.
#pragma once

#include <string>
#include <vector>

#include "userinterface.h"

struct RecordingUi : UserInterface {
    std::vector<std::string> shown;  // the text of every message box, in order
    std::vector<ScreenArea> screens{{0, 0, 1920, 1080}};
    int questionAnswer = -1;

    void ShowMessageBox(MessageKind, const std::string& text, const std::string&) override { shown.push_back(text); }
    int ShowQuestion(const std::string&, const std::string&, const std::vector<std::string>&, int) override
    {
        return questionAnswer;
    }
    void MarkProjectChanged(bool) override {}
    std::vector<ScreenArea> Screens() override { return screens; }
};

// Installs a RecordingUi for the lifetime of the object.
struct ScopedRecordingUi : RecordingUi {
    ScopedRecordingUi() { SetUserInterface(this); }
    ~ScopedRecordingUi() override { SetUserInterface(nullptr); }
};

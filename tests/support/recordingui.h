// recordingui.h — a user interface for tests that records what the core asked of the screen.
#pragma once

#include <string>
#include <vector>

#include "common/userinterface.h"

struct RecordingUi : UserInterface {
    struct Shown {
        MessageKind kind;
        std::string text;
        std::string details;
    };
    std::vector<Shown> shown;
    std::vector<std::string> questions;
    int answer = -1;
    bool projectChanged = false;
    std::vector<ScreenArea> screens{{0, 0, 1920, 1080}};

    RecordingUi() { SetUserInterface(this); }
    ~RecordingUi() override { SetUserInterface(nullptr); }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    void ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details) override
    {
        shown.push_back({kind, text, details});
    }
    int ShowQuestion(const std::string&, const std::string& text, const std::vector<std::string>&, int) override
    {
        questions.push_back(text);
        return answer;
    }
    void MarkProjectChanged(bool changed) override { projectChanged = changed; }
    std::vector<ScreenArea> Screens() override { return screens; }
};

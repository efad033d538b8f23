// recordingui.h — a user interface for tests that records what the core asked of the screen.
#pragma once

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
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
    std::vector<std::string> questionTitles;
    // Answers given in turn; when none is left, `answer`.
    std::deque<int> answers;
    int answer = -1;
    bool projectChanged = false;
    std::vector<ScreenArea> screens{{0, 0, 1920, 1080}};

    // File chooser: the answers given in turn (nullopt = cancelled); the start paths it was given.
    std::deque<std::optional<std::string>> chosenFiles;
    std::vector<std::string> chooserStarts;
    std::string lastChooserFolder;
    // The properties dialog: runs `editProperties` (when set) and answers `propertiesConfirmed`.
    std::function<void(bool newProject)> editProperties;
    bool propertiesConfirmed = false;
    std::vector<std::uint32_t> openViews;
    std::vector<std::string> keptComments;   // "<list> <id> <second> <text>"
    std::string title;
    std::vector<std::string> calls;   // the window operations in order

    RecordingUi() { SetUserInterface(this); }
    ~RecordingUi() override { SetUserInterface(nullptr); }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    void ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details) override
    {
        shown.push_back({kind, text, details});
    }
    int ShowQuestion(const std::string& questionTitle, const std::string& text, const std::vector<std::string>&,
                     int) override
    {
        questionTitles.push_back(questionTitle);
        questions.push_back(text);
        if (answers.empty())
            return answer;
        const int next = answers.front();
        answers.pop_front();
        return next;
    }
    void MarkProjectChanged(bool changed) override { projectChanged = changed; }
    std::vector<ScreenArea> Screens() override { return screens; }

    std::optional<std::string> ChooseFile(const std::string&, const std::string&, const std::string& start) override
    {
        chooserStarts.push_back(start);
        if (chosenFiles.empty())
            return std::nullopt;
        std::optional<std::string> next = chosenFiles.front();
        chosenFiles.pop_front();
        return next;
    }
    std::string LastChooserFolder() override { return lastChooserFolder; }
    bool EditProjectProperties(bool newProject) override
    {
        calls.push_back(newProject ? "NewProperties" : "Properties");
        if (editProperties)
            editProperties(newProject);
        return propertiesConfirmed;
    }
    void CloseModuleViews() override { calls.push_back("CloseViews"); }
    void RefreshModuleViews() override { calls.push_back("RefreshViews"); }
    bool IsModuleViewOpen(std::uint32_t key) override
    {
        return std::find(openViews.begin(), openViews.end(), key) != openViews.end();
    }
    void KeepCommentForUndo(int list, std::uint8_t id, std::uint8_t second, const std::string& text) override
    {
        keptComments.push_back(std::to_string(list) + " " + std::to_string(id) + " " + std::to_string(second) + " " + text);
    }
    void ClearProjectTree() override { calls.push_back("ClearTree"); }
    void RebuildProjectTree() override { calls.push_back("RebuildTree"); }
    void ClearProjectPanels() override { calls.push_back("ClearPanels"); }
    void SetTitle(const std::string& text) override { title = text; }
    std::string Title() override { return title; }
    void UpdateLastProjectsMenu() override { calls.push_back("LastProjectsMenu"); }
    std::array<std::vector<std::string>, 2> searchLines;   // hit lines per result page
    void AddSearchResultLine(int page, const std::string& line) override
    {
        if (page == 0 || page == 1)
            searchLines[static_cast<std::size_t>(page)].push_back(line);
    }
    std::array<std::string, 2> searchDescriptions;   // per result page, set when it was reset
    void ResetSearchResults(int page, const std::string& description) override
    {
        if (page == 0 || page == 1) {
            searchLines[static_cast<std::size_t>(page)].clear();
            searchDescriptions[static_cast<std::size_t>(page)] = description;
        }
    }
};

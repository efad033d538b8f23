// recordingui.h — a user interface for tests that records what the core asked of the screen.
#pragma once

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/userinterface.h"

// Replaces the user interface for as long as it exists, answering the core from fields the test
// fills in beforehand and keeping what was asked for later checks. Questions and file choices use
// up a scripted queue, while the other answers are plain fields that stay until changed. Calls
// without a module address are kept without a lock and belong to the test's thread. Those that bus
// threads may make go through Record into a separate, locked list, so the order between the two
// lists is not known.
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
    // With answers {1, 0} and this at -1, four questions get 1, 0, -1 and -1.
    int answer = -1;
    bool projectChanged = false;
    // Handed out unchanged by Screens; a test replaces it to play another screen layout.
    std::vector<ScreenArea> screens{{0, 0, 1920, 1080}};

    // File chooser: the answers given in turn (nullopt = cancelled); the start paths it was given.
    std::deque<std::optional<std::string>> chosenFiles;
    // Filled on every call, also when the choice ends as cancelled, so its size is the number of
    // times the chooser was opened.
    std::vector<std::string> chooserStarts;
    std::string lastChooserFolder;
    // The properties dialog: runs `editProperties` (when set) and answers `propertiesConfirmed`.
    std::function<void(bool newProject)> editProperties;
    bool propertiesConfirmed = false;
    bool viewsAllowClose = true;   // the answer of QuerySaveModuleViews
    // Set by the test alone: CloseModuleViews does not remove keys, so IsModuleViewOpen still
    // finds them afterwards.
    std::vector<std::uint32_t> openViews;
    std::vector<std::string> keptComments;   // "<list> <id> <second> <text>"
    std::string title;
    std::vector<std::string> calls;   // the window operations in order

    RecordingUi() { SetUserInterface(this); }
    // Leaves no user interface set, whatever was there before, so the object must outlive all code
    // that may still call it.
    ~RecordingUi() override { SetUserInterface(nullptr); }
    // The object is registered by its address, and a copy going out of scope would clear that
    // registration.
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    void ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details) override
    {
        shown.push_back({kind, text, details});
    }
    // The choices offered are not kept or compared, so a scripted answer outside them is returned
    // as it stands.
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
    // Keeps just the latest state; a mark that was set and cleared again leaves no trace.
    void MarkProjectChanged(bool changed) override { projectChanged = changed; }
    std::vector<ScreenArea> Screens() override { return screens; }

    std::optional<std::string> ChooseFile(const std::string&, const std::string&, const std::string& start) override
    {
        chooserStarts.push_back(start);
        // An unscripted call counts as cancelled, so a test that forgets to queue a path sees no
        // file chosen.
        if (chosenFiles.empty())
            return std::nullopt;
        std::optional<std::string> next = chosenFiles.front();
        chosenFiles.pop_front();
        return next;
    }
    std::string LastChooserFolder() override { return lastChooserFolder; }
    bool EditProjectProperties(bool newProject) override
    {
        // Noted before the edit runs, so window operations that the edit sets off come after it in
        // the list.
        calls.push_back(newProject ? "NewProperties" : "Properties");
        if (editProperties)
            editProperties(newProject);
        return propertiesConfirmed;
    }
    bool QuerySaveModuleViews() override
    {
        calls.push_back("AskViews");
        return viewsAllowClose;
    }
    void CloseModuleViews() override { calls.push_back("CloseViews"); }
    void RefreshModuleViews() override { calls.push_back("RefreshViews"); }
    bool IsModuleViewOpen(std::uint32_t key) override
    {
        return std::find(openViews.begin(), openViews.end(), key) != openViews.end();
    }
    void KeepCommentForUndo(int list, std::uint8_t id, std::uint8_t second, const std::string& text) override
    {
        // The ids are written as numbers: list 2, id 5, second 0 and text Flur give "2 5 0 Flur".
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
        // Lines for any page but 0 and 1 are dropped, which keeps the index inside the array.
        if (page == 0 || page == 1)
            searchLines[static_cast<std::size_t>(page)].push_back(line);
    }
    std::array<std::string, 2> searchDescriptions;   // per result page, set when it was reset
    void ResetSearchResults(int page, const std::string& description) override
    {
        if (page == 0 || page == 1) {
            // Hits of an earlier search go away here, so the lines always belong to the
            // description stored next to them.
            searchLines[static_cast<std::size_t>(page)].clear();
            searchDescriptions[static_cast<std::size_t>(page)] = description;
        }
    }

    // ---- Calls that bus threads may make: recorded under a lock as "<call> <segment> <module>".
    std::vector<std::string> ThreadCalls() const
    {
        // Returns a copy made under the lock, so the test can go through it while bus threads keep
        // adding.
        std::lock_guard lock(threadCallsMutex);
        return threadCalls;
    }
    // Unlike the overload without arguments, this one lands in the locked list: segment 5, module
    // 31 gives "CloseViews 5 31".
    void CloseModuleViews(int segment, int module, bool, ViewKind) override { Record("CloseViews", segment, module); }
    void RefreshModuleViews(int segment, int module) override { Record("RefreshViews", segment, module); }
    void RefreshDetachedViews(int segment, int module) override { Record("RefreshDetached", segment, module); }
    void CloseDetachedViews(int segment, int module) override { Record("CloseDetached", segment, module); }
    void OpenModuleView(int segment, int module, ViewKind, int) override { Record("OpenView", segment, module); }
    void RemoveTreeItem(int segment, int module) override { Record("RemoveTreeItem", segment, module); }
    // Runs the call at once, on the caller's thread.
    void RunOnUserInterfaceThread(std::function<void()> call) override { call(); }
    // Has no module address, so the text is followed by two zeros: "Busy Scan 0 0".
    void ShowBusyText(const std::string& text, int) override { Record("Busy " + text, 0, 0); }
    void DescribeNewModule(int segment) override { Record("DescribeNewModule", segment, 0); }
    void TakeTransponderCode(int segment, int module, const std::array<std::uint8_t, 20>&, int) override
    {
        Record("TransponderCode", segment, module);
    }
    void SetKeyTargetTexts(int segment, int module, int, int, const std::string&, const std::string&) override
    {
        Record("KeyTargetTexts", segment, module);
    }
    // The flag takes the segment's place: switching on gives "EnableBusMenu 1 0", switching off
    // "EnableBusMenu 0 0".
    void EnableBusMenuEntries(bool on) override { Record("EnableBusMenu", on, 0); }
    void EnableScanMenuEntries() override { Record("EnableScanMenu", 0, 0); }

private:
    void Record(const std::string& call, int segment, int module)
    {
        // Held just for the append and never while a callback runs, so a call run by
        // RunOnUserInterfaceThread may record too.
        std::lock_guard lock(threadCallsMutex);
        threadCalls.push_back(call + " " + std::to_string(segment) + " " + std::to_string(module));
    }
    // Mutable so that the const ThreadCalls can lock it.
    mutable std::mutex threadCallsMutex;
    std::vector<std::string> threadCalls;
};

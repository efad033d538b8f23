// recordingtoolwindows.h — tool windows that record what the program asks of them: target dialog, command editor, status windows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/services/toolwindows.h"

// Stands in for the program's tool windows: no dialog opens and no thread starts, and the calls
// are stored for the test to look at. A window is made first and owned by `made`; a separate call
// enters it in `registry`, and only from there can it be found again. Showing a window merely
// counts, and its update and refresh calls do nothing.
struct RecordedStatusWindow : UpdateIntervalWindow {
    RecordedStatusWindow(int kind, int segment, int module)
        : UpdateIntervalWindow(kind, segment, module), kind(kind), segment(segment), module(module)
    {
    }
    int kind = 0;
    int segment = 0;
    int module = 0;
    std::string title;
    int x = 0;
    int y = 0;
    int shows = 0;
    void Show() override { ++shows; }
    void Update(int, GatheredRequests&) override {}
    void RefreshView() override {}
    void HideWindow() override {}
};

// Records what the tools ask; the target dialog answers with `chosen` (cancelled when unset).
struct RecordingToolWindows : ToolWindows {
    std::optional<CommandTargetBytes> chosen;
    std::vector<CommandTargetBytes> startTargets;
    std::vector<std::string> headings;
    std::vector<int> modes;
    std::vector<std::string> editorCalls;
    std::vector<std::unique_ptr<RecordedStatusWindow>> made;
    std::vector<std::pair<RecordedStatusWindow*, int>> registry;
    int threadStarts = 0;

    bool SelectCommandTarget(int, int, CommandTargetBytes& target, const std::string& heading, int mode) override
    {
        // Stored before the answer overwrites it, so the test sees the target the dialog was
        // opened with. On a cancel the caller's target stays as it was.
        startTargets.push_back(target);
        headings.push_back(heading);
        modes.push_back(mode);
        if (!chosen)
            return false;
        target = *chosen;
        return true;
    }
    bool ShowCommandEditor(int sourceSegment, int sourceModule, int targetSegment, int targetModule, int groupFlag,
                           const std::string& caption, int flags, CommandRecord&, const CommandRecord*) override
    {
        // Joined with blanks: source 0/10, target 5/20, group flag 0, caption "C" and flags 1 give
        // "0 10 5 20 0 C 1". The command record is left untouched although the answer is true.
        editorCalls.push_back(std::to_string(sourceSegment) + " " + std::to_string(sourceModule) + " " +
                              std::to_string(targetSegment) + " " + std::to_string(targetModule) + " " +
                              std::to_string(groupFlag) + " " + caption + " " + std::to_string(flags));
        return true;
    }
    UpdateIntervalWindow* MakeStatusWindow(int kind, int segment, int module, const std::string& title, int x,
                                           int y) override
    {
        auto window = std::make_unique<RecordedStatusWindow>(kind, segment, module);
        window->title = title;
        window->x = x;
        window->y = y;
        made.push_back(std::move(window));
        // The pointer stays valid when `made` grows, because the vector moves the unique_ptrs and
        // not the windows.
        return made.back().get();
    }
    UpdateIntervalWindow* MakeDiagnosticWindow(const std::string& title, int, int) override
    {
        // The position passed in is dropped and recorded as 0, 0.
        return MakeStatusWindow(kDiagnosticWindowKind, 0, 0, title, 0, 0);
    }
    void DeleteWindow(UpdateIntervalWindow*) override {}   // the recorder keeps what it made
    UpdateIntervalWindow* FindWindow(int segment, int module, int kind) override
    {
        // The first registered match wins; a window made but not registered gives nullptr.
        for (auto& [window, interval] : registry)
            if (window->segment == segment && window->module == module && window->kind == kind)
                return window;
        return nullptr;
    }
    void Register(UpdateIntervalWindow* window, int intervalSeconds) override
    {
        // The cast is valid only for a RecordedStatusWindow, such as MakeStatusWindow returns.
        registry.emplace_back(static_cast<RecordedStatusWindow*>(window), intervalSeconds);
    }
    void StartUpdateThread() override { ++threadStarts; }
};

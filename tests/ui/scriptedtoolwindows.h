// scriptedtoolwindows.h — the target dialog and the command editor for tests of module views: they answer what the test sets and record the calls.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ui/services/toolwindows.h"

class ScriptedToolWindows : public ToolWindows {
public:
    bool SelectCommandTarget(int, int, CommandTargetBytes& target, const std::string&, int mode) override
    {
        ++targetCalls;
        targetMode = mode;
        if (!nextTarget)
            return false;
        target = *nextTarget;
        return true;
    }
    bool ShowCommandEditor(int, int, int targetSegment, int targetModule, int groupFlag, const std::string& caption,
                           int flags, CommandRecord& output, const CommandRecord*) override
    {
        editorCalls.push_back({targetSegment, targetModule, groupFlag});
        editorCaption = caption;
        editorFlags = flags;
        if (!nextCommand)
            return false;
        output = *nextCommand;
        return true;
    }

    std::optional<CommandTargetBytes> nextTarget;   // none: the target dialog is cancelled
    std::optional<CommandRecord> nextCommand;       // none: the command editor is cancelled
    int targetCalls = 0;
    int targetMode = -1;
    std::vector<std::array<int, 3>> editorCalls;   // target segment, module or group, group flag
    std::string editorCaption;
    int editorFlags = 0;
};

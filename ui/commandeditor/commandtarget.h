// commandtarget.h — the dialog that picks the target of a stored bus command: a module or a group, in a segment.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// {group flag, segment (0 = the owner's, 3 = all segments, 255 = none), module id or group (255 = none)}.
using CommandTargetBytes = std::array<std::uint8_t, 3>;

// What the dialog offers, by the last argument of SelectCommandTarget.
enum class TargetMode {
    ModuleOrGroup = 0,   // segment row with "all segments", module or group
    ModuleOnly = 1,      // modules that execute commands: no couplers, no QXW or VRTK
    AnyModule = 2,
    OwnSegmentModule = 3,
    GroupOnly = 4,
};

struct TargetLine {
    int value = 0;
    std::string text;
    friend bool operator==(const TargetLine&, const TargetLine&) = default;
};
// The pick list of the segment field.
std::vector<TargetLine> SegmentTargetLines(int ownerSegment, TargetMode mode);
// The pick list of the module field for the segment; ownerModule -1 when the command has no owner module.
std::vector<TargetLine> ModuleTargetLines(int segment, int ownerSegment, int ownerModule, TargetMode mode);

// The group comment dialog of the module views; true when the comment changed. The views install it.
void SetGroupCommentEditor(std::function<bool(int segment, int module, int group)> editor);

// True when the target bytes were written; false when cancelled or nothing valid was chosen.
// heading: shown above the fields; empty for none.
bool SelectCommandTarget(int ownerSegment, int ownerModule, CommandTargetBytes& target, const std::string& heading,
                         TargetMode mode);

// modulemenu.h — what the context menu of a module row says about the module: its header line.
#pragma once

#include <cstdint>
#include <string>

// The header line "M <id> : <state>", with the segment prefix in a project of several segments;
// `pending` when a view keeps unstored edits or the segment's programming still has items for it.
std::string ModuleMenuHeader(int segment, int module, std::uint32_t flags, bool pending);

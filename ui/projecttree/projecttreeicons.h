// projecttreeicons.h — the status icons of the project tree's segment and module rows.
#pragma once

#include <cstdint>

class AllModuleData;
class Fl_Image;

// The themed icon of a module row: its flags, the OR of its I-Port devices' state bits, and
// whether a changed view or pending programming waits for it.
int ModuleStatusIconIndex(std::uint32_t moduleFlags, std::uint32_t deviceStates, bool pending);
// The themed icon of a closed segment row from its flags (with the module summary), whether a
// module of it is being read or programmed, and whether one of its views holds unsaved changes;
// `exists` false for a vanished segment.
int SegmentStatusIconIndex(bool exists, std::uint32_t segmentFlags, bool busy, bool unsavedView);

// Recomputes the segment's module summary bits, then its icon (segment 0: the own segment).
Fl_Image* GetSegmentStatusIcon(int segment);
int SegmentStatusIcon(AllModuleData& model, int segment);
int ModuleStatusIcon(AllModuleData& model, int segment, int module);

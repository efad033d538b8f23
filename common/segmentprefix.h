// segmentprefix.h — the segment prefix in front of a module's name ("S5 "), empty in a one-segment project.
#pragma once

#include <string>

// The segment count of the live model; the live model installs itself when first used, tests
// install a fake.
class SegmentPrefixModel {
public:
    virtual ~SegmentPrefixModel() = default;
    // Segments of ids 5..127 present; withoutLock counts without taking the model mutex.
    virtual int CountSegments(bool withoutLock) const = 0;
};

// nullptr removes the model: the project then counts as one segment. Returns the model it replaces.
const SegmentPrefixModel* SetSegmentPrefixModel(const SegmentPrefixModel* model);

// True when the project has more than one segment (false without a model).
bool ProjectHasSeveralSegments(bool countWithoutLock);

// Style 0 "S%d ", style 1 "Seg %d ", style 2 language text 318
// for the own segment, else text 281 and the segment. Empty when the project has at most one
// segment and force is false. Segment 0, the bus address of the own segment, shows as the own
// segment's id. Safe from any thread: the text is the caller's own.
std::string FormatSegmentPrefix(int segment, bool force, int style, bool countWithoutLock);

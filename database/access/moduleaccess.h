// moduleaccess.h — the one pattern of the model's locked parameter accessors.
#pragma once

#include "database/allmoduledata.h"

inline constexpr std::uint32_t kSegmentEditMarks = SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;

// Under the model lock: op(module) for an existing module, else `missing`; nothing is marked.
template <typename Result, typename Op>
Result WithModule(AllModuleData& model, int segment, int module, Result missing, Op op)
{
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    return record ? op(*record) : missing;
}

// The segment of the module counts as edited (no segment for the pseudo modules).
inline void MarkSegmentEditedUnlocked(AllModuleData& model, int segment)
{
    if (SegmentData* record = model.GetSegmentUnlocked(segment))
        record->flags |= kSegmentEditMarks;
}

// Under the model lock: op(module) for an existing module; when it reports true the segment
// gains the edit marks. Returns op's report, false for a missing module.
template <typename Op>
bool EditModule(AllModuleData& model, int segment, int module, Op op)
{
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record || !op(*record))
        return false;
    MarkSegmentEditedUnlocked(model, segment);
    return true;
}

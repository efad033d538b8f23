// moduletextaccess.cpp — locked access to module names, comments, change stamps and segment names.
#include "database/allmoduledata.h"

namespace {

// Every text edit leaves the segment with something to program.
constexpr std::uint32_t kTextEdited = SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;

// The pseudo modules have no segment to mark.
void MarkTextEdited(SegmentData* segment)
{
    if (segment)
        segment->flags |= kTextEdited;
}

}  // namespace

bool AllModuleData::GetModuleName(int segment, int module, std::string& utf8)
{
    std::lock_guard lock(mutex_);
    utf8.clear();
    const ModuleData* record = GetModuleUnlocked(segment, module);
    return record ? record->GetName(utf8) : true;
}

void AllModuleData::SetModuleName(int segment, int module, const std::string& utf8)
{
    std::lock_guard lock(mutex_);
    if (ModuleData* record = GetModuleUnlocked(segment, module)) {
        record->SetName(utf8);
        MarkTextEdited(GetSegmentUnlocked(segment));
    }
}

bool AllModuleData::GetModuleComment(int segment, int module, std::string& utf8)
{
    std::lock_guard lock(mutex_);
    utf8.clear();
    const ModuleData* record = GetModuleUnlocked(segment, module);
    return record ? record->GetComment(utf8) : true;
}

void AllModuleData::SetModuleComment(int segment, int module, const std::string& utf8)
{
    std::lock_guard lock(mutex_);
    if (ModuleData* record = GetModuleUnlocked(segment, module)) {
        record->SetComment(utf8);
        MarkTextEdited(GetSegmentUnlocked(segment));
    }
}

bool AllModuleData::GetChangeStampText(int segment, int module, ModuleData::StampKind which, std::string& text,
                                       bool withLabel)
{
    std::lock_guard lock(mutex_);
    text.clear();
    const ModuleData* record = GetModuleUnlocked(segment, module);
    return record && record->FormatChangeStamp(which, withLabel, text);
}

void AllModuleData::SetChangeStamp(int segment, int module, bool clear)
{
    std::lock_guard lock(mutex_);
    if (ModuleData* record = GetModuleUnlocked(segment, module)) {
        record->SetChangeStamp(clear);
        MarkTextEdited(GetSegmentUnlocked(segment));
    }
}

bool AllModuleData::GetSegmentName(int segment, std::string& utf8)
{
    std::lock_guard lock(mutex_);
    utf8.clear();
    const SegmentData* seg = GetSegmentUnlocked(segment);
    const ModuleData* coupler = seg && seg->couplerId != 0 ? seg->Module(seg->couplerId) : nullptr;
    return coupler ? coupler->GetName(utf8) : true;
}

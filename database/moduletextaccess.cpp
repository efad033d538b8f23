// moduletextaccess.cpp — locked access to module names, comments, change stamps and segment names.
#include "database/moduletextaccess.h"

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

// The lock lives until the return, so the record found under it can be read without another thread
// that takes the lock changing it. The text is cleared first, so a missing module gives an empty
// text with true. False comes from GetName alone, and the text may then hold the part read before
// the first unknown item.
bool GetModuleName(AllModuleData& model, int segment, int module, std::string& utf8)
{
    auto lock = model.Lock();
    utf8.clear();
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    return record ? record->GetName(utf8) : true;
}

void SetModuleName(AllModuleData& model, int segment, int module, const std::string& utf8)
{
    auto lock = model.Lock();
    // The name and the segment's flags change under one lock, so no other holder of it sees the
    // new name in a segment not yet marked for programming. A missing module leaves the segment
    // unmarked as well.
    if (ModuleData* record = model.GetModuleUnlocked(segment, module)) {
        record->SetName(utf8);
        MarkTextEdited(model.GetSegmentUnlocked(segment));
    }
}

bool GetModuleComment(AllModuleData& model, int segment, int module, std::string& utf8)
{
    auto lock = model.Lock();
    utf8.clear();
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    return record ? record->GetComment(utf8) : true;
}

void SetModuleComment(AllModuleData& model, int segment, int module, const std::string& utf8)
{
    auto lock = model.Lock();
    if (ModuleData* record = model.GetModuleUnlocked(segment, module)) {
        record->SetComment(utf8);
        MarkTextEdited(model.GetSegmentUnlocked(segment));
    }
}

bool GetChangeStampText(AllModuleData& model, int segment, int module, ModuleData::StampKind which, std::string& text,
                        bool withLabel)
{
    auto lock = model.Lock();
    text.clear();
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    // Unlike the name and comment getters, false here covers two cases: no such module, or a stamp
    // that is not there to be read.
    return record && record->FormatChangeStamp(which, withLabel, text);
}

void SetChangeStamp(AllModuleData& model, int segment, int module, bool clear)
{
    auto lock = model.Lock();
    if (ModuleData* record = model.GetModuleUnlocked(segment, module)) {
        record->SetChangeStamp(clear);
        MarkTextEdited(model.GetSegmentUnlocked(segment));
    }
}

bool GetSegmentName(AllModuleData& model, int segment, std::string& utf8)
{
    auto lock = model.Lock();
    utf8.clear();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    // A segment has no name of its own and borrows that of its coupler module. No segment, a
    // couplerId of 0 or a coupler without a record all end as null, which reads as an empty name
    // with true.
    const ModuleData* coupler = seg && seg->couplerId != 0 ? seg->Module(seg->couplerId) : nullptr;
    return coupler ? coupler->GetName(utf8) : true;
}

// viewmodel.cpp — what the view frame reads and writes in the live model, each access under the model mutex.
#include "ui/viewframe/viewmodel.h"

#include "database/allmoduledata.h"

namespace {
// Until SetViewFrameHooks runs, all four pointers are null and ViewFrameHooksInstalled answers
// false. Unlike the model data below, the hooks are read and replaced without a lock.
ViewFrameHooks installedHooks;
}  // namespace

std::uint32_t ViewModuleFlags(int segment, int module, std::uint32_t mask)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    const ModuleData* data = model.GetModuleUnlocked(segment, module);
    // The result is the masked bits, not 0 or 1: flags 0x05 with mask 0x04 give 0x04. A missing
    // module looks the same as one with none of the bits set.
    return data != nullptr ? data->flags & mask : 0;
}

void ClearViewModuleFlags(int segment, int module, std::uint32_t bits)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    if (ModuleData* data = model.GetModuleUnlocked(segment, module))
        data->flags &= ~bits;
}

// Marks the model, the segment and the module under one lock, so another holder of the mutex never
// sees only part of the marks.
void MarkViewModuleChanged(int segment, int module)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    // Set before the segment is looked up, so the model counts as changed even when the segment or
    // module is missing.
    model.FlagsUnlocked() |= ModelFlag::kChanged;
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (seg == nullptr)
        return;
    seg->flags |= SegmentFlag::kChanged;
    if (ModuleData* data = seg->Module(module))
        data->flags |= ModuleFlag::kStateChanged;
}

void SetViewClipboardKind(int kind)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    // The range check keeps the shift within the 32-bit mask; other kinds are ignored. Kind 3 adds
    // 0x8 and leaves the bits of other kinds set.
    if (kind >= 0 && kind < 32)
        model.clipboardKindMask |= std::uint32_t{1} << kind;
}

bool ViewClipboardHasKind(int kind)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    return kind >= 0 && kind < 32 && (model.clipboardKindMask & (std::uint32_t{1} << kind)) != 0;
}

void MarkModelUnsaved() { LiveModel().SetFlags(ModelFlag::kUnsaved); }

int ViewSegmentCouplerId(int segment)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    return seg != nullptr ? seg->couplerId : 0;
}

int ViewSegmentCount()
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    return model.CountSegmentsUnlocked();
}

void SetViewFrameHooks(const ViewFrameHooks& store) { installedHooks = store; }

bool ViewFrameHooksInstalled()
{
    return installedHooks.get != nullptr && installedHooks.set != nullptr && installedHooks.iPortKeyMask != nullptr &&
           installedHooks.selectModule != nullptr;
}

// Refers to the stored hooks themselves, so a later SetViewFrameHooks shows through a reference
// kept from here.
const ViewFrameHooks& InstalledViewFrameHooks() { return installedHooks; }

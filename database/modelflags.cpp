// modelflags.cpp — the bus layer's small model operations: flag words, item status and data, id lists.
#include <algorithm>
#include <mutex>

#include "database/allmoduledata.h"
#include "database/modelbuslink.h"

namespace {

constexpr int kClipboardKindA = 21;
constexpr int kClipboardKindB = 22;
constexpr int kLastPlainKind = 20;
constexpr int kKindWithSubKinds = 3;

// Last -1 means the first item alone.
int LastItem(int first, int last)
{
    return last == -1 ? first : last;
}

int StoreIds(const std::vector<std::uint8_t>& ids, std::span<std::uint8_t> out)
{
    if (!out.empty())
        std::copy_n(ids.begin(), std::min(ids.size(), out.size()), out.begin());
    return static_cast<int>(ids.size());
}

}  // namespace

std::uint32_t AllModuleData::GetSegmentFlags(int segment, std::uint32_t mask)
{
    std::lock_guard lock(mutex_);
    const SegmentData* seg = GetSegmentUnlocked(segment);
    return seg ? seg->flags & mask : 0;
}

void AllModuleData::SetSegmentFlags(int segment, std::uint32_t bits)
{
    std::lock_guard lock(mutex_);
    SetSegmentFlagsUnlocked(segment, bits);
}

void AllModuleData::SetSegmentFlagsUnlocked(int segment, std::uint32_t bits)
{
    if (SegmentData* seg = GetSegmentUnlocked(segment))
        seg->flags |= bits;
}

void AllModuleData::ClearSegmentFlags(int segment, std::uint32_t bits)
{
    std::lock_guard lock(mutex_);
    ClearSegmentFlagsUnlocked(segment, bits);
}

void AllModuleData::ClearSegmentFlagsUnlocked(int segment, std::uint32_t bits)
{
    if (SegmentData* seg = GetSegmentUnlocked(segment))
        seg->flags &= ~bits;
}

std::uint32_t AllModuleData::GetModuleFlags(int segment, int module, std::uint32_t mask)
{
    std::lock_guard lock(mutex_);
    const ModuleData* m = GetModuleUnlocked(segment, module);
    return m ? m->flags & mask : 0;
}

void AllModuleData::SetModuleFlags(int segment, int module, std::uint32_t bits)
{
    std::lock_guard lock(mutex_);
    if (ModuleData* m = GetModuleUnlocked(segment, module))
        m->flags |= bits;
}

void AllModuleData::ClearModuleFlags(int segment, int module, std::uint32_t bits)
{
    std::lock_guard lock(mutex_);
    ClearModuleFlagsUnlocked(segment, module, bits);
}

ModuleData* AllModuleData::ClearModuleFlagsUnlocked(int segment, int module, std::uint32_t bits)
{
    ModuleData* m = GetModuleUnlocked(segment, module);
    if (m)
        m->flags &= ~bits;
    return m;
}

void AllModuleData::MarkModuleChanged(int segment, int module)
{
    std::lock_guard lock(mutex_);
    flags_ |= ModelFlag::kChanged;
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return;
    seg->flags |= SegmentFlag::kChanged;
    if (ModuleData* m = seg->Module(module))
        m->flags |= ModuleFlag::kStateChanged;
}

int AllModuleData::GetSegmentCouplerId(int segment)
{
    std::lock_guard lock(mutex_);
    const SegmentData* seg = GetSegmentUnlocked(segment);
    return seg ? seg->couplerId : 0;
}

void AllModuleData::SetClipboardKind(int viewKind)
{
    const auto bit = [](int kind) { return std::uint32_t{1} << kind; };
    if (viewKind >= 0 && viewKind <= kLastPlainKind) {
        clipboardKindMask |= bit(viewKind);
        // Kind 3 holds what the two sub-kinds hold, so it replaces them.
        if (viewKind == kKindWithSubKinds)
            clipboardKindMask &= ~(bit(kClipboardKindA) | bit(kClipboardKindB));
    } else if (viewKind == kClipboardKindA || viewKind == kClipboardKindB) {
        clipboardKindMask &= ~(bit(kKindWithSubKinds) | bit(kClipboardKindA) | bit(kClipboardKindB));
        clipboardKindMask |= bit(viewKind);
    }
}

void AllModuleData::GetItemData(int segment, int module, int item, std::span<std::uint8_t> out)
{
    std::lock_guard lock(mutex_);
    const ModuleData* m = GetModuleUnlocked(segment, module);
    if (!m || item < 0 || item >= kItemCount)
        return;
    const auto& data = m->items[static_cast<std::size_t>(item)].data;
    std::copy_n(data.begin(), std::min(out.size(), data.size()), out.begin());
}

std::uint16_t AllModuleData::GetItemStatus(int segment, int module, int item, std::uint16_t mask)
{
    std::lock_guard lock(mutex_);
    const ModuleData* m = GetModuleUnlocked(segment, module);
    if (!m || item < 0 || item >= kItemCount)
        return 0;
    return static_cast<std::uint16_t>(m->items[static_cast<std::size_t>(item)].status & mask);
}

void AllModuleData::SetItemStatusBits(int segment, int module, int first, std::uint16_t bits, int last)
{
    bool readDevices = false;
    {
        std::lock_guard lock(mutex_);
        ModuleData* m = GetModuleUnlocked(segment, module);
        if (!m)
            return;
        m->SetItemStatusBits(first, LastItem(first, last), bits);
        // Marking the last open items as not needed may end the cascades.
        readDevices = bits == ItemStatus::kNotNeeded && m->AreCascadesFinished();
    }
    if (readDevices)
        ModelBus().ReadIPortDevices(segment, module);
}

void AllModuleData::ClearItemStatusBits(int segment, int module, int first, std::uint16_t bits, int last)
{
    std::lock_guard lock(mutex_);
    if (ModuleData* m = GetModuleUnlocked(segment, module))
        m->ClearItemStatusBits(first, LastItem(first, last), bits);
}

void AllModuleData::MarkItemRequested(int segment, int module, int item)
{
    if (item < 0 || item >= kItemCount)
        return;
    std::lock_guard lock(mutex_);
    const auto mark = [item](ModuleData& m) {
        ModuleItem& it = m.items[static_cast<std::size_t>(item)];
        it.status = static_cast<std::uint16_t>((it.status & ~ItemStatus::kToRequest) | ItemStatus::kAwaited);
    };
    if (module != -1) {
        if (ModuleData* m = GetModuleUnlocked(segment, module))
            mark(*m);
        return;
    }
    if (SegmentData* seg = GetSegmentUnlocked(segment))
        for (auto& m : seg->modules)
            if (m)
                mark(*m);
}

void AllModuleData::MarkMissingItemsForRead(int segment, int module)
{
    std::lock_guard lock(mutex_);
    if (module != -1) {
        if (ModuleData* m = GetModuleUnlocked(segment, module))
            m->MarkMissingItems();
        return;
    }
    if (SegmentData* seg = GetSegmentUnlocked(segment))
        for (auto& m : seg->modules)
            if (m)
                m->MarkMissingItems();
}

void AllModuleData::SetPendingModuleId(int segment, int module, int newId)
{
    std::lock_guard lock(mutex_);
    if (ModuleData* m = GetModuleUnlocked(segment, module))
        m->pendingParam = static_cast<std::uint8_t>(newId);
}

int AllModuleData::GetSegmentIds(std::uint32_t mask, std::span<std::uint8_t> out) const
{
    std::vector<std::uint8_t> ids;
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        const SegmentData* seg = segments_[static_cast<std::size_t>(id - kFirstSegmentId)].get();
        if (seg && (mask == 0 || (seg->flags & mask) != 0))
            ids.push_back(static_cast<std::uint8_t>(id));
    }
    return StoreIds(ids, out);
}

int AllModuleData::GetSegmentIdsLocked(std::uint32_t mask, std::span<std::uint8_t> out)
{
    std::lock_guard lock(mutex_);
    return GetSegmentIds(mask, out);
}

int AllModuleData::GetModuleIds(int segment, std::uint32_t include, std::uint32_t exclude,
                                std::span<std::uint8_t> out) const
{
    const SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return 0;
    std::vector<std::uint8_t> ids;
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
        const ModuleData* m = seg->Module(id);
        if (m && (include == 0 || (m->flags & include) != 0) && (m->flags & exclude) == 0)
            ids.push_back(static_cast<std::uint8_t>(id));
    }
    return StoreIds(ids, out);
}

int AllModuleData::GetModuleIdsLocked(int segment, std::uint32_t include, std::uint32_t exclude,
                                      std::span<std::uint8_t> out)
{
    std::lock_guard lock(mutex_);
    return GetModuleIds(segment, include, exclude, out);
}

int AllModuleData::GetFirstFreeModuleId(int segment)
{
    std::lock_guard lock(mutex_);
    const SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return 0;
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
        if (!seg->Module(id))
            return id;
    return 0;
}

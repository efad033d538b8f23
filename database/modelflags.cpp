// modelflags.cpp — the bus layer's small model operations: flag words, item status and data, id lists.
#include "database/modelflags.h"

#include <algorithm>
#include <mutex>

#include "database/allmoduledata.h"
#include "database/modelbuslink.h"

namespace {

// Gives the bus layer short, self-contained operations on the model: flag words, item status and
// data, the clipboard mask and id lists. A typical call takes the model mutex, looks the segment
// or module up by number, changes or reads a few bits and returns, so no record pointer outlives
// the lock. The Unlocked forms and the id lists take no lock, which lets a caller join several of
// them under one lock of its own. SetItemStatusBits is the exception that goes on to the bus, and
// it does so after its lock is released.
std::uint32_t ClipboardBit(ClipboardKind kind) { return std::uint32_t{1} << kind; }

// Both bounds matter, because a kind becomes a shift count in ClipboardBit and a value cast from
// int may be negative.
constexpr bool IsViewKind(ClipboardKind kind) { return kind >= 0 && static_cast<int>(kind) <= kLastViewKind; }

// kClipboardWholeKey has the key view's own number and so passes IsViewKind too; this test is what
// makes it displace the other key parts.
constexpr bool IsKeyPart(ClipboardKind kind)
{
    return kind == kClipboardWholeKey || kind == kClipboardKeyTable || kind == kClipboardKeyEntry;
}

constexpr bool IsClipboardKind(ClipboardKind kind) { return IsViewKind(kind) || IsKeyPart(kind); }

// Last -1 means the first item alone.
int LastItem(int first, int last)
{
    return last == -1 ? first : last;
}

// The return value is the number of ids found, not the number copied. Seven ids and room for four
// copy the first four and return 7, and an empty span turns the call into a pure count.
int StoreIds(const std::vector<std::uint8_t>& ids, std::span<std::uint8_t> out)
{
    if (!out.empty())
        std::copy_n(ids.begin(), std::min(ids.size(), out.size()), out.begin());
    return static_cast<int>(ids.size());
}

}  // namespace

std::uint32_t GetSegmentFlags(AllModuleData& model, int segment, std::uint32_t mask)
{
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    return seg ? seg->flags & mask : 0;
}

void SetSegmentFlags(AllModuleData& model, int segment, std::uint32_t bits)
{
    auto lock = model.Lock();
    SetSegmentFlagsUnlocked(model, segment, bits);
}

// For callers that already hold the mutex. Bits are added to those set before; a missing segment
// is passed over.
void SetSegmentFlagsUnlocked(AllModuleData& model, int segment, std::uint32_t bits)
{
    if (SegmentData* seg = model.GetSegmentUnlocked(segment))
        seg->flags |= bits;
}

void ClearSegmentFlags(AllModuleData& model, int segment, std::uint32_t bits)
{
    auto lock = model.Lock();
    ClearSegmentFlagsUnlocked(model, segment, bits);
}

void ClearSegmentFlagsUnlocked(AllModuleData& model, int segment, std::uint32_t bits)
{
    if (SegmentData* seg = model.GetSegmentUnlocked(segment))
        seg->flags &= ~bits;
}

std::uint32_t GetModuleFlags(AllModuleData& model, int segment, int module, std::uint32_t mask)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    return m ? m->flags & mask : 0;
}

void SetModuleFlags(AllModuleData& model, int segment, int module, std::uint32_t bits)
{
    auto lock = model.Lock();
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->flags |= bits;
}

void ClearModuleFlags(AllModuleData& model, int segment, int module, std::uint32_t bits)
{
    auto lock = model.Lock();
    ClearModuleFlagsUnlocked(model, segment, module, bits);
}

// Returns the record so that the caller can go on working with it under the same lock; nullptr
// when the module is missing. The pointer should not be kept past that lock.
ModuleData* ClearModuleFlagsUnlocked(AllModuleData& model, int segment, int module, std::uint32_t bits)
{
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (m)
        m->flags &= ~bits;
    return m;
}

// Records a change at three levels under one lock: the model, the segment and the module's own
// state flag.
void MarkModuleChanged(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    model.FlagsUnlocked() |= ModelFlag::kChanged;
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return;
    seg->flags |= SegmentFlag::kChanged;
    if (ModuleData* m = seg->Module(module))
        m->flags |= ModuleFlag::kStateChanged;
}

int GetSegmentCouplerId(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    return seg ? seg->couplerId : 0;
}

void SetClipboardKind(AllModuleData& model, ClipboardKind kind)
{
    // Checked before the shift: a kind outside the two groups would set a foreign bit, or shift by
    // an invalid count.
    if (!IsClipboardKind(kind))
        return;
    auto lock = model.Lock();
    // The three key bits are dropped before the new one is set. With bit 21 held, storing a key
    // entry clears 21 and sets 22; the other view kinds' bits stay, and storing a view kind other
    // than the key view clears nothing.
    if (IsKeyPart(kind))
        model.clipboardKindMask &=
            ~(ClipboardBit(kClipboardWholeKey) | ClipboardBit(kClipboardKeyTable) | ClipboardBit(kClipboardKeyEntry));
    model.clipboardKindMask |= ClipboardBit(kind);
}

bool ClipboardHasKind(AllModuleData& model, ClipboardKind kind)
{
    if (!IsClipboardKind(kind))
        return false;
    auto lock = model.Lock();
    return (model.clipboardKindMask & ClipboardBit(kind)) != 0;
}

// Copies as many bytes as both sides have room for. For a missing module or an item number out of
// range `out` stays as it was, so the caller should fill it beforehand if it must tell the
// difference.
void GetItemData(AllModuleData& model, int segment, int module, int item, std::span<std::uint8_t> out)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m || item < 0 || item >= kItemCount)
        return;
    const auto& data = m->items[static_cast<std::size_t>(item)].data;
    std::copy_n(data.begin(), std::min(out.size(), data.size()), out.begin());
}

// 0 stands both for none of the asked bits and for a missing module or item.
std::uint16_t GetItemStatus(AllModuleData& model, int segment, int module, int item, std::uint16_t mask)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m || item < 0 || item >= kItemCount)
        return 0;
    return static_cast<std::uint16_t>(m->items[static_cast<std::size_t>(item)].status & mask);
}

void SetItemStatusBits(AllModuleData& model, int segment, int module, int first, std::uint16_t bits, int last)
{
    // Decided under the lock and acted on after it, since ReadIPortDevices may wait on the request
    // queue and must not run with the model mutex held.
    bool readDevices = false;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return;
        // The comparison that follows is for equality: kNotNeeded combined with another bit does
        // not start the device read.
        m->SetItemStatusBits(first, LastItem(first, last), bits);
        // Marking the last open items as not needed may end the cascades.
        readDevices = bits == ItemStatus::kNotNeeded && m->AreCascadesFinished();
    }
    if (readDevices)
        ModelBus().ReadIPortDevices(segment, module);
}

void ClearItemStatusBits(AllModuleData& model, int segment, int module, int first, std::uint16_t bits, int last)
{
    auto lock = model.Lock();
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->ClearItemStatusBits(first, LastItem(first, last), bits);
}

void MarkItemRequested(AllModuleData& model, int segment, int module, int item)
{
    if (item < 0 || item >= kItemCount)
        return;
    auto lock = model.Lock();
    const auto mark = [item](ModuleData& m) {
        ModuleItem& it = m.items[static_cast<std::size_t>(item)];
        // Clearing kToRequest takes the item out of the cascades' search, so the next step moves
        // on to another item; kAwaited records that an answer is due.
        it.status = static_cast<std::uint16_t>((it.status & ~ItemStatus::kToRequest) | ItemStatus::kAwaited);
    };
    if (module != -1) {
        if (ModuleData* m = model.GetModuleUnlocked(segment, module))
            mark(*m);
        return;
    }
    // The module list can hold empty slots, hence the null test before each mark.
    if (SegmentData* seg = model.GetSegmentUnlocked(segment))
        for (auto& m : seg->modules)
            if (m)
                mark(*m);
}

void MarkMissingItemsForRead(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    if (module != -1) {
        if (ModuleData* m = model.GetModuleUnlocked(segment, module))
            m->MarkMissingItems();
        return;
    }
    if (SegmentData* seg = model.GetSegmentUnlocked(segment))
        for (auto& m : seg->modules)
            if (m)
                m->MarkMissingItems();
}

// Keeps the new number in the module's pendingParam as one byte; the record stays under its
// present id.
void SetPendingModuleId(AllModuleData& model, int segment, int module, int newId)
{
    auto lock = model.Lock();
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->pendingParam = static_cast<std::uint8_t>(newId);
}

// The caller holds the mutex. Segments sit in the array by id less kFirstSegmentId, so walking the
// ids upwards gives an ascending list. One shared bit is enough for a match: mask 0x6 accepts
// flags 0x2.
int GetSegmentIds(const AllModuleData& model, std::uint32_t mask, std::span<std::uint8_t> out)
{
    std::vector<std::uint8_t> ids;
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        const SegmentData* seg = model.SegmentsUnlocked()[static_cast<std::size_t>(id - kFirstSegmentId)].get();
        if (seg && (mask == 0 || (seg->flags & mask) != 0))
            ids.push_back(static_cast<std::uint8_t>(id));
    }
    return StoreIds(ids, out);
}

int GetSegmentIdsLocked(AllModuleData& model, std::uint32_t mask, std::span<std::uint8_t> out)
{
    auto lock = model.Lock();
    return GetSegmentIds(model, mask, out);
}

int GetModuleIds(const AllModuleData& model, int segment, std::uint32_t include, std::uint32_t exclude,
                 std::span<std::uint8_t> out)
{
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return 0;
    std::vector<std::uint8_t> ids;
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
        const ModuleData* m = seg->Module(id);
        // One bit of include is enough to admit a module, and one bit of exclude is enough to
        // reject it. With 0 for both, every existing module is listed.
        if (m && (include == 0 || (m->flags & include) != 0) && (m->flags & exclude) == 0)
            ids.push_back(static_cast<std::uint8_t>(id));
    }
    return StoreIds(ids, out);
}

int GetModuleIdsLocked(AllModuleData& model, int segment, std::uint32_t include, std::uint32_t exclude,
                       std::span<std::uint8_t> out)
{
    auto lock = model.Lock();
    return GetModuleIds(model, segment, include, exclude, out);
}

bool SegmentHasBusyModules(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    // No span is passed, so GetModuleIds only counts.
    return GetModuleIds(model, segment, ModuleFlag::kBusy, 0) > 0;
}

int CountBusySegments(AllModuleData& model)
{
    // One lock covers the whole count, so the segments are compared at a single moment; the form
    // of GetModuleIds that takes no lock is used inside it.
    auto lock = model.Lock();
    int busy = 0;
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        const SegmentData* seg = model.SegmentsUnlocked()[static_cast<std::size_t>(id - kFirstSegmentId)].get();
        // A segment that is being searched and also has busy modules counts once.
        if (seg && ((seg->flags & SegmentFlag::kSearchRunning) != 0 || GetModuleIds(model, id, ModuleFlag::kBusy, 0) > 0))
            ++busy;
    }
    return busy;
}

// The number is not reserved: until a module is stored under it, a second call returns the same
// one. With 5, 6 and 8 taken the result is 7.
int GetFirstFreeModuleId(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return 0;
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
        if (!seg->Module(id))
            return id;
    return 0;
}

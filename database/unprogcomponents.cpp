// unprogcomponents.cpp — the components of a segment that answered on the bus but are no modules yet.
#include <algorithm>

#include "database/allmoduledata.h"

namespace {

// Record bytes 3..8 against answer bytes 1..6: the same component.
bool IsSameComponent(const UnprogComponent& component, std::span<const std::uint8_t, 14> answer)
{
    return std::equal(answer.begin() + 1, answer.begin() + 7, component.Serial().begin());
}

auto FindSameComponent(std::vector<UnprogComponent>& components, std::span<const std::uint8_t, 14> answer)
{
    return std::ranges::find_if(components, [&](const auto& c) { return IsSameComponent(c, answer); });
}

void MarkComponentsChanged(SegmentData& segment, std::uint32_t& modelFlags)
{
    segment.flags |= SegmentFlag::kChanged;
    modelFlags |= ModelFlag::kChanged;
}

// Record bytes 3..7 against a five-byte serial.
bool HasSerial(const UnprogComponent& component, std::span<const std::uint8_t, 5> serial)
{
    return std::ranges::equal(serial, component.Serial().first<5>());
}

// Bytes 16..20 return to "nothing known".
void ResetTail(UnprogComponent& component)
{
    std::fill(component.bytes.begin() + 16, component.bytes.begin() + 21, std::uint8_t{0xFF});
}

// The index of the last component with the serial, -1 when none.
int LastWithSerial(const SegmentData& segment, std::span<const std::uint8_t, 5> serial)
{
    for (int i = static_cast<int>(segment.components.size()) - 1; i >= 0; --i)
        if (HasSerial(segment.components[static_cast<std::size_t>(i)], serial))
            return i;
    return -1;
}

}  // namespace

int AllModuleData::FindModuleIdBySerial(int segment, std::span<const std::uint8_t, 5> serial, int skipId, bool& received)
{
    std::lock_guard lock(mutex_);
    received = false;
    if (segment != -1) {
        const SegmentData* seg = GetSegmentUnlocked(segment);
        return seg ? seg->FindModuleBySerial(serial, skipId, received) : kPlaceholderId;
    }
    for (const auto& seg : segments_) {
        if (!seg)
            continue;
        if (const int id = seg->FindModuleBySerial(serial, skipId, received); id != kPlaceholderId)
            return id;
    }
    return kPlaceholderId;
}

bool AllModuleData::FindUnprogComponentId(std::span<const std::uint8_t, 14> answer, int segment, int& id)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    const auto found = FindSameComponent(seg->components, answer);
    if (found == seg->components.end())
        return false;
    id = found->ModuleId();
    return true;
}

bool AllModuleData::AddUnprogComponent(int segment, int id, std::uint8_t state, std::span<const std::uint8_t, 14> answer)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    const auto found = FindSameComponent(seg->components, answer);
    if (found != seg->components.end()) {
        found->bytes[1] = state;
        ResetTail(*found);
    } else {
        UnprogComponent& added = seg->components.emplace_back();
        added.bytes[0] = static_cast<std::uint8_t>(id);
        added.bytes[1] = 0;
        std::ranges::copy(answer, added.bytes.begin() + 2);
        ResetTail(added);
        added.bytes[21] = 0;
    }
    MarkComponentsChanged(*seg, flags_);
    return true;
}

bool AllModuleData::RemoveUnprogComponent(int segment, std::span<const std::uint8_t, 14> answer)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    const auto found = FindSameComponent(seg->components, answer);
    if (found != seg->components.end()) {
        seg->components.erase(found);
        MarkComponentsChanged(*seg, flags_);
    }
    return true;
}

bool AllModuleData::GetUnprogComponentUnlocked(int segment, int index, UnprogComponent& out) const
{
    out = UnprogComponent{};
    const SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg || index < 0 || static_cast<std::size_t>(index) >= seg->components.size())
        return false;
    out = seg->components[static_cast<std::size_t>(index)];
    return true;
}

bool AllModuleData::GetUnprogComponent(int segment, int index, UnprogComponent& out)
{
    std::lock_guard lock(mutex_);
    return GetUnprogComponentUnlocked(segment, index, out);
}

bool AllModuleData::FindUnprogComponent(int segment, std::span<const std::uint8_t, 5> serial, UnprogComponent& out)
{
    std::lock_guard lock(mutex_);
    out = UnprogComponent{};
    const SegmentData* seg = GetSegmentUnlocked(segment);
    const int index = seg ? LastWithSerial(*seg, serial) : -1;
    if (index < 0)
        return false;
    out = seg->components[static_cast<std::size_t>(index)];
    return true;
}

int AllModuleData::IndexOfUnprogComponent(int segment, std::span<const std::uint8_t, 5> serial)
{
    std::lock_guard lock(mutex_);
    const SegmentData* seg = GetSegmentUnlocked(segment);
    return seg ? LastWithSerial(*seg, serial) : -1;
}

std::optional<UnprogComponent> AllModuleData::GetUnprogComponentPtr(int segment, std::span<const std::uint8_t, 5> serial)
{
    UnprogComponent component;
    if (!FindUnprogComponent(segment, serial, component))
        return std::nullopt;
    return component;
}

int AllModuleData::CountUnprogComponents(int segment)
{
    std::lock_guard lock(mutex_);
    const SegmentData* seg = GetSegmentUnlocked(segment);
    return seg ? static_cast<int>(seg->components.size()) : 0;
}

IdCheckRecord* AllModuleData::GetDoubleIdRecordUnlocked(int segment, int index) const
{
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg || index < 0 || static_cast<std::size_t>(index) >= seg->idChecks.size())
        return nullptr;
    return &seg->idChecks[static_cast<std::size_t>(index)];
}

bool AllModuleData::GetDoubleIdRecord(int segment, int index, IdCheckRecord& out)
{
    std::lock_guard lock(mutex_);
    const IdCheckRecord* record = GetDoubleIdRecordUnlocked(segment, index);
    if (!record)
        return false;
    out = *record;
    return true;
}

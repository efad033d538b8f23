// unprogcomponents.cpp — the components of a segment that answered on the bus but are no modules yet.
#include "database/unprogcomponents.h"

#include <algorithm>
#include <atomic>

#include "database/allmoduledata.h"

namespace {

// Record bytes 3..8 against answer bytes 1..6: the same component.
bool IsSameComponent(const UnprogComponent& component, std::span<const std::uint8_t, 14> answer)
{
    // Six bytes are compared, answer 1 to 6. They sit two places further on in the record because
    // the id and the state come first, so answer byte 1 is record byte 3.
    return std::equal(answer.begin() + 1, answer.begin() + 7, component.Serial().begin());
}

// Returns an iterator into the given vector, or its end. It stays usable only while the model lock
// is held and the vector does not change.
auto FindSameComponent(std::vector<UnprogComponent>& components, std::span<const std::uint8_t, 14> answer)
{
    return std::ranges::find_if(components, [&](const auto& c) { return IsSameComponent(c, answer); });
}

// Both levels are flagged, the segment and the model as a whole. The callers run this with the
// model lock held, after the list was altered.
void MarkComponentsChanged(SegmentData& segment, std::atomic<std::uint32_t>& modelFlags)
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
    // The end is exclusive, so byte 21 with the login flags is left alone; a caller that wants it
    // cleared must do so itself.
    std::fill(component.bytes.begin() + 16, component.bytes.begin() + 21, std::uint8_t{0xFF});
}

// The index of the last component with the serial, -1 when none.
int LastWithSerial(const SegmentData& segment, std::span<const std::uint8_t, 5> serial)
{
    // The size becomes a signed int before 1 is taken off, so an empty list starts at -1 and the
    // loop does not run.
    for (int i = static_cast<int>(segment.components.size()) - 1; i >= 0; --i)
        if (HasSerial(segment.components[static_cast<std::size_t>(i)], serial))
            return i;
    return -1;
}

}  // namespace

// With segment -1 the segments are searched in their stored order and the first hit ends the
// search. An unknown segment gives the same kPlaceholderId as a serial that is not found.
int FindModuleIdBySerial(AllModuleData& model, int segment, std::span<const std::uint8_t, 5> serial, int skipId,
                         bool& received)
{
    auto lock = model.Lock();
    // Cleared first, so the caller gets a defined value even when the segment does not exist.
    received = false;
    if (segment != -1) {
        const SegmentData* seg = model.GetSegmentUnlocked(segment);
        return seg ? seg->FindModuleBySerial(serial, skipId, received) : kPlaceholderId;
    }
    for (const auto& seg : model.SegmentsUnlocked()) {
        if (!seg)
            continue;
        if (const int id = seg->FindModuleBySerial(serial, skipId, received); id != kPlaceholderId)
            return id;
    }
    return kPlaceholderId;
}

// Looks a component up by the six serial bytes of the answer and hands out the id stored with it.
// On false, `id` keeps whatever the caller had in it.
bool FindUnprogComponentId(AllModuleData& model, std::span<const std::uint8_t, 14> answer, int segment, int& id)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    const auto found = FindSameComponent(seg->components, answer);
    if (found == seg->components.end())
        return false;
    id = found->ModuleId();
    return true;
}

// Updates the component with the same six serial bytes, or appends a new record. False means
// solely that the segment does not exist; both the update and the append return true and flag the
// change.
bool AddUnprogComponent(AllModuleData& model, int segment, int id, std::uint8_t state,
                        std::span<const std::uint8_t, 14> answer)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    const auto found = FindSameComponent(seg->components, answer);
    if (found != seg->components.end()) {
        // For a known component just the state and bytes 16 to 20 change. The id, the stored
        // answer and the login flags in byte 21 stay as they were.
        found->bytes[1] = state;
        ResetTail(*found);
    } else {
        UnprogComponent& added = seg->components.emplace_back();
        // The record has one byte for the id, so only the low eight bits are kept.
        added.bytes[0] = static_cast<std::uint8_t>(id);
        added.bytes[1] = 0;
        // The 14 answer bytes fill record bytes 2 to 15, directly before the tail that is reset
        // next.
        std::ranges::copy(answer, added.bytes.begin() + 2);
        ResetTail(added);
        added.bytes[21] = 0;
    }
    MarkComponentsChanged(*seg, model.FlagsUnlocked());
    return true;
}

// Returns true whenever the segment exists, even if no component matched; the change flags are
// raised only when a record was really erased.
bool RemoveUnprogComponent(AllModuleData& model, int segment, std::span<const std::uint8_t, 14> answer)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    const auto found = FindSameComponent(seg->components, answer);
    if (found != seg->components.end()) {
        // Later components move down by one, so an index obtained before this call may now name
        // another component.
        seg->components.erase(found);
        MarkComponentsChanged(*seg, model.FlagsUnlocked());
    }
    return true;
}

// The caller must hold the model lock. `out` is reset first, so after a failure it holds a default
// component and not data from an earlier call.
bool GetUnprogComponentUnlocked(const AllModuleData& model, int segment, int index, UnprogComponent& out)
{
    out = UnprogComponent{};
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg || index < 0 || static_cast<std::size_t>(index) >= seg->components.size())
        return false;
    out = seg->components[static_cast<std::size_t>(index)];
    return true;
}

bool GetUnprogComponent(AllModuleData& model, int segment, int index, UnprogComponent& out)
{
    auto lock = model.Lock();
    return GetUnprogComponentUnlocked(model, segment, index, out);
}

// Matches five serial bytes, one fewer than the comparison used for adding and removing. Two
// records that differ only in the sixth byte both match here, and the later one is returned.
bool FindUnprogComponent(AllModuleData& model, int segment, std::span<const std::uint8_t, 5> serial,
                         UnprogComponent& out)
{
    auto lock = model.Lock();
    out = UnprogComponent{};
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    const int index = seg ? LastWithSerial(*seg, serial) : -1;
    if (index < 0)
        return false;
    out = seg->components[static_cast<std::size_t>(index)];
    return true;
}

// The lock ends with the call, so the index holds only until the list next changes. -1 stands for
// an unknown segment as well as an unknown serial.
int IndexOfUnprogComponent(AllModuleData& model, int segment, std::span<const std::uint8_t, 5> serial)
{
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    return seg ? LastWithSerial(*seg, serial) : -1;
}

std::optional<UnprogComponent> GetUnprogComponentPtr(AllModuleData& model, int segment,
                                                     std::span<const std::uint8_t, 5> serial)
{
    // No lock is taken here, since FindUnprogComponent locks for itself and fills this local copy.
    UnprogComponent component;
    if (!FindUnprogComponent(model, segment, serial, component))
        return std::nullopt;
    return component;
}

int CountUnprogComponents(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    return seg ? static_cast<int>(seg->components.size()) : 0;
}

bool GiveUnprogComponentPassword(AllModuleData& model, int segment, int id, const ModulePasswordBytes& code)
{
    // Both bits must be set: a login was asked for and it lacks a password.
    constexpr std::uint8_t kWaiting = UnprogComponent::kLoginAsked | UnprogComponent::kWantsPassword;
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    for (UnprogComponent& component : seg->components) {
        std::uint8_t& flags = component.bytes[21];
        if (component.ModuleId() != id || (flags & kWaiting) != kWaiting)
            continue;
        std::ranges::copy(code, component.bytes.begin() + 16);
        // Clearing this bit stops a second call from choosing the same component until its login
        // is asked again. The password bit stays set.
        flags = static_cast<std::uint8_t>(flags & ~UnprogComponent::kLoginAsked);
        return true;
    }
    return false;
}

// Points into the segment's vector. The caller must hold the model lock for as long as it uses the
// pointer, since a change to the list can leave it dangling.
IdCheckRecord* GetDoubleIdRecordUnlocked(const AllModuleData& model, int segment, int index)
{
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg || index < 0 || static_cast<std::size_t>(index) >= seg->idChecks.size())
        return nullptr;
    return &seg->idChecks[static_cast<std::size_t>(index)];
}

bool GetDoubleIdRecord(AllModuleData& model, int segment, int index, IdCheckRecord& out)
{
    auto lock = model.Lock();
    const IdCheckRecord* record = GetDoubleIdRecordUnlocked(model, segment, index);
    if (!record)
        return false;
    // Copied while the lock is still held, so the caller's record no longer depends on the list.
    out = *record;
    return true;
}

// moduleidentities.cpp — module identities and the hardware types a project uses.
#include "database/moduleidentities.h"

#include <algorithm>

#include "database/allmoduledata.h"
#include "database/modulegroups.h"

// Hands out identities as copies and derives a group's oldest firmware and the hardware types in
// use from them. Each function holds the model lock until its result is built, so no reference
// into a module record leaves it. The group query takes its ids from GetGroupMembersUnlocked,
// which relies on that lock.
std::optional<ModuleIdentity> GetModuleIdentity(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record)
        return std::nullopt;
    return *record->GetIdentity();
}

std::optional<ModuleIdentity> GetGroupLowestFirmware(AllModuleData& model, int segment, int group)
{
    auto lock = model.Lock();
    const std::vector<int> members = GetGroupMembersUnlocked(model, segment, group);
    std::optional<ModuleIdentity> lowest;
    for (const int id : members) {
        // The ids were collected under this same lock, so their records are still there and the
        // lookup needs no null test.
        const ModuleIdentity& identity = *model.GetModuleUnlocked(segment, id)->GetIdentity();
        if (!lowest || identity.GetFirmwareDate() < lowest->GetFirmwareDate())
            lowest = identity;
    }
    return lowest;
}

std::vector<std::uint8_t> GetHardwareTypesInUse(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    std::vector<std::uint8_t> types;
    const auto note = [&types](std::uint8_t type) {
        if (std::ranges::find(types, type) == types.end())
            types.push_back(type);
    };
    // Any segment number but -1 is first resolved to the id that the loop compares with.
    const int only = segment == -1 ? -1 : model.ResolveSegment(segment);
    for (const auto& seg : model.SegmentsUnlocked()) {
        if (!seg || (only != -1 && static_cast<int>(seg->id) != only))
            continue;
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
            if (ModuleData* module = seg->Module(id))
                note(module->GetIdentity()->GetEffectiveHardwareType());
        for (const UnprogComponent& component : seg->components) {
            ModuleIdentity identity;
            // A component's identity is decoded from its stored answer into a temporary, so its
            // type is worked out the same way as a module's.
            identity.Decode(component.Answer());
            note(identity.GetEffectiveHardwareType());
        }
    }
    return types;
}

// moduleidentities.cpp — module identities and the hardware types a project uses.
#include <algorithm>

#include "database/allmoduledata.h"

std::optional<ModuleIdentity> AllModuleData::GetModuleIdentity(int segment, int module)
{
    std::lock_guard lock(mutex_);
    ModuleData* record = GetModuleUnlocked(segment, module);
    if (!record)
        return std::nullopt;
    return *record->GetIdentity();
}

std::optional<ModuleIdentity> AllModuleData::GetGroupLowestFirmware(int segment, int group)
{
    std::lock_guard lock(mutex_);
    const std::vector<int> members = GetGroupMembersUnlocked(segment, group);
    std::optional<ModuleIdentity> lowest;
    for (const int id : members) {
        const ModuleIdentity& identity = *GetModuleUnlocked(segment, id)->GetIdentity();
        if (!lowest || identity.GetFirmwareDate() < lowest->GetFirmwareDate())
            lowest = identity;
    }
    return lowest;
}

std::vector<std::uint8_t> AllModuleData::GetHardwareTypesInUse(int segment)
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> types;
    const auto note = [&types](std::uint8_t type) {
        if (std::ranges::find(types, type) == types.end())
            types.push_back(type);
    };
    const int only = segment == -1 ? -1 : ResolveSegment(segment);
    for (const auto& seg : segments_) {
        if (!seg || (only != -1 && static_cast<int>(seg->id) != only))
            continue;
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
            if (ModuleData* module = seg->Module(id))
                note(module->GetIdentity()->GetEffectiveHardwareType());
        for (const UnprogComponent& component : seg->components) {
            ModuleIdentity identity;
            identity.Decode(component.Answer());
            note(identity.GetEffectiveHardwareType());
        }
    }
    return types;
}

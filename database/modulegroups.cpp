// modulegroups.cpp — the groups the modules of a segment belong to (module settings item).
#include "database/modulegroups.h"

#include <algorithm>

#include "database/allmoduledata.h"

namespace {

// Works out which groups the modules of a segment list and which modules list a group, by walking
// the module ids upwards and reading each settings item. Two of the queries share a helper that
// honours the item's count byte, while the map query reads the slots itself. GetSegmentGroups
// takes the model lock; the queries named Unlocked take none, so their caller must hold it. A
// missing segment gives an empty result.
constexpr int kGroupSlots = 12;
constexpr int kFirstGroupByte = 2;
constexpr std::uint8_t kFreeSlot = 0xFF;

// The group numbers the settings item lists, by its count; nothing while the item is unknown.
std::span<const std::uint8_t> ListedGroups(const ModuleData& module)
{
    const ModuleItem& item = module.items[Item::kSettingsRecord];
    if (!item.IsKnown())
        return {};
    // The cap keeps the span inside the 14 data bytes: a count of 3 gives bytes 2 to 4, a count of
    // 0xFF gives 12 slots, bytes 2 to 13.
    const int count = std::min<int>(item.data[0], kGroupSlots);
    return std::span(item.data).subspan(kFirstGroupByte, static_cast<std::size_t>(count));
}

}  // namespace

std::vector<std::uint8_t> GetSegmentGroups(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    std::vector<std::uint8_t> groups;
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return groups;
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
        const ModuleData* module = seg->Module(id);
        if (!module)
            continue;
        for (const std::uint8_t group : ListedGroups(*module)) {
            // The insertion point keeps the list sorted and distinct: with 5 and 9 held, 7 goes in
            // before 9, and a second 7 finds itself there and is skipped.
            const auto at = std::ranges::lower_bound(groups, group);
            if (group != kFreeSlot && (at == groups.end() || *at != group))
                groups.insert(at, group);
        }
    }
    return groups;
}

std::vector<int> GetGroupMembersUnlocked(const AllModuleData& model, int segment, int group)
{
    std::vector<int> members;
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return members;
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
        const ModuleData* module = seg->Module(id);
        if (!module)
            continue;
        const auto listed = ListedGroups(*module);
        if (std::ranges::find(listed, group) != listed.end())
            members.push_back(id);
    }
    return members;
}

std::map<int, std::set<int>> GetSegmentGroupMapUnlocked(const AllModuleData& model, int segment)
{
    std::map<int, std::set<int>> map;
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return map;
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
        const ModuleData* module = seg->Module(id);
        if (!module || !module->items[Item::kSettingsRecord].IsKnown())
            continue;
        // Every slot counts here, whatever the count byte says.
        const auto& data = module->items[Item::kSettingsRecord].data;
        for (int k = 0; k < kGroupSlots; ++k) {
            const int group = data[kFirstGroupByte + k];
            // A free slot reads 255 and falls outside the id range, so it makes no entry; the set
            // absorbs a group that a module lists twice.
            if (group >= kFirstModuleId && group <= kLastModuleId)
                map[group].insert(id);
        }
    }
    return map;
}

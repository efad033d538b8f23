// modulegroups.h — the groups of a segment's modules and their members.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class AllModuleData;

// Distinct groups of the segment's modules, ascending.
std::vector<std::uint8_t> GetSegmentGroups(AllModuleData& model, int segment);
std::vector<int> GetGroupMembersUnlocked(const AllModuleData& model, int segment, int group);
// Group 5..254 -> ids of the modules that list it.
std::map<int, std::set<int>> GetSegmentGroupMapUnlocked(const AllModuleData& model, int segment);

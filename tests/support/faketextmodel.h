// faketextmodel.h — a project stand-in for the telegram texts: names, devices and feature bits set by the test.
#pragma once

#include <map>
#include <set>
#include <tuple>

#include "database/livetextmodel.h"
#include "telegramtexts/textmodel.h"

struct FakeTextModel : TextModel {
    int ownId = 1;
    std::map<std::pair<int, int>, std::string> moduleNames;
    std::map<std::pair<int, int>, std::string> groupNames;
    std::set<std::tuple<int, int, int>> devices;                 // segment, module, device type
    std::map<std::pair<int, int>, std::uint8_t> features;        // segment, module -> feature bits
    mutable int featureLookups = 0;

    int OwnBusId() const override { return ownId; }
    bool HasIPortDevice(int segment, int module, int type) const override
    {
        return devices.contains({segment, module, type});
    }
    std::string ModuleName(int segment, int module) const override { return Find(moduleNames, segment, module); }
    std::string GroupName(int segment, int group) const override { return Find(groupNames, segment, group); }
    std::optional<std::uint8_t> ModuleFeatures(int segment, int module) const override
    {
        ++featureLookups;
        auto it = features.find({segment, module});
        return it == features.end() ? std::nullopt : std::optional(it->second);
    }

private:
    static std::string Find(const std::map<std::pair<int, int>, std::string>& names, int a, int b)
    {
        auto it = names.find({a, b});
        return it == names.end() ? std::string() : it->second;
    }
};

// Installs a fake for the lifetime of a test.
class ScopedTextModel {
public:
    explicit ScopedTextModel(const TextModel& model) { SetTextModel(&model); }
    ~ScopedTextModel() { SetTextModel(&LiveProjectTextModel()); }
    ScopedTextModel(const ScopedTextModel&) = delete;
    ScopedTextModel& operator=(const ScopedTextModel&) = delete;
};

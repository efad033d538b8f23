// textmodel.cpp — the model behind the telegram texts: the live project, or one a test installs.
#include "buscommunication/textmodel.h"

#include <atomic>

#include "database/allmoduledata.h"
#include "buscommunication/decodecontext.h"
#include "common/settingsinifile.h"

namespace {

constexpr std::uint8_t kGroupNameElement = 253;

// Each question takes the model lock briefly, so callers must not hold it.
class LiveProjectTextModel final : public TextModel {
public:
    int OwnBusId() const override { return Settings().vekPlusId.load(); }

    bool HasIPortDevice(int segment, int module, int deviceType) const override
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        const ModuleData* record = model.GetModuleUnlocked(segment, module);
        return record && record->FindIPortDeviceSlot(static_cast<std::uint8_t>(deviceType)) >= 0;
    }

    std::string ModuleName(int segment, int module) const override
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        std::string name;
        if (const ModuleData* record = model.GetModuleUnlocked(segment, module))
            record->GetName(name);
        return name;
    }

    // A group's name is the comment of element 253 (second byte: the group, 0 read as 1) in
    // the comment store of the segment's coupler.
    std::string GroupName(int segment, int group) const override
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        std::string name;
        const SegmentData* seg = model.GetSegmentUnlocked(segment);
        const ModuleData* coupler = seg ? model.GetModuleUnlocked(segment, seg->couplerId) : nullptr;
        if (coupler)
            coupler->GetCommentById(kGroupNameElement, static_cast<std::uint8_t>(group == 0 ? 1 : group), name);
        return name;
    }

    std::optional<std::uint8_t> ModuleFeatures(int segment, int module) const override
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        return record ? ComputeModuleFeatures(TextFactsOf(*record)) : std::nullopt;
    }
};

const LiveProjectTextModel kLiveProject;
std::atomic<const TextModel*> installedModel{nullptr};

}  // namespace

void SetTextModel(const TextModel* model)
{
    installedModel.store(model);
}

const TextModel& CurrentTextModel()
{
    const TextModel* model = installedModel.load();
    return model ? *model : kLiveProject;
}

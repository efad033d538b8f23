// textmodel.cpp — the model behind the telegram texts: the live project, or one a test installs.
#include "buscommunication/textmodel.h"

#include <atomic>

#include "database/allmoduledata.h"
#include "buscommunication/decodecontext.h"
#include "common/settingsinifile.h"

namespace {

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

    // TODO: group names once the model keeps them.
    std::string GroupName(int, int) const override { return {}; }

    std::optional<std::uint8_t> ModuleFeatures(int segment, int module) const override
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        return record ? ComputeModuleFeatures(TextFactsOf(*record)) : std::nullopt;
    }
};

const LiveProjectTextModel kLiveProject;
std::atomic<const TextModel*> installed{nullptr};

}  // namespace

void SetTextModel(const TextModel* model)
{
    installed.store(model);
}

const TextModel& CurrentTextModel()
{
    const TextModel* model = installed.load();
    return model ? *model : kLiveProject;
}

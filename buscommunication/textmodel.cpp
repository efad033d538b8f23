// textmodel.cpp — the model behind the telegram texts: the live project, or one a test installs.
#include "textmodel.h"

#include <atomic>

namespace {

// TODO: read the live project and the setting "VekPlusId" once they exist in the core.
class NoProjectTextModel final : public TextModel {
public:
    int OwnBusId() const override { return 1; }
    bool HasIPortDevice(int, int, int) const override { return false; }
    std::string ModuleName(int, int) const override { return {}; }
    std::string GroupName(int, int) const override { return {}; }
    std::optional<std::uint8_t> ModuleFeatures(int, int) const override { return std::nullopt; }
};

const NoProjectTextModel kNoProject;
std::atomic<const TextModel*> installed{nullptr};

}  // namespace

void SetTextModel(const TextModel* model)
{
    installed.store(model);
}

const TextModel& CurrentTextModel()
{
    const TextModel* model = installed.load();
    return model ? *model : kNoProject;
}

// textmodel.cpp — the model behind the telegram texts: the live project, or one a test installs.
#include "telegramtexts/textmodel.h"

#include <atomic>
#include <optional>

#include "common/logging.h"

namespace {

// Stands in while nothing is installed: every question is logged as an error and answered empty.
class MissingTextModel final : public TextModel {
public:
    int OwnBusId() const override { return Missing(0); }
    bool HasIPortDevice(int, int, int) const override { return Missing(false); }
    std::string ModuleName(int, int) const override { return Missing(std::string()); }
    std::string GroupName(int, int) const override { return Missing(std::string()); }
    std::optional<std::uint8_t> ModuleFeatures(int, int) const override
    {
        return Missing(std::optional<std::uint8_t>());
    }

private:
    template <typename T>
    static T Missing(T value)
    {
        FILE_LOG->error("TextModelNotInstalled");
        return value;
    }
};

const MissingTextModel missingModel;
std::atomic<const TextModel*> installed{nullptr};

}  // namespace

void SetTextModel(const TextModel* model)
{
    installed.store(model);
}

const TextModel& CurrentTextModel()
{
    const TextModel* model = installed.load();
    return model ? *model : missingModel;
}

bool TextModelInstalled()
{
    return installed.load() != nullptr;
}

// modelbuslink.cpp — the installed link from the model's read steps to the bus, and the offline one.
#include "database/modelbuslink.h"

#include <atomic>

#include "common/logging.h"

namespace {

class OfflineModelBus final : public ModelBusLink {
public:
    void ReadIPortDevices(int segment, int module) override
    {
        FileLogger("modelbuslink")->info("ReadIPortDevices without a bus: S{} M{}", segment, module);
    }
    void SendIdentityRequest(int segment, int module) override
    {
        FileLogger("modelbuslink")->info("SendIdentityRequest without a bus: S{} M{}", segment, module);
    }
};

OfflineModelBus offlineBus;
std::atomic<ModelBusLink*> installedBus{nullptr};

}  // namespace

void SetModelBusLink(ModelBusLink* link)
{
    installedBus.store(link);
}

ModelBusLink& ModelBus()
{
    ModelBusLink* link = installedBus.load();
    return link ? *link : offlineBus;
}

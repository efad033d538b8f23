// modelbuslink.cpp — the installed link from the model's read steps to the bus, and the default one.
#include "database/modelbuslink.h"

#include <atomic>

#include "buscommunication/scanrequests.h"
#include "common/logging.h"

namespace {

// Identity requests go straight to the request queue; the I-Port device read is the bus layer's
// to install.
class DefaultModelBus final : public ModelBusLink {
public:
    void ReadIPortDevices(int segment, int module) override
    {
        FileLogger("modelbuslink")->info("ReadIPortDevices not installed: S{} M{}", segment, module);
    }
    void SendIdentityRequest(int segment, int module) override { ::SendIdentityRequest(segment, module, 1); }
};

DefaultModelBus defaultBus;
std::atomic<ModelBusLink*> installedBus{nullptr};

}  // namespace

void SetModelBusLink(ModelBusLink* link)
{
    installedBus.store(link);
}

bool ModelBusLinkInstalled()
{
    return installedBus.load() != nullptr;
}

ModelBusLink& ModelBus()
{
    ModelBusLink* link = installedBus.load();
    return link ? *link : defaultBus;
}

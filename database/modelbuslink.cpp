// modelbuslink.cpp — the installed link from the module records to the bus.
#include "database/modelbuslink.h"

#include <atomic>

#include "common/logging.h"

namespace {

// Stands in while nothing is installed, so a forgotten installation shows in the log instead of
// crashing; every call is an error.
class MissingModelBus final : public ModelBusLink {
public:
    bool IsRequestPending(int, int, int, int, int) override { return Missing(false); }
    void RemoveModuleRequests(int, int, int) override { Missing(); }
    bool RemoveAnsweredRequests(int, int, int, int, int) override { return Missing(false); }
    void MatchAnswer(const Telegram&) override { Missing(); }
    int CountQueuedRequests(int, int) override { return Missing(0); }
    int ServedSegment() override { return Missing(0); }
    void QueueAcknowledgedRequest(const Telegram&) override { Missing(); }
    void QueueDeviceListRequest(std::span<const Telegram, 2>) override { Missing(); }
    void PushTransferClose(const Telegram&) override { Missing(); }
    void ReadIPortDevices(int, int) override { Missing(); }
    void SendIdentityRequest(int, int) override { Missing(); }
    void SendEnterProgMode(int, int) override { Missing(); }
    void ResetSessionStatistics() override { Missing(); }

private:
    template <typename T = int>
    static T Missing(T value = {})
    {
        FILE_LOG->error("ModelBusLinkNotInstalled");
        return value;
    }
};

MissingModelBus missingBus;
std::atomic<ModelBusLink*> installedBus{nullptr};

}  // namespace

void SetModelBusLink(ModelBusLink* link)
{
    installedBus.store(link);
}

ModelBusLink& ModelBus()
{
    ModelBusLink* link = installedBus.load();
    return link ? *link : missingBus;
}

bool ModelBusLinkInstalled()
{
    return installedBus.load() != nullptr;
}

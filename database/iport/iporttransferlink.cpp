// iporttransferlink.cpp — the installed link between device transfers and the bus, and the offline one.
#include "database/iport/iporttransferlink.h"

#include <atomic>

#include "common/logging.h"

namespace {

// Without a bus nothing is queued; the transfer goes on as if each record had been sent.
class OfflineLink final : public IPortTransferLink {
public:
    int SendIPortBlockCommand(int segment, int module, const TransferRecord&, int step, int, int) override
    {
        FileLogger("iporttransferlink")->warn("SendIPortBlockCommand without a bus: S{} M{} step {}", segment, module, step);
        return step >= 2 && step <= 4 ? 1 : step;
    }
    void ResyncModuleAfterIPortWrite(int, int, std::uint8_t) override {}
    void DropPendingRepeatRequests(int, int) override {}
    void SendDaliTunnelCommand(int, int, int, int, bool) override {}
    void SendDaliTunnelFixedRequest(int, int) override {}
    void SendDaliTunnelData(int, int, int, std::span<const std::uint8_t, 5>) override {}
    std::uint32_t* TransferOptionWord(int, int) override { return nullptr; }
};

OfflineLink offlineLink;
std::atomic<IPortTransferLink*> installedLink{nullptr};

}  // namespace

void SetIPortTransferLink(IPortTransferLink* link)
{
    installedLink.store(link);
}

bool IPortTransferLinkInstalled()
{
    return installedLink.load() != nullptr;
}

IPortTransferLink& TransferLink()
{
    IPortTransferLink* link = installedLink.load();
    return link ? *link : offlineLink;
}

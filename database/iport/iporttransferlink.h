// iporttransferlink.h — what the I-Port device transfers need of the bus layer, filled in by the bus code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

using TransferRecord = std::array<std::uint8_t, 14>;

// Called with the model mutex held: an implementation queues telegrams without waiting.
class IPortTransferLink {
public:
    virtual ~IPortTransferLink() = default;
    // Queues one transfer record as a 0x7C telegram; returns the step the transfer continues with.
    virtual int SendIPortBlockCommand(int segment, int module, const TransferRecord& record, int step,
                                      int queueKind, int value) = 0;
    // Drops the module's devices of that type, asks for its device list and reads them again.
    virtual void ResyncModuleAfterIPortWrite(int segment, int module, std::uint8_t deviceType) = 0;
    // Removes repeat requests (0x7C 00 02) to the module still waiting in its segment's deferred list.
    virtual void DropPendingRepeatRequests(int segment, int module) = 0;
    // The DALI gateway's tunnel telegrams.
    virtual void SendDaliTunnelCommand(int segment, int module, int group, int code, bool deferred) = 0;
    virtual void SendDaliTunnelFixedRequest(int segment, int module) = 0;
    virtual void SendDaliTunnelData(int segment, int module, int group, std::span<const std::uint8_t, 5> bytes) = 0;
    // The transfer option word of the module, or null when the module is not there.
    virtual std::uint32_t* TransferOptionWord(int segment, int module) = 0;
};

// The bus layer installs its link; nullptr restores the default, which sends nothing and logs.
void SetIPortTransferLink(IPortTransferLink* link);
bool IPortTransferLinkInstalled();
IPortTransferLink& TransferLink();

// iportbuilders.h — builders for what hangs behind a module: DALI forward frames, the DALI
// gateway's tunnel, I-Port device block commands, device reads and the resync after a write.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "database/iport/iporttransferlink.h"

// ---- DALI forward frames (command 0x21), acknowledged by the module. An address of -1 is the
// broadcast; with `group` the address is a DALI group 0..15, else a short address 0..63.
// Levels go to the front of the queue; the others to the segment's deferred list.
void SendDaliLevelMax(int segment, int module, int address, bool group);
void SendDaliLevelOff(int segment, int module, int address, bool group);
void SendDaliFadeTime(int segment, int module, int fadeTime, int address, bool group);
// A rate of 0 is sent as 1, the slowest the gear takes.
void SendDaliFadeRate(int segment, int module, int fadeRate, int address, bool group);
void SendDaliAddToGroup(int segment, int module, int address, int daliGroup);
void SendDaliRemoveFromGroup(int segment, int module, int address, int daliGroup);
void SendDaliDeleteShortAddress(int segment, int module, int address, bool group);
// Stores the address by broadcast: every gear on the line takes it, so a view offers it only
// behind a warning that says so.
void SendDaliAssignShortAddress(int segment, int module, int newAddress);

// ---- The DALI gateway's tunnel (command 0x20).
void SendDaliTunnelCommand(int segment, int module, int group, int code, bool deferred);
void SendDaliTunnelFixedRequest(int segment, int module);
void SendDaliTunnelData(int segment, int module, int group, std::span<const std::uint8_t, 5> bytes);
// The gateway's first 13 extended settings bytes as four unacknowledged group-1 messages.
void SendDaliTunnelSettings(int segment, int module, std::span<const std::uint8_t, 13> settings);

// ---- I-Port devices.
// One 0x7C telegram carrying a transfer record, queued as the transfer step needs: queue kind 1
// the front, 2 the deferred list, else appended. Returns the step the transfer continues with.
// May wait for room in the queue: never call it with the model mutex held.
int SendIPortBlockCommand(int segment, int module, const TransferRecord& record, int step, int queueKind, int value);
// The same for callers that hold the model mutex when mayWait is false: a full table then drops
// the telegram, and the transfer's answer time-out sends it again.
int QueueIPortBlockCommand(int segment, int module, const TransferRecord& record, int step, int queueKind, int value,
                           bool mayWait);
// Asks every device of the module not yet read for its data: in fragments, through a transfer
// slot, or for the DALI gateway by its discovery request.
void ReadIPortDevices(int segment, int module);
// After a finished write of a device type that changes the module's device list: drops those
// devices, asks for the list again, waits for it and reads the devices again a second later.
// Waits on the request queue: never call it with the model mutex held.
void ResyncModuleAfterIPortWrite(int segment, int module, std::uint8_t deviceType);
// The one-shot timer's handler, argument segment x 256 + module: logs the module in again,
// reads its devices and its change stamps.
void ResyncTimerCallback(int segmentAndModule);
// Forgets the resyncs whose timer is armed: the modules they were for are gone. User-interface
// thread only.
void CancelIPortResyncs();

// Installs the bus side of the device transfers and of the model's read steps; the returned
// object keeps them installed until it is destroyed (which waits for a running resync).
class IPortBusLinks;
struct IPortBusLinksDeleter {
    void operator()(IPortBusLinks* links) const;
};
using IPortBusLinksHandle = std::unique_ptr<IPortBusLinks, IPortBusLinksDeleter>;
IPortBusLinksHandle InstallIPortBusLinks();
// Waits until every resync handed to the links so far has armed its timer.
void WaitForIPortResyncs(IPortBusLinks& links);

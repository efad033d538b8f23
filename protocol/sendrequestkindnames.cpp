// sendrequestkindnames.cpp — the names of the send-request kinds, for the mailbox dump.
#include "protocol/sendrequestkind.h"

#include <array>

namespace {

// Turns a request kind into printable text by using its number as an index, so the names must
// stand in the order of the enum values.
constexpr std::array<const char*, 43> kKindNames = {
    "InvalidRequestId", "EnterProgMode", "SegmentBroadcast", "SegmentLastUpdate", "RequestAllData",
    "RestartKaskades", "TransponderCode", "StartLightScene", "LightScene", "ModuleText",
    "Key", "OEM", "TPortMapping", "ReadComplete", "ChangePassword",
    "MoveDoubleId", "ChangeId", "NewId", "TestKey", "DeleteModule",
    "ClearModule", "RebootModule", "SendAllData", "SendData", "SyncAndSend",
    "SendComplete", "RequestMainStatus", "RequestDiagnostic", "RequestAllProperties", "RequestProperty",
    "RequestIPortList", "ChangeAllProperties", "BusRecording", "PrintMailboxContent", "CheckDoubleId",
    "InvestigateDoubleId", "ChangeSegID", "SetGZ4C", "CheckNewModules", "CheckKillCount",
    "ChangeVHZSpeed", "DebugRequest", "StopSendRequestThread",
};
// Ties the table size to the last kind, 42 + 1 = 43. Swapped names would still compile.
static_assert(static_cast<int>(SendRequestKind::StopSendRequestThread) + 1 == kKindNames.size());

}  // namespace

const char* SendRequestKindName(SendRequestKind kind)
{
    const auto number = static_cast<std::int32_t>(kind);
    // Tested while still signed: kWithdrawnRequest is -1 and must yield "?" before the cast makes
    // it a huge index.
    if (number < 0 || number >= static_cast<std::int32_t>(kKindNames.size()))
        return "?";
    return kKindNames[static_cast<std::size_t>(number)];
}

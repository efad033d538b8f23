// sendrequestkind.h — what a request to the send-request thread asks for (the kind of a SendRequestItem).
#pragma once

#include <cstdint>

enum class SendRequestKind : std::int32_t {
    InvalidRequestId = 0,
    EnterProgMode = 1,
    SegmentBroadcast = 2,
    SegmentLastUpdate = 3,
    RequestAllData = 4,
    RestartKaskades = 5,
    TransponderCode = 6,
    StartLightScene = 7,
    LightScene = 8,
    ModuleText = 9,
    Key = 10,
    OEM = 11,
    TPortMapping = 12,
    ReadComplete = 13,
    ChangePassword = 14,
    MoveDoubleId = 15,
    ChangeId = 16,
    NewId = 17,
    TestKey = 18,
    DeleteModule = 19,
    ClearModule = 20,
    RebootModule = 21,
    SendAllData = 22,
    SendData = 23,
    SyncAndSend = 24,
    SendComplete = 25,
    RequestMainStatus = 26,
    RequestDiagnostic = 27,
    RequestAllProperties = 28,
    RequestProperty = 29,
    RequestIPortList = 30,
    ChangeAllProperties = 31,
    BusRecording = 32,
    PrintMailboxContent = 33,
    CheckDoubleId = 34,
    InvestigateDoubleId = 35,
    ChangeSegID = 36,
    SetGZ4C = 37,
    CheckNewModules = 38,
    CheckKillCount = 39,
    ChangeVHZSpeed = 40,
    DebugRequest = 41,
    StopSendRequestThread = 42,
};
// The kind a queued request gets when it is taken back; the thread skips it like any unknown kind.
inline constexpr auto kWithdrawnRequest = static_cast<SendRequestKind>(-1);

// The kind's name as the mailbox dump prints it; "?" outside 0..42.
const char* SendRequestKindName(SendRequestKind kind);

// iportlinkfake.h — a recording bus link for device transfers and the answers a flash device would send.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "database/iport/iporttransferlink.h"

struct SentRecord {
    TransferRecord record;
    int step;
    int value;
};

struct DaliTunnelCall {
    int group;        // -1 for the fixed acknowledge request
    int code;         // -1 for tunnel data
    std::vector<std::uint8_t> data;
};

// Installs itself for its lifetime; records every call.
struct RecordingLink : IPortTransferLink {
    std::vector<SentRecord> sent;
    std::vector<DaliTunnelCall> tunnel;
    int resyncs = 0;
    int repeatDrops = 0;
    std::uint32_t optionWord = 0x10000;

    RecordingLink() { SetIPortTransferLink(this); }
    ~RecordingLink() override { SetIPortTransferLink(nullptr); }
    RecordingLink(const RecordingLink&) = delete;
    RecordingLink& operator=(const RecordingLink&) = delete;

    int SendIPortBlockCommand(int, int, const TransferRecord& record, int step, int, int value) override
    {
        sent.push_back({record, step, value});
        return step >= 2 && step <= 4 ? 1 : step;
    }
    void ResyncModuleAfterIPortWrite(int, int, std::uint8_t) override { ++resyncs; }
    void DropPendingRepeatRequests(int, int) override { ++repeatDrops; }
    void SendDaliTunnelCommand(int, int, int group, int code, bool) override { tunnel.push_back({group, code, {}}); }
    void SendDaliTunnelFixedRequest(int, int) override { tunnel.push_back({-1, 0x55, {}}); }
    void SendDaliTunnelData(int, int, int group, std::span<const std::uint8_t, 5> bytes) override
    {
        tunnel.push_back({group, -1, {bytes.begin(), bytes.end()}});
    }
    std::uint32_t* TransferOptionWord(int, int) override { return &optionWord; }
};

// The numbered answer records (5, 6, ...) carrying `data` with a CRC-8 after every 129 bytes
// and after the last one, as a device sends them for a read step.
std::vector<TransferRecord> AnswerRecords(std::span<const std::uint8_t> data);

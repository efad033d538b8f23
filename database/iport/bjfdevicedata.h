// bjfdevicedata.h — the DALI gateway (type 178): its settings bytes and the table of DALI addresses behind it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "database/iport/iportflashdevicedata.h"

class IPortFlashDeviceBJFData : public IPortFlashDeviceData {
public:
    static constexpr int kRows = 64;
    static constexpr int kChunk = 11;       // addresses per answer of the address list

    struct Row {
        std::uint8_t address = 0xFF;        // 0xFF none
        std::uint8_t value = 0;             // value nibble
        std::uint8_t maximum = 0xFF;        // maximum nibble, 0xFF unknown
        std::uint16_t groups = 0;           // group mask
    };

    // scanFlags
    static constexpr std::uint32_t kReadStarted = 0x1;
    static constexpr std::uint32_t kFirstBytes = 0x2;
    static constexpr std::uint32_t kLastBytes = 0x4;
    static constexpr std::uint32_t kScanRunning = 0x100;
    static constexpr std::uint32_t kScanStopped = 0x200;
    static constexpr std::uint32_t kListComplete = 0x800;
    static constexpr std::uint32_t kRowsComplete = 0x1000;
    static constexpr std::uint32_t kCountKnown = 0x4000;
    // What a new scan clears.
    static constexpr std::uint32_t kScanEnds = kScanStopped | kListComplete | kRowsComplete | kCountKnown;

    IPortFlashDeviceBJFData();

    bool GetExtSettings(bool defaults, IPortExtSettingsRecord& out) override;
    bool SetExtSettings(const IPortExtSettingsRecord& record) override;

    // Takes the module's address; a module outside the own segment cannot reach the gateway.
    void AttachToModule(int segment, int module);
    void ResetTable();
    // One answer of the gateway (kind 2, 6 or 14); returns the caller's value when the detail
    // scan has ended, else 0. Sends the follow-up tunnel telegrams.
    std::uint32_t HandleAnswer(std::span<const std::uint8_t> answer, int kind);
    static bool AnswerChecksum(std::span<const std::uint8_t, 14> answer);

    std::int32_t segmentId = 0;
    std::int32_t moduleId = 0;
    std::uint32_t callerValue = 0;
    std::int32_t addressCount = -1;
    std::int32_t currentRow = -1;
    std::array<Row, kRows> rows{};
    std::uint32_t scanFlags = 0;

private:
    int KnownRows() const;
    void Acknowledge();
    void AskForDetails(std::uint8_t address);
    void TakeAddressChunk(std::span<const std::uint8_t, 14> answer);
};

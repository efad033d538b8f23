// couplerrecording.h — the USB coupler's own recording: its settings, the read-out state and the records read back.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "protocol/monitorrecord.h"

struct ModuleIdentity;

// What a recording request asks the coupler for (byte 7 of the interface telegram).
namespace CouplerRecordingRequest {
inline constexpr std::int32_t kNextBlock = 0x1E;     // 30 telegrams
inline constexpr std::int32_t kSettings = 0xFC;
inline constexpr std::int32_t kEnd = 0xFF;
inline constexpr std::int32_t kTakeSettings = 0;     // a 20-byte telegram with bits and module ids
}  // namespace CouplerRecordingRequest

// Shared by the session thread, which fills it from the coupler's reports, and the user
// interface, which starts the read-out, shows the settings and takes the records.
struct CouplerRecordingState {
    std::mutex mutex;   // guards everything below except `settingsReceived`
    std::atomic<bool> settingsReceived{false};
    std::uint8_t checkBits = 0;                 // 8, 4, 2, 1
    std::array<std::uint8_t, 4> moduleInputs{0, 0, 0, 0};  // 255 = none
    std::int64_t startTime = 0;                 // the computer's clock when the read-out began
    std::int64_t baseTime = -1;                 // the coupler's clock of the current block; -1 = unknown
    std::int32_t recordsRead = 0;
    std::int32_t blocksLeft = 0;                // telegrams still expected in the current block
    std::vector<MonitorRecord> records;
};
CouplerRecordingState& CouplerRecording();

// Whether the bus interface keeps a recording of its own that it hands to the program: the
// newer USB coupler (12 with newer firmware counts as 212) and type 34.
bool CouplerKeepsRecording(const ModuleIdentity& identity);

// The read-out begins: room for a long recording, the computer's clock as its start, no
// record counted yet, and the first block asked for. Records not merged yet stay in front.
void StartCouplerReadout();

// Asks the coupler for its recording settings, before anything else waiting to be sent.
void RequestCouplerRecordingSettings();
// Sends the settings held in the state to the coupler.
void SendCouplerRecordingSettings();
// Asks the coupler to end its read-out.
void StopCouplerReadout();

// One stored record of the coupler (report bytes 6..19): appended to the read-back list with
// its time; then the block step.
void AppendCouplerRecord(std::span<const std::uint8_t, 14> record);
// Asks the coupler for its next block of 30 telegrams and shows how many records are in.
void RequestCouplerRecordingBlock();
// After a record or a base telegram: the block's last telegram asks for the next block.
void CouplerRecordingBlockStep();
// A base telegram: the coupler's clock for the following records.
void SetCouplerRecordingBase(std::int64_t seconds);
// A new connection knows no base yet.
void ForgetCouplerRecordingBase();
// The coupler's end telegram (cut short when `cut`): the busy text goes, the user interface
// learns the count and the coupler is told the read-out is over.
void EndCouplerReadout(bool cut);

// couplerrecording.cpp — turning the USB coupler's own recording into monitor records, block by block.
#include "buscommunication/couplerrecording.h"

#include <algorithm>
#include <ctime>

#include "common/awakeevent.h"
#include "common/langformat.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// The coupler sends 30 telegrams per block; the last of them asks for the next block.
constexpr std::int32_t kTelegramsPerBlock = 30;
constexpr std::uint8_t kDateRecord = 240;
constexpr std::size_t kReadoutRoom = 200000;
constexpr int kReadingRecordingTicks = 10;
constexpr std::uint8_t kSettingsKeepingType = 34;
constexpr std::uint8_t kNewerUsbCouplerType = 212;

LocalTime LocalTimeOf(std::int64_t seconds, int millisecond)
{
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The values are matched by position, with the weekday ahead of the day of the month. tm
    // counts years from 1900 and months from 0, hence the two additions; its weekday, 0 for
    // Sunday, is taken as it is.
    return {static_cast<std::uint16_t>(tm.tm_year + 1900), static_cast<std::uint16_t>(tm.tm_mon + 1),
            static_cast<std::uint16_t>(tm.tm_wday), static_cast<std::uint16_t>(tm.tm_mday),
            static_cast<std::uint16_t>(tm.tm_hour), static_cast<std::uint16_t>(tm.tm_min),
            static_cast<std::uint16_t>(tm.tm_sec), static_cast<std::uint16_t>(millisecond)};
}

// The caller holds the state's mutex; the request is pushed after it is released.
bool StepLocked(CouplerRecordingState& state)
{
    // After a request the counter stands at 29. The next 29 calls count it down to 0, and the 30th
    // finds 0, refills it and returns true, so one request goes out per 30 telegrams.
    if (state.blocksLeft > 0) {
        --state.blocksLeft;
        return false;
    }
    state.blocksLeft = kTelegramsPerBlock - 1;
    return true;
}

void PushRecordingRequest(std::uint8_t what)
{
    SendRequestMailbox.Push({SendRequestKind::BusRecording, 0, 0, what, 8});
}

// The caller holds no lock: the count is read under the state's mutex.
void PushBlockRequest()
{
    // The inner block releases the mutex before the mailbox and the user interface are called.
    // std::mutex is not recursive, so a caller still holding it would deadlock here.
    std::size_t count = 0;
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        count = state.records.size();
    }
    PushRecordingRequest(CouplerRecordingRequest::kNextBlock);
    Ui().ShowBusyText(FormatLangText(Text::kReadingCouplerRecording, static_cast<int>(count)), kReadingRecordingTicks);
}

}  // namespace

CouplerRecordingState& CouplerRecording()
{
    static CouplerRecordingState state;
    return state;
}

bool CouplerKeepsRecording(const ModuleIdentity& identity)
{
    const std::uint8_t type = identity.GetEffectiveHardwareType();
    return type == kNewerUsbCouplerType || type == kSettingsKeepingType;
}

void StartCouplerReadout()
{
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        // Reserving leaves earlier records in the list, while recordsRead starts again at 0. The
        // busy text shows the size of the whole list, but the end event reports only this
        // read-out's count.
        state.records.reserve(kReadoutRoom);
        state.startTime = static_cast<std::int64_t>(std::time(nullptr));
        state.recordsRead = 0;
    }
    // This must stay outside the block above, because it locks the same mutex.
    RequestCouplerRecordingBlock();
}

void RequestCouplerRecordingSettings()
{
    SendRequestMailbox.PushFront({SendRequestKind::BusRecording, 0, 0,
                                  CouplerRecordingRequest::kSettings, 8});
}

void SendCouplerRecordingSettings()
{
    SendRequestMailbox.Push({SendRequestKind::BusRecording, 0, 0,
                             CouplerRecordingRequest::kTakeSettings, 20});
}

void StopCouplerReadout() { PushRecordingRequest(CouplerRecordingRequest::kEnd); }

void EndCouplerReadout(bool cut)
{
    std::int32_t count = 0;
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        count = state.recordsRead;
    }
    Ui().ShowBusyText({}, 0);
    // The sign carries the outcome: 120 records arrive as 120 after a complete read-out and as
    // -120 after one cut short.
    AwakeMailbox.Push(MakeNumberEvent(AwakeCode::kCouplerRecording, cut ? -count : count));
    PushRecordingRequest(CouplerRecordingRequest::kEnd);
}

void RequestCouplerRecordingBlock()
{
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        // Sets the counter afresh instead of stepping it, so what was left of an unfinished block
        // is forgotten.
        state.blocksLeft = kTelegramsPerBlock - 1;
    }
    PushBlockRequest();
}

void CouplerRecordingBlockStep()
{
    bool request = false;
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        request = StepLocked(state);
    }
    if (request)
        PushBlockRequest();
}

void SetCouplerRecordingBase(std::int64_t seconds)
{
    CouplerRecordingState& state = CouplerRecording();
    std::lock_guard lock(state.mutex);
    state.baseTime = seconds;
}

void ForgetCouplerRecordingBase()
{
    // With -1 as the base, AppendCouplerRecord drops records until a base telegram brings a new
    // one.
    SetCouplerRecordingBase(-1);
}

void AppendCouplerRecord(std::span<const std::uint8_t, 14> d)
{
    MonitorRecord record;
    auto& b = record.telegram.bytes;
    bool request = false;
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        // From 240 upwards d[1] marks a date record instead of giving a time offset. It carries
        // its own date and time and is rebuilt as a 20-byte group telegram, so that it fits the
        // same list as the others.
        if (d[1] >= kDateRecord) {
            record.time = {static_cast<std::uint16_t>(2000 + d[7]), d[6], d[8], d[5], d[4], d[3], d[2], 0};
            b[0] = 0;
            b[1] = kHeaderGroupTarget | kLengthBits20;
            b[3] = 0;
            b[4] = 4;
            b[5] = 0x22;
            // The sum wraps in eight bits, which maps 240..255 to 0..15.
            b[6] = static_cast<std::uint8_t>(d[1] + 16);
            b[7] = 0;
            // The twelve bytes d[2] to d[13] land in b[8] to b[19] and fill the telegram to its
            // end.
            std::copy(d.begin() + 2, d.end(), b.begin() + 8);
            FinaliseTelegram(record.telegram);
        } else {
            // Moves the coupler's time onto the computer's clock. With a start of 1000000, a base
            // of 600 and d[1] = 20 the record gets 999420; d[4] counts hundredths, so 57 becomes
            // 570 ms.
            record.time = LocalTimeOf(state.startTime + d[1] - state.baseTime, d[4] * 10);
            // Twelve is all that d holds behind its first two bytes, so no other value of d[0] can
            // make the copy run past the end.
            const int length = d[0] == 4 ? 8 : 12;
            std::copy_n(d.begin() + 2, length, b.begin());
        }
        // Without a base the record is neither kept nor counted, date records included. The block
        // step below still runs, since the telegram used up one of the block's 30.
        if (state.baseTime != -1) {
            state.records.push_back(record);
            ++state.recordsRead;
        }
        request = StepLocked(state);
    }
    if (request)
        PushBlockRequest();
}

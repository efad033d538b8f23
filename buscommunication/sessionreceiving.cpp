// sessionreceiving.cpp — what the session does with each received frame: filter, interface reports, monitor records.
#include <algorithm>
#include <cstring>
#include <limits>

#include "buscommunication/couplerrecording.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sessionbase.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/ownsender.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "platform/localtime.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"

namespace {

// Bytes of a 20-byte login telegram that carry the password and its check byte.
constexpr int kPasswordFirstByte = 13;
constexpr int kPasswordLastByte = 18;
// Garbage is stored from byte 6 on, so 14 bytes fill bytes 6 to 19 of the record's telegram.
constexpr int kGarbageBytesPerRecord = 14;

// The probe and the interface query: 8 bytes from the own id to the own id.
Telegram OwnTelegram(std::uint8_t header, std::uint8_t segmentByte, std::uint8_t command, std::uint8_t byte6,
                     std::uint8_t byte7)
{
    Telegram t;
    auto& b = t.bytes;
    b[0] = OwnBusId();
    b[1] = header;
    b[3] = segmentByte;
    b[4] = OwnBusId();
    b[5] = command;
    b[6] = byte6;
    b[7] = byte7;
    FinaliseTelegram(t);
    return t;
}

}  // namespace

// Forgets the learnt interface before asking again. Until the answer arrives, IsFromInterface can
// recognise it only by its content, so the pending flag has to be set before the query goes out.
void SessionBase::SendInterfaceQuery()
{
    interfaceId = 0;
    interfaceLearnt_ = false;
    interfaceQueryPending_ = true;
    const Telegram query = OwnTelegram(kLengthBits8, 0, Command::kInterface, 0x04, 0x00);
    SendTelegram(query, 8);
}

// A planned installation (placeholder coupler in segment 5) or a bus whose own segment is 3
// has no segment 3 beyond a coupler, so the probe stays in the own segment.
void SessionBase::SendProbe(std::uint8_t answerByte)
{
    const bool ownSegment = OwnSegmentId() == 3 || GetSegmentCouplerId(LiveModel(), 5) == kPlaceholderId;
    const Telegram probe = ownSegment ? OwnTelegram(kLengthBits8, 0, 0, 0, answerByte)
                                      : OwnTelegram(kHeaderTargetSegment | kLengthBits8, 3, 0, 0, answerByte);
    SendTelegram(probe, 8);
}

// While a query is pending, a 0x7E or 0x7F report is accepted from whatever id sent it, because
// that report is what teaches the id. Other reports count only when they come from the learnt id.
bool SessionBase::IsFromInterface(const Telegram& telegram) const
{
    const auto& t = telegram.bytes;
    if ((t[6] == 0x7E || t[6] == 0x7F) && interfaceQueryPending_.load())
        return true;
    return interfaceLearnt_.load() && t[0] == interfaceId.load();
}

// True means DispatchFrame goes on to match the frame with a request and hand it over. False
// covers both foreign frames and those dealt with completely in here, so some frames are counted
// as received and still return false.
bool SessionBase::FilterReceived(const Telegram& telegram)
{
    const auto& t = telegram.bytes;
    const int length = GetTelegramLength(telegram);
    const std::uint8_t own = OwnBusId();
    const bool group = (t[1] & kHeaderGroupTarget) != 0;

    if (t[3] == 0 && length == 20 && t[5] == Command::kInterface && IsFromInterface(telegram)) {
        CountReceived();
        // This one form of the 0x08 report is passed on like an ordinary answer; other 0x08
        // reports end up as coupler records.
        if (t[6] == 0x08 && t[11] == 0x55 && t[16] == 0x55)
            return true;
        HandleInterfaceReport(telegram);
        return false;
    }
    // The 8-byte interface command is exempt: the echo of SendInterfaceQuery carries the own id as
    // its target too, and so passes the address test at the end.
    if (t[0] == own && !(length == 8 && t[5] == Command::kInterface)) {
        CountReceived();
        const bool probe = t[3] == 0 && t[4] == own && !group && length == 8 && t[5] == 0 && t[6] == 0;
        if (!probe)
            return false;
        // One probe is expected back after sending one, so the first to arrive uses up the flag,
        // whatever its byte 7 holds.
        if (probePending.load() != 0) {
            probePending = 0;
            return false;
        }
        // Nobody else may send from the own id: another station on the bus uses it. The user is
        // told once a session; the box counts the probes.
        if (foreignProbes_.fetch_add(1) == 0)
            AwakeMailbox.Push(MakeNumberEvent(AwakeCode::kOwnIdInUse, own));
        // Only a probe with 0 in byte 7 is answered, and the answer carries 0xFF, so two stations
        // cannot answer each other endlessly. The flag is set before sending so that the echo of
        // this answer is not taken for a foreign probe.
        if (t[7] == 0) {
            probePending = 1;
            SendProbe(0xFF);
        }
        return false;
    }
    const bool forUs = ((t[1] & kHeaderSegmentMask) == kHeaderTargetSegment && t[3] == 4) || (group && t[4] == 4) ||
                       (!group && t[4] == own);
    if (forUs)
        CountReceived();
    return forUs;
}

void SessionBase::HandleInterfaceReport(const Telegram& telegram)
{
    const auto& t = telegram.bytes;
    // The slice starts at the report code, so data[0] is t[6] and data[13] is t[19].
    // FilterReceived lets only 20-byte telegrams get here.
    const std::span<const std::uint8_t, 14> data(t.data() + 6, 14);
    switch (t[6]) {
    case 0x04:
    case 0x08:
        AppendCouplerRecord(data);
        break;
    case 0x7E:
    case 0x7F: {
        ModuleIdentity identity;
        identity.Decode(data);
        {
            std::lock_guard lock(identityMutex_);
            interfaceIdentity_ = identity;
        }
        // The id is stored before interfaceLearnt_ is raised; otherwise IsFromInterface could
        // compare a sender with the 0 left by the query.
        interfaceId = t[0];
        interfaceQueryPending_ = false;
        interfaceLearnt_ = true;
        break;
    }
    case 0xFC: {
        CouplerRecordingState& recording = CouplerRecording();
        {
            std::lock_guard lock(recording.mutex);
            recording.checkBits = t[7] & 0x0F;
            std::copy(t.begin() + 8, t.begin() + 12, recording.moduleInputs.begin());
        }
        // Raised only after the values are stored, so whoever sees the flag finds them in place.
        recording.settingsReceived = true;
        break;
    }
    case 0xFF:
        // Byte 7 has two uses: 0xEE and 0xFF end the readout, any other value is the high byte of
        // a 24-bit number. Bytes 00 01 02 give 258, and the base becomes 258 * 60 = 15480.
        if (t[7] == 0xEE || t[7] == 0xFF) {
            EndCouplerReadout(t[7] == 0xEE);
        } else {
            SetCouplerRecordingBase(static_cast<std::int64_t>((t[7] << 16) | (t[8] << 8) | t[9]) * 60);
            CouplerRecordingBlockStep();
        }
        break;
    default:
        break;
    }
}

void SessionBase::PushMonitorRecord(const Telegram& telegram, int repeatCount)
{
    const auto& t = telegram.bytes;
    const int length = GetTelegramLength(telegram);
    const std::uint8_t own = OwnBusId();
    if (length == 6 && t[0] == own && t[1] == 0 && t[3] == 0 && t[4] == own && t[5] == 0)
        return;   // the coupler's keep-alive probe would fill the monitor
    MonitorRecord record;
    record.time = GetLocalTime();
    std::copy(t.begin(), t.begin() + length, record.telegram.bytes.begin());
    // The count is limited rather than cut to 16 bits: 70000 is stored as 65535, not as 4464.
    record.repeatCount = static_cast<std::uint16_t>(std::clamp<int>(repeatCount, 0, std::numeric_limits<std::uint16_t>::max()));
    // The echo of a login carries the module password; it never reaches the monitor or its files.
    if (length == 20 && t[5] == Command::kPasswordLogin)
        std::fill(record.telegram.bytes.begin() + kPasswordFirstByte,
                  record.telegram.bytes.begin() + kPasswordLastByte + 1, 0);
    BusMoniMailbox.PushOrCount(record);
}

// Splits the bytes over as many records as needed: 30 bytes become records of 14, 14 and 2. Byte 2
// tells how many bytes from byte 6 on are valid.
void SessionBase::PushGarbage(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), kGarbageBytesPerRecord);
        MonitorRecord record;
        record.time = GetLocalTime();
        record.telegram.bytes[1] = 0xFF;
        record.telegram.bytes[2] = static_cast<std::uint8_t>(n);
        std::copy_n(bytes.begin(), n, record.telegram.bytes.begin() + 6);
        BusMoniMailbox.PushOrCount(record);
        bytes = bytes.subspan(n);
    }
}

void SessionBase::DispatchFrame(const Telegram& telegram)
{
    RequestQueue& queue = GlobalRequestQueue();
    // Counted before the echo is confirmed: an echo may complete its entry, and then the count
    // the telegram went out with would be gone.
    const int repeats = queue.GetRepeatCount(telegram);
    queue.ConfirmTransmitted(telegram);
    if (telegram.bytes[0] == OwnBusId())
        answeredLastStep_ = true;
    // The filter decides only about matching and handing over; rejected frames still reach the
    // monitor below.
    if (FilterReceived(telegram)) {
        silentSegments_.Heard(telegram.bytes[3]);
        queue.MatchAnswer(telegram);
        HandOver(telegram);
        answeredLastStep_ = true;
    }
    PushMonitorRecord(telegram, repeats);
}

// Takes input of whatever length in pieces that fit the free room. With room for 10 and 25 bytes
// arriving, 10 are copied and scanned first, which may free room for the rest.
void SessionBase::ProcessReceivedBytes(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const std::size_t room = receiveBuffer.size() - static_cast<std::size_t>(receiveFill);
        if (room == 0) {
            // A buffer full of bytes that hold no frame: they are garbage.
            PushGarbage(std::span(receiveBuffer).first(static_cast<std::size_t>(receiveFill)));
            receiveFill = 0;
            continue;
        }
        const std::size_t n = std::min(room, bytes.size());
        std::memcpy(receiveBuffer.data() + receiveFill, bytes.data(), n);
        receiveFill += static_cast<int>(n);
        bytes = bytes.subspan(n);
        ScanReceiveBuffer();
    }
}

// Dispatches each complete frame and keeps an unfinished rest at the start of the buffer for the
// next bytes. The buffer and receiveFill stay unchanged until the loop ends, so nothing called
// from DispatchFrame may feed bytes in here.
void SessionBase::ScanReceiveBuffer()
{
    std::size_t used = 0;
    for (;;) {
        const auto rest = std::span(receiveBuffer).subspan(used, static_cast<std::size_t>(receiveFill) - used);
        FoundTelegram found;
        const bool ok = FindTelegram(rest, found);
        if (found.skipped > 0)
            PushGarbage(rest.first(found.skipped));
        // Skipped bytes are used up even when no frame follows. With 3 skipped and a frame of 8,
        // the next search starts 11 bytes further on.
        used += found.skipped;
        if (!ok)
            break;
        Telegram telegram;
        std::copy_n(found.start, found.length, telegram.bytes.begin());
        used += static_cast<std::size_t>(found.length);
        DispatchFrame(telegram);
    }
    // The remaining bytes may overlap their new place, which memmove allows and memcpy does not.
    std::memmove(receiveBuffer.data(), receiveBuffer.data() + used, static_cast<std::size_t>(receiveFill) - used);
    receiveFill -= static_cast<int>(used);
}

// Empties the buffer, so calling it while a frame is still arriving loses the start of that frame.
// Only one byte is given up before each new scan, because a complete frame may sit behind a false
// start.
void SessionBase::DropStalledBytes()
{
    while (receiveFill > 0) {
        PushGarbage(std::span(receiveBuffer).first(1));
        std::memmove(receiveBuffer.data(), receiveBuffer.data() + 1, static_cast<std::size_t>(receiveFill) - 1);
        // Has to come before the scan, which takes receiveFill as the end of the valid bytes.
        --receiveFill;
        ScanReceiveBuffer();
    }
}

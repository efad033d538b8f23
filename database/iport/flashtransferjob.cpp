// flashtransferjob.cpp — the transfer step: stream composition, records, answer collection, repair and CRC check.
#include "database/iport/flashtransferjob.h"

#include <algorithm>

#include "protocol/crc.h"

namespace {

// Moves memory ranges to or from a device in numbered records. AddPart lists the ranges; NextStep
// composes them into one stream with CRC bytes and hands out its records, and Advance files the
// answers of a read in the same buffer, behind the stream. Once the records that carry CRC bytes
// are in, other lost ones are read again through a nested repair job, and the CRCs are checked
// before the job is Done. The state field decides what NextStep and Advance do, and Nudge and
// RestartFrom get a waiting transfer moving again.
constexpr std::uint8_t kStreamFill = 0xDE;
constexpr std::uint8_t kAnswerFill = 0xBE;

constexpr int RecordsFor(int bytes)
{
    return (bytes + FlashTransferJob::kPayload - 1) / FlashTransferJob::kPayload;
}

constexpr int PieceCount(int length)
{
    // A length that is an exact multiple of kPieceSize gets one more piece, of length 0.
    // CountBlocks and ComposeStream both go by this count, so the block count in the stream header
    // matches the table.
    return length / FlashTransferJob::kPieceSize + 1;
}

// Stream bytes before the CRCs: header, block table and the data of a write.
constexpr int StreamContent(int blocks, int total, bool write, int addressWidth)
{
    return 4 + blocks * (addressWidth + 1) + (write ? total : 0);
}

constexpr int BufferNeed(int blocks, int total, bool write, int addressWidth)
{
    const int content = StreamContent(blocks, total, write, addressWidth);
    const int stream = RecordsFor(content + CrcByteCount(content)) * FlashTransferJob::kRecordSize;
    // A read needs room for its answers behind the stream, since both share one buffer; a write
    // reserves none.
    const int answers = write ? 0 : RecordsFor(total + CrcByteCount(total)) * FlashTransferJob::kRecordSize;
    return stream + answers;
}

// Payload index of answer data byte d: a CRC byte follows every 129 data bytes.
constexpr int PayloadIndex(int dataPosition)
{
    // Data byte 128 stays at 128, but 129 moves to 130 because payload byte 129 holds a CRC.
    return dataPosition + dataPosition / FlashTransferJob::kCrcSpan;
}

// Receive-map offset (relative to its start) of payload index p: byte 0 of each record is its number.
constexpr int PayloadOffset(int payloadIndex)
{
    return payloadIndex / FlashTransferJob::kPayload * FlashTransferJob::kRecordSize + 1 +
           payloadIndex % FlashTransferJob::kPayload;
}

}  // namespace

void FlashTransferJob::Init(std::uint8_t deviceType)
{
    parts = {};
    recordCounter = 0;
    streamLength = 0;
    lastAnswer = 0;
    state = Compose;
    isRepair = 0;
    firstMissing = 0;
    buffer.fill(kStreamFill);
    // Means that there is no answer area yet; Advance and CopyReceived refuse until ComposeStream
    // sets it.
    receiveOffset_ = -1;
    highest_ = 0;
    askedFor_ = 0;
    resends_ = 0;
    repairJob_.reset();
    addressWidth = deviceType == 6 || deviceType == 104 ? 1 : deviceType == 78 ? 3 : 2;
}

void FlashTransferJob::Reset(std::uint8_t deviceType, int segmentId, int moduleId)
{
    // Init would overwrite the address width and the last answer number, so both are carried
    // across it. The width in force stays, whatever deviceType would give.
    const std::uint8_t width = addressWidth;
    const std::int32_t last = lastAnswer;
    Init(deviceType);
    addressWidth = width;
    lastAnswer = last;
    segment = segmentId;
    module = moduleId;
    ++progress_;
}

void FlashTransferJob::AddPart(std::uint32_t address, std::uint16_t length, const std::uint8_t* data)
{
    // Length 0 marks a free entry and ends the walks over the list, so an empty part is not
    // stored. A full list drops the part silently. For a write, data has to stay valid until the
    // stream is composed.
    const auto free = std::ranges::find(parts, std::uint16_t{0}, &Part::length);
    if (free == parts.end() || length == 0)
        return;
    *free = Part{address, length, data};
    recordCounter = 0;
    firstMissing = 0xFF;
    streamLength = 0;
    state = Compose;
}

int FlashTransferJob::CountBlocks() const
{
    if (state == Failed)
        return 0;
    int blocks = 0;
    for (const Part& part : parts) {
        if (part.length == 0)
            break;
        blocks += PieceCount(part.length);
    }
    return blocks;
}

int FlashTransferJob::TotalLength() const
{
    int total = 0;
    for (const Part& part : parts) {
        if (part.length == 0)
            break;
        total += part.length;
    }
    return total;
}

int FlashTransferJob::CountTelegrams() const
{
    if (IsWrite())
        return 0;
    const int n = TotalLength();
    return RecordsFor(n + CrcByteCount(n));
}

int FlashTransferJob::BufferNeedWith(int length, bool write) const
{
    // Tells before AddPart whether another part would still fit; length 0 gives the need of the
    // parts already listed.
    const int blocks = CountBlocks() + (length > 0 ? PieceCount(length) : 0);
    return BufferNeed(blocks, TotalLength() + length, write, addressWidth);
}

int FlashTransferJob::ComposeStream()
{
    const bool write = IsWrite();
    const int blocks = CountBlocks();
    const int total = TotalLength();
    const int need = BufferNeed(blocks, total, write, addressWidth);
    // Checked before anything is written: raw has kBufferSize bytes, and this test keeps the
    // writes below inside it.
    if (need > kBufferSize) {
        state = Failed;
        return 0;
    }
    const int content = StreamContent(blocks, total, write, addressWidth);
    const int streamRoom = RecordsFor(content + CrcByteCount(content)) * kRecordSize;
    std::array<std::uint8_t, kBufferSize> raw{};
    int at = 0;
    raw[at++] = addressWidth;
    raw[at++] = static_cast<std::uint8_t>(blocks);
    const int dataLength = write ? total : 0;
    raw[at++] = static_cast<std::uint8_t>(dataLength);
    raw[at++] = static_cast<std::uint8_t>(dataLength >> 8);
    for (const Part& part : parts) {
        if (part.length == 0)
            break;
        int left = part.length;
        for (int piece = 0; piece < PieceCount(part.length); ++piece) {
            const std::uint32_t address = part.address + static_cast<std::uint32_t>(piece * kPieceSize);
            // The low byte goes first: 0x1234 with width 2 becomes 34 12.
            for (int b = 0; b < addressWidth; ++b)
                raw[at++] = static_cast<std::uint8_t>(address >> (8 * b));
            const int length = std::min(left, kPieceSize);
            raw[at++] = static_cast<std::uint8_t>(length);
            left -= length;
        }
    }
    if (write) {
        for (const Part& part : parts) {
            if (part.length == 0)
                break;
            std::copy_n(part.data, part.length, raw.begin() + at);
            at += part.length;
        }
    }
    std::fill_n(buffer.begin(), streamRoom, std::uint8_t{0});
    int out = 0;
    // Each run of up to 129 bytes is followed by its CRC, so 130 content bytes become 129 + 1 + 1
    // + 1 = 132.
    for (int start = 0; start < content; start += kCrcSpan) {
        const int chunk = std::min(kCrcSpan, content - start);
        const std::span<const std::uint8_t> bytes(raw.data() + start, static_cast<std::size_t>(chunk));
        std::ranges::copy(bytes, buffer.begin() + out);
        out += chunk;
        buffer[static_cast<std::size_t>(out++)] = ComputeCrc8(bytes);
    }
    streamLength = out;
    // Answers start behind the whole stream records, so the stream survives and can be sent again
    // without composing it.
    receiveOffset_ = streamRoom;
    recordCounter = 0;
    state = Sending;
    return 1;
}

int FlashTransferJob::NextStep(TransferRecord& out)
{
    // Loops through the states that send nothing, so one call gets from a full set of answers to
    // the next record to send or to the end. A result of 0 means nothing to send, for now or at
    // all.
    for (;;) {
        if (state == Done || CountBlocks() == 0)
            return 0;
        switch (state) {
        case Compose:
            if (!ComposeStream())
                return 0;
            break;
        case Sending: {
            out.fill(0);
            out[0] = static_cast<std::uint8_t>(kFirstRecord + recordCounter);
            const int from = recordCounter * kPayload;
            const int left = streamLength - from;
            std::copy_n(buffer.begin() + from, std::clamp(left, 0, kPayload), out.begin() + 1);
            const bool last = left <= kPayload;
            if (last) {
                state = Waiting;
                // Wipes record numbers left from an earlier round, which Holds would otherwise
                // take for received ones. A write expects no answers and fills nothing here.
                std::fill_n(buffer.begin() + receiveOffset_, CountTelegrams() * kRecordSize, kAnswerFill);
                highest_ = 0;
                askedFor_ = 0;
            }
            ++recordCounter;
            // The low bits carry the number of expected answer records plus 4; bit 15 marks the
            // last record of the stream.
            return (CountTelegrams() + 4) | (last ? 0x8000 : 0);
        }
        case Waiting:
            out.fill(0);
            return 0;
        case Missing:
            // Going back to Waiting first lets the request go out once; askedFor_ then keeps
            // Collect from asking for the same record again.
            state = Waiting;
            out.fill(0);
            if (firstMissing == 0)
                return 0;
            out[1] = 0x02;
            out[2] = firstMissing;
            return 1;
        case AllIn: {
            const bool repair = FindMissing();
            // FindMissing may have called ResendAll, which sets Sending or Failed; that state must
            // not be overwritten.
            if (state == AllIn)
                state = repair ? Repairing : Check;
            break;
        }
        case Check:
            if (!CheckCrcs()) {
                ResendAll();
                break;
            }
            state = Done;
            return 0;
        case Repairing: {
            int result = 0;
            // The repair job runs through its own states, and its records go out as if they were
            // this job's. Once it is Done, its data is merged and checked within the same call;
            // its failure fails this job too.
            if (repairJob_->state != Done && repairJob_->state != Failed)
                result = repairJob_->NextStep(out);
            if (repairJob_->state == Failed) {
                repairJob_.reset();
                state = Failed;
                return 0;
            }
            if (repairJob_->state != Done)
                return result;
            TakeRepair();
            repairJob_.reset();
            state = Check;
            break;
        }
        case Done:
        case Failed:
            return 0;
        }
    }
}

std::uint32_t FlashTransferJob::AddressAt(int dataPosition) const
{
    for (const Part& part : parts) {
        if (part.length == 0)
            break;
        // With parts of 10 bytes at 100 and 5 bytes at 200, position 12 passes the first part and
        // gives 202. DataPosition turns 202 back into 12.
        if (dataPosition < part.length)
            return part.address + static_cast<std::uint32_t>(dataPosition);
        dataPosition -= part.length;
    }
    return 0;
}

int FlashTransferJob::DataPosition(std::uint32_t address) const
{
    int position = 0;
    for (const Part& part : parts) {
        if (part.length == 0)
            break;
        if (address >= part.address && address < part.address + part.length)
            return position + static_cast<int>(address - part.address);
        position += part.length;
    }
    return -1;
}

int FlashTransferJob::MapOffset(int dataPosition) const
{
    return receiveOffset_ + PayloadOffset(PayloadIndex(dataPosition));
}

// Collects the memory ranges of the missing answer records into a repair job. Returns true when
// a repair job is to run; a repair too large for one step drops it and sends the whole request again.
bool FlashTransferJob::FindMissing()
{
    const int records = CountTelegrams();
    const int total = TotalLength();
    bool open = false;
    for (int k = 0; k < records; ++k) {
        if (Holds(kFirstRecord + k)) {
            open = false;
            continue;
        }
        for (int j = 0; j < kPayload; ++j) {
            const int payload = k * kPayload + j;
            // Payload bytes 129, 259 and so on are CRCs. They have no memory address, so a repair
            // cannot fetch them.
            if (payload % (kCrcSpan + 1) == kCrcSpan)
                continue;
            // Undoes PayloadIndex: payload 130 is data byte 129.
            const int d = payload - payload / (kCrcSpan + 1);
            if (d >= total)
                break;
            const std::uint32_t address = AddressAt(d);
            if (!repairJob_) {
                repairJob_ = std::make_unique<FlashTransferJob>();
                repairJob_->isRepair = 1;
                repairJob_->addressWidth = addressWidth;
                repairJob_->segment = segment;
                repairJob_->module = module;
                repairJob_->lastAnswer = lastAnswer;
            }
            auto last = std::ranges::find(repairJob_->parts, std::uint16_t{0}, &Part::length);
            // Neighbouring bytes lengthen the current part, so a lost record does not cost one
            // part per byte.
            if (open && last != repairJob_->parts.begin()) {
                Part& part = *std::prev(last);
                if (part.address + part.length == address) {
                    ++part.length;
                    continue;
                }
            }
            repairJob_->AddPart(address, 1, nullptr);
            open = true;
        }
        if (!repairJob_)
            continue;   // a record of CRC bytes only: nothing to read again
        const auto last = std::ranges::find(repairJob_->parts, std::uint16_t{0}, &Part::length);
        // A part past this length is closed, and the next lost record starts a new one.
        if (open && last != repairJob_->parts.begin() && std::prev(last)->length > kRepairPartClose)
            open = false;
        if (repairJob_->CountBlocks() > kMaxBlocks ||
            BufferNeed(repairJob_->CountBlocks(), repairJob_->TotalLength(), false, addressWidth) > kBufferSize) {
            repairJob_.reset();
            ResendAll();
            return false;
        }
    }
    return repairJob_ != nullptr;
}

void FlashTransferJob::TakeRepair()
{
    const FlashTransferJob& repair = *repairJob_;
    const int total = repair.TotalLength();
    // Goes by address, since a byte has different positions in the two jobs. CRC bytes are not
    // taken over; the check afterwards uses the ones this job received itself.
    for (int d = 0; d < total; ++d) {
        const int target = DataPosition(repair.AddressAt(d));
        if (target >= 0)
            buffer[static_cast<std::size_t>(MapOffset(target))] = repair.buffer[static_cast<std::size_t>(repair.MapOffset(d))];
    }
}

bool FlashTransferJob::CheckCrcs()
{
    const int total = TotalLength();
    std::array<std::uint8_t, kCrcSpan> chunk{};
    for (int start = 0; start < total; start += kCrcSpan) {
        const int length = std::min(kCrcSpan, total - start);
        for (int i = 0; i < length; ++i)
            chunk[static_cast<std::size_t>(i)] = buffer[static_cast<std::size_t>(MapOffset(start + i))];
        // The CRC sits right behind the chunk's last data byte. With 130 bytes in all, the second
        // chunk is data byte 129 at payload 130, and its CRC is at 131.
        const int crcPayload = PayloadIndex(start + length - 1) + 1;
        const std::uint8_t received = buffer[static_cast<std::size_t>(receiveOffset_ + PayloadOffset(crcPayload))];
        if (ComputeCrc8(std::span(chunk.data(), static_cast<std::size_t>(length))) != received)
            return false;
    }
    return true;
}

bool FlashTransferJob::Holds(int recordNumber) const
{
    // A place counts as filled when its first byte is its own record number. The answer area must
    // exist and the number must lie in it.
    return buffer[static_cast<std::size_t>(receiveOffset_ + (recordNumber - kFirstRecord) * kRecordSize)] == recordNumber;
}

int FlashTransferJob::FirstMissingCrcRecord(int upTo) const
{
    // Looks at every tenth record and at the last one, and returns 0 when none of them is missing.
    // The last is considered once upTo reaches it.
    for (int k = kFirstRecord + 9; k <= upTo; k += 10) {
        if (!Holds(k))
            return k;
    }
    const int last = LastRecord();
    return upTo >= last && !Holds(last) ? last : 0;
}

bool FlashTransferJob::Advance(const TransferRecord& answer)
{
    if (state == Repairing && repairJob_) {
        const std::uint32_t before = repairJob_->progress_;
        const bool changed = repairJob_->Advance(answer);
        // Passes the repair's progress on, so that this job's counter moves as well.
        progress_ += repairJob_->progress_ - before;
        return changed;
    }
    // Answers of a burst keep coming while a repeat request waits to be sent.
    if (state != Waiting && state != Missing)
        return false;
    const int n = answer[0];
    // Numbers below the first answer record are no answer records; they must not index the map.
    if (n < kFirstRecord || receiveOffset_ < 0)
        return false;
    // A repair starts as soon as its parent's last record is in, while records of the parent's
    // burst may still be on their way; one of those is no reason to give the transfer up.
    if (n > LastRecord() && isRepair)
        return false;
    if (n > LastRecord()) {
        state = Failed;
        return true;
    }
    // Judged by the record's own place, not by the number before it: a repair job starts with
    // its parent's last number, which may well be the number of its own last record.
    const auto place = buffer.begin() + receiveOffset_ + (n - kFirstRecord) * kRecordSize;
    if (Holds(n)) {
        if (std::equal(answer.begin(), answer.end(), place))
            return false;   // the same record again
        // Two different records under one number (a late answer to an earlier request): neither
        // can be trusted, so the record is read again.
        *place = kAnswerFill;
        // Otherwise Collect would take the request for this record as still out and not ask again.
        if (askedFor_ == n)
            askedFor_ = 0;
        return Collect();
    }
    lastAnswer = n > kFirstRecord ? n : 0;
    std::ranges::copy(answer, place);
    highest_ = std::max(highest_, n);
    ++progress_;
    return Collect();
}

bool FlashTransferJob::Collect()
{
    const int last = LastRecord();
    // Limited to the highest number seen, because later records may still be on their way.
    const int missing = FirstMissingCrcRecord(std::min(highest_, last));
    if (missing != 0) {
        if (missing == askedFor_)
            return false;   // its repeat request is out already; the rest of the burst asks nothing more
        askedFor_ = missing;
        firstMissing = static_cast<std::uint8_t>(missing);
        state = Missing;
        return true;
    }
    if (state == Missing)
        state = Waiting;   // what was to be asked for came by itself
    TransferLink().DropPendingRepeatRequests(segment, module);
    // Gaps among the other records do not hold this up; FindMissing deals with them after AllIn.
    if (!Holds(last))
        return false;
    state = AllIn;
    return true;
}

bool FlashTransferJob::Nudge()
{
    FlashTransferJob* job = this;
    while (job->state == Repairing && job->repairJob_)
        job = job->repairJob_.get();
    return job->NudgeSelf();
}

bool FlashTransferJob::NudgeSelf()
{
    if (state != Waiting && state != Missing)
        return false;
    if (IsWrite() || highest_ == 0) {
        ResendAll();
        return true;
    }
    // The records that carry CRC bytes can only be asked for; the others are repaired.
    const int missing = FirstMissingCrcRecord(LastRecord());
    // The search ran up to the last record instead of the highest seen, and askedFor_ is not
    // consulted, so a lost repeat request is sent again.
    if (missing != 0) {
        askedFor_ = missing;
        firstMissing = static_cast<std::uint8_t>(missing);
        state = Missing;
    } else {
        state = AllIn;
    }
    return true;
}

void FlashTransferJob::ResendAll()
{
    // Failed CRC checks, oversized repairs and nudges share this one budget, which Init sets back
    // to 0.
    if (++resends_ > kMaxResends) {
        state = Failed;
        return;
    }
    recordCounter = 0;
    state = Sending;
}

FlashTransferJob::State FlashTransferJob::ActiveState() const
{
    const FlashTransferJob* job = this;
    while (job->state == Repairing && job->repairJob_)
        job = job->repairJob_.get();
    return job->state;
}

void FlashTransferJob::RestartFrom(int recordNumber)
{
    FlashTransferJob* job = this;
    while (job->state == Repairing && job->repairJob_)
        job = job->repairJob_.get();
    if (job->state != Waiting)
        return;
    // A number of kFirstRecord + 2 sets the counter to 2, and sending goes on from there to the
    // end. A number outside the stream fails the job.
    const int records = RecordsFor(job->streamLength);
    if (recordNumber >= kFirstRecord && recordNumber - kFirstRecord < records) {
        job->recordCounter = recordNumber - kFirstRecord;
        job->state = Sending;
    } else {
        job->recordCounter = 0;
        job->state = Failed;
    }
}

int FlashTransferJob::PartLengthAt(std::uint32_t address) const
{
    // Matches the start of a part, not an address inside it; 0 means there is none.
    const auto it = std::ranges::find_if(parts, [address](const Part& p) { return p.length != 0 && p.address == address; });
    return it != parts.end() ? it->length : 0;
}

bool FlashTransferJob::CopyReceived(std::uint32_t address, std::span<std::uint8_t> out) const
{
    if (receiveOffset_ < 0)
        return false;
    // Each byte is located on its own, so a range may run across several parts. When an address
    // lies in none of them, the bytes before it have already been written to out.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int d = DataPosition(address + static_cast<std::uint32_t>(i));
        if (d < 0)
            return false;
        out[i] = buffer[static_cast<std::size_t>(MapOffset(d))];
    }
    return true;
}

// flashtransferjob.h — one step of an I-Port image transfer: the request stream, its records and the answers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "database/iport/iporttransferlink.h"

// The job lists byte ranges of the device's memory (parts), composes the request stream into a
// fixed buffer (block table, data of a write, a CRC-8 after every 129 bytes), cuts it into
// numbered records, and for a read collects the numbered answer records behind the stream in the
// same buffer, asks again for missing ones or repairs them with a nested job, and checks the CRCs.
// The records that carry CRC bytes (every tenth and the last) are asked for again by number; the
// others are repaired once those are in. A read is complete when every record it expects is in,
// whatever the order they came in.
class FlashTransferJob {
public:
    enum State : std::int32_t { Compose, Sending, Waiting, Missing, AllIn, Check, Repairing, Done, Failed };

    static constexpr int kBufferSize = 980;
    static constexpr int kMaxParts = 7;
    static constexpr int kMaxBlocks = 6;         // pieces of one step
    static constexpr int kPieceSize = 246;       // a part travels in pieces of at most this many bytes
    static constexpr int kCrcSpan = 129;
    static constexpr int kPayload = 13;          // stream or answer bytes per record
    static constexpr int kRecordSize = 14;
    static constexpr int kFirstRecord = 5;       // number of the first stream and answer record
    static constexpr int kRepairPartClose = 233; // a repair part longer than this takes no more records
    static constexpr int kMaxResends = 3;        // whole-request resends of one step before it fails

    struct Part {
        std::uint32_t address = 0;
        std::uint16_t length = 0;
        const std::uint8_t* data = nullptr;  // a write's bytes; read only while the stream is composed
    };

    FlashTransferJob() { Init(0); }
    FlashTransferJob(const FlashTransferJob&) = delete;
    FlashTransferJob& operator=(const FlashTransferJob&) = delete;

    void Init(std::uint8_t deviceType);
    // Drops a repair job and starts afresh for the module at segment/module, keeping the address
    // width and the last answer taken.
    void Reset(std::uint8_t deviceType, int segmentId, int moduleId);
    void AddPart(std::uint32_t address, std::uint16_t length, const std::uint8_t* data);
    // The next record to send into `out`: 0 when there is none, 1 for a repeat request, else the
    // number of the last answer record, with 0x8000 on the last stream record.
    int NextStep(TransferRecord& out);
    // Takes one numbered answer record; true when it changed the job's course. The same record
    // again is ignored, whatever number came before it; a different one under a number already
    // held makes that record one to read again.
    bool Advance(const TransferRecord& answer);
    // Sends the stream again from record number `recordNumber` (of the innermost running repair).
    void RestartFrom(int recordNumber);
    // An answer time-out passed without progress. The innermost waiting job asks again for the
    // first missing record that carries a CRC byte, repairs the rest, or (a write, or a read
    // that got nothing) sends its request again; too many resends fail it. True when the course
    // changed.
    bool Nudge();
    // The state of the innermost running job (a repair's while one runs).
    State ActiveState() const;
    // Grows with every answer record taken and every new step; never goes back.
    std::uint32_t Progress() const { return progress_; }

    int CountBlocks() const;
    int TotalLength() const;
    int CountTelegrams() const;
    // Buffer bytes the job needs for its stream and answers once a part of `length` bytes is added.
    int BufferNeedWith(int length, bool write) const;
    // Copies the received bytes of the memory range starting at `address` into `out`; false when
    // the range is not one of the job's.
    bool CopyReceived(std::uint32_t address, std::span<std::uint8_t> out) const;
    // The length of the part that starts at `address`, 0 when none does.
    int PartLengthAt(std::uint32_t address) const;
    const FlashTransferJob* Repair() const { return repairJob_.get(); }

    std::uint8_t isRepair = 0;
    std::uint8_t addressWidth = 2;
    std::int32_t segment = 0;
    std::int32_t module = 0;
    State state = Compose;
    std::array<Part, kMaxParts> parts{};
    std::int32_t recordCounter = 0;
    std::int32_t streamLength = 0;
    std::int32_t lastAnswer = 0;
    std::uint8_t firstMissing = 0;
    std::array<std::uint8_t, kBufferSize> buffer{};

private:
    bool IsWrite() const { return parts[0].length != 0 && parts[0].data != nullptr; }
    int LastRecord() const { return CountTelegrams() + kFirstRecord - 1; }
    bool Holds(int recordNumber) const;
    // The first record up to `upTo` that carries a CRC byte and is not held; 0 when none.
    int FirstMissingCrcRecord(int upTo) const;
    // Decides the course after a record was stored; true when it changed.
    bool Collect();
    bool NudgeSelf();
    // Sends the whole request again, or fails the job when it was sent too often.
    void ResendAll();
    int ComposeStream();
    bool FindMissing();
    void TakeRepair();
    // The receive-map offset of data byte `dataPosition` of the answer stream.
    int MapOffset(int dataPosition) const;
    // The data position of memory `address`, or -1 when no part holds it.
    int DataPosition(std::uint32_t address) const;
    std::uint32_t AddressAt(int dataPosition) const;
    bool CheckCrcs();

    int receiveOffset_ = -1;  // start of the answer records in `buffer`, -1 before a stream exists
    int highest_ = 0;         // the highest record number held
    int askedFor_ = 0;        // the record a repeat request is out for, so a burst asks once
    int resends_ = 0;
    std::uint32_t progress_ = 0;
    std::unique_ptr<FlashTransferJob> repairJob_;
};

// The number of CRC-8 bytes a stream of `bytes` bytes carries: one per 129 and one for the rest.
constexpr int CrcByteCount(int bytes)
{
    return bytes > 0 ? (bytes - 1) / FlashTransferJob::kCrcSpan + 1 : 0;
}

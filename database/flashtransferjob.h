// flashtransferjob.h — one step of an I-Port image transfer: the request stream, its records and the answers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "database/iporttransferlink.h"

// The job lists byte ranges of the device's memory (parts), composes the request stream into a
// fixed buffer (block table, data of a write, a CRC-8 after every 129 bytes), cuts it into
// numbered records, and for a read collects the numbered answer records behind the stream in the
// same buffer, asks again for missing ones or repairs them with a nested job, and checks the CRCs.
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
    // Takes one numbered answer record; true when it changed the job's course.
    bool Advance(const TransferRecord& answer);
    // Sends the stream again from record number `recordNumber` (of the innermost running repair).
    void RestartFrom(int recordNumber);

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
    std::unique_ptr<FlashTransferJob> repairJob_;
};

// The number of CRC-8 bytes a stream of `bytes` bytes carries: one per 129 and one for the rest.
constexpr int CrcByteCount(int bytes)
{
    return bytes > 0 ? (bytes - 1) / FlashTransferJob::kCrcSpan + 1 : 0;
}

// iportflashdevicedata.h — an I-Port device with memory: image blocks, transfer marks and its transfer job.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "database/iport/flashtransferjob.h"
#include "database/iport/iportdevicedata.h"

struct TransferSlot;

namespace BlockFlag {
inline constexpr std::uint16_t kReceived = 0x1;
inline constexpr std::uint16_t kEmpty = 0x2;
inline constexpr std::uint16_t kFromFile = 0x10;
inline constexpr std::uint16_t kInitial = 0x20;
inline constexpr std::uint16_t kScratch = 0x40;
inline constexpr std::uint16_t kToRead = 0x100;
inline constexpr std::uint16_t kReading = 0x200;
inline constexpr std::uint16_t kToWrite = 0x400;
inline constexpr std::uint16_t kWriting = 0x800;
inline constexpr std::uint16_t kWritten = 0x1000;
inline constexpr std::uint16_t kMarkCleared = 0x2000;
inline constexpr std::uint16_t kError = 0x4000;
inline constexpr std::uint16_t kAborted = 0x8000;
inline constexpr std::uint16_t kUsable = kReceived | kFromFile | kInitial | kScratch;  // holds data
}  // namespace BlockFlag

struct ImageBlock {
    std::uint32_t address = 0;
    std::uint16_t length = 0;
    std::uint16_t flags = 0;
    std::vector<std::uint8_t> data;   // `length` bytes

    bool Usable() const { return (flags & BlockFlag::kUsable) != 0; }
};

// Transfer slot states the device's transfer steps use.
namespace SlotState {
inline constexpr std::uint8_t kWaiting = 0;
inline constexpr std::uint8_t kOpenSent = 1;
inline constexpr std::uint8_t kStartRead = 2;
inline constexpr std::uint8_t kStartWrite = 3;
inline constexpr std::uint8_t kOpenSubKind = 4;
inline constexpr std::uint8_t kWriteBlocks = 5;
inline constexpr std::uint8_t kReadFirst = 6;
inline constexpr std::uint8_t kAnswersIn = 9;
inline constexpr std::uint8_t kIdle = 10;
inline constexpr std::uint8_t kAskMissing = 11;
inline constexpr std::uint8_t kCloseRefused = 12;
inline constexpr std::uint8_t kCloseBlocks = 13;
inline constexpr std::uint8_t kClose = 14;
inline constexpr std::uint8_t kFinished = 15;
}  // namespace SlotState

class IPortFlashDeviceData : public IPortDeviceData {
public:
    // A plain flash device asks for one block of its whole data length; classes that lay out
    // their own blocks pass 0 and add them.
    IPortFlashDeviceData(std::uint8_t type, int blocks);

    void ResetStates(std::uint8_t mask) override;
    int GetFragmentCount() const override { return fragmentCount; }
    int GetBlockCount() const override { return static_cast<int>(blocks.size()); }
    int GetReadState() override;
    int GetWriteState() override;
    void MarkForRead() override;
    void MarkForWrite() override;
    void AcceptProjectImage() override;
    void KeepProjectImage() override;
    void MarkPresent() override;
    void AbortTransfer() override;
    bool GetSettings(bool defaults, IPortSettingsRecord& out) override;
    bool SetSettings(const IPortSettingsRecord& record) override;
    bool GetChannel(bool defaults, int index, IPortChannelRecord& out) override;
    bool SetChannel(int index, const IPortChannelRecord& record) override;
    bool GetExtSettings(bool defaults, IPortExtSettingsRecord& out) override;
    bool SetExtSettings(const IPortExtSettingsRecord& record) override;
    int DescribeUsage(int keyTable, int key, std::string_view name, std::vector<std::string>* lines) override;
    int SaveToProject(ProjectFileWriter& out) const override;
    int LoadFromProject(ProjectFileReader& in, int length, std::uint8_t version, std::uint8_t subVersion) override;

    // The length a transfer moves for the block (0 marks it Empty); 0 for a missing block.
    virtual int GetBlockLength(int index);
    // The image address of channel entry `index`, -1 when the device has none there.
    virtual int GetChannelBlock(int index, bool isInput) const;
    // The write start.
    virtual void BindTransferSlot(TransferSlot* slot);
    // Composes the next step of the bound transfer by the slot's state; true when something was done.
    virtual bool ComposeTransfer(TransferRecord* out);
    // The device's answer to the open record.
    virtual void TakeFirstBlockAnswer(const TransferRecord& answer);
    virtual void HandleTransferAnswer(const TransferRecord& record);
    virtual void MarkTransferredBlocks();
    // Called on the bus side's idle tick. A bound transfer that made no progress for an answer
    // time-out is nudged: the open is sent again, a missing record asked for again, holes
    // repaired or the step sent again. After kSilentTimeouts such time-outs in a row it ends as
    // failed (blocks aborted, close sent, reported once). True when it ended so: the caller
    // then releases the slot.
    bool WatchTransfer(std::chrono::steady_clock::time_point now);
    static constexpr std::chrono::milliseconds kTransferAnswerTimeout{2000};
    static constexpr int kSilentTimeouts = 4;

    // The read start.
    void StartTransfer(TransferSlot* slot);
    // Sends every record the job has ready; true when it sent any.
    bool SendTransferSteps();
    // The byte at image `address` and the index of its block; null and -1 when no block holds it.
    std::uint8_t* LocateAddress(std::uint32_t address, int& blockIndex);
    // `count` bytes from image `address` when one block holds them all and it holds usable data.
    std::uint8_t* ImageBytes(std::uint32_t address, std::size_t count, int* blockIndex = nullptr);
    void MarkBlockChanged(int blockIndex);
    void ClearTransferMarks();
    std::uint32_t GetKeyMask();

    TransferSlot* transferSlot = nullptr;   // not owned; set while a transfer is bound
    std::uint32_t receivedFragments = 0;
    std::uint32_t sentFragments = 0;
    std::uint8_t version = 0;
    std::uint8_t subVersion = 0;
    std::vector<ImageBlock> blocks;
    FlashTransferJob job;

protected:
    void AddBlock(std::uint32_t address, std::uint16_t length, std::uint16_t flags = BlockFlag::kInitial);
    // Recomputes the data length from the blocks, so the project file entry stays consistent.
    void SumDataLength();
    // A new device holds defaults and has nothing to write.
    void ClearInitialMarks();
    bool ComposeTransferStep(TransferRecord* out);
    void FinishTransfer(bool sendClose);
    int SendRecord(const TransferRecord& record, int kind, int key = 0xFF);
    void NotifyViewAfterTransfer();
    bool UsableAt(std::uint32_t address);
    // The bound slot's state for the device's answer to the open record.
    std::uint8_t& OpenAnswerSlotState();
    // The open answer's steps every device shares: the firmware version a read's open brings,
    // and the state after the open of a write or in a state the open answer does not expect.
    void TakeAnswerVersion(const TransferRecord& answer);
    static void TakeOtherOpenAnswer(std::uint8_t& slotState);
    // Reads the status bytes of a plain device's open answer into block 0.
    void TakeStatusBytes(const TransferRecord& answer);

private:
    int SettingsModeShift() const;
    bool AdmitBlock(int index, int length, bool write);
    void ComposeWriteStep();
    void ComposeFirstReadStep();
    void ComposeNextReadStep();
    void AdmitReadBlocks();
    bool EndWhenFailed();
    // The slot state that lets the job's current state go on.
    void FollowJob();
    std::uint64_t TransferMark() const;
    void NudgeTransfer();
    void GiveUpTransfer();

    struct TransferWatch {
        bool armed = false;
        std::uint64_t mark = 0;
        std::chrono::steady_clock::time_point since{};
        int silent = 0;
    };
    TransferWatch watch_;
};

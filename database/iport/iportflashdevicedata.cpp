// iportflashdevicedata.cpp — a flash device's image blocks, read and write states, marks and file entry.
#include "database/iport/iportflashdevicedata.h"

#include <algorithm>
#include <numeric>

#include "database/codecs/projectfilestream.h"

// Keeps a flash device's memory as image blocks, each with its bytes and flags, and works out
// transfer progress from those flags. MarkForRead() and MarkForWrite() set the requests;
// GetReadState() and GetWriteState() then walk the blocks, answer -1 for failed, 0 for pending and
// 1 for complete, and latch the result in the device state so that later calls return early. Edits
// obtain bytes through ImageBytes() and must end with MarkBlockChanged(). Saving and loading run
// through the blocks in the order they were added, so that order is part of the stored layout.
IPortFlashDeviceData::IPortFlashDeviceData(std::uint8_t type, int blockCount) : IPortDeviceData(type)
{
    job.Init(type);
    if (dataLength > 0 && blockCount == 1)
        AddBlock(0, static_cast<std::uint16_t>(dataLength));
}

// The bytes start as zero, and the default flag kInitial makes the block usable before any read or
// load. Blocks should not overlap, because LocateAddress() returns the first one that holds an
// address.
void IPortFlashDeviceData::AddBlock(std::uint32_t address, std::uint16_t length, std::uint16_t flags)
{
    blocks.push_back(ImageBlock{address, length, flags, std::vector<std::uint8_t>(length, 0)});
}

void IPortFlashDeviceData::SumDataLength()
{
    const int sum = std::accumulate(blocks.begin(), blocks.end(), 0, [](int s, const ImageBlock& b) { return s + b.length; });
    // The total has to fit a signed 16-bit value, at most 32767.
    dataLength = static_cast<std::int16_t>(sum);
}

// A block that was usable only through kInitial stops being Usable() here; one that was received
// or loaded from a file stays so.
void IPortFlashDeviceData::ClearInitialMarks()
{
    for (ImageBlock& block : blocks)
        block.flags &= ~(BlockFlag::kToWrite | BlockFlag::kInitial);
    state &= ~(DeviceState::kEdited | DeviceState::kEditMark | DeviceState::kToWrite);
}

void IPortFlashDeviceData::ResetStates(std::uint8_t mask)
{
    IPortDeviceData::ResetStates(mask);
    for (ImageBlock& block : blocks) {
        block.flags &= static_cast<std::uint16_t>(~(BlockFlag::kWritten | BlockFlag::kWriting | BlockFlag::kReading |
                                                    BlockFlag::kReceived));
        // The shift moves the mask onto the data-source flags: bit 0 becomes kFromFile (0x10), bit
        // 1 kInitial (0x20) and bit 2 kScratch (0x40). Flags are only added, so a source flag
        // already set survives a mask of 0.
        block.flags |= static_cast<std::uint16_t>(mask << 4);
    }
}

int IPortFlashDeviceData::GetReadState()
{
    if (state & DeviceState::kFailed)
        return -1;
    // An unreachable device counts as finished, so nobody waits for it, but it gets neither
    // kReadComplete nor kDone here.
    if (state & (DeviceState::kReadComplete | DeviceState::kUnreachable))
        return 1;
    if (state & DeviceState::kReadRunning)
        return 0;
    // The first block that is neither received nor empty decides. With flags {0x1, 0x4000} the
    // error is reported as -1; with {0x100, 0x4000} the result stays 0 until the first block is
    // settled. Without blocks the read is complete at once.
    for (const ImageBlock& block : blocks) {
        if (block.flags & (BlockFlag::kReceived | BlockFlag::kEmpty))
            continue;
        if (block.flags & (BlockFlag::kError | BlockFlag::kAborted)) {
            state &= ~(DeviceState::kToRead | DeviceState::kReadRunning);
            state |= DeviceState::kReadComplete | DeviceState::kFailed;
            return -1;
        }
        return 0;
    }
    state &= ~(DeviceState::kRereadAfterError | DeviceState::kToRead);
    state |= DeviceState::kReadComplete;
    // A rejected device still returns 1 but without kDone, unlike GetWriteState(), which answers
    // -1 for it.
    if (!(state & (DeviceState::kFailed | DeviceState::kRejected)))
        state |= DeviceState::kDone;
    return 1;
}

int IPortFlashDeviceData::GetWriteState()
{
    if (state & (DeviceState::kFailed | DeviceState::kRejected))
        return -1;
    if (state & (DeviceState::kWriteComplete | DeviceState::kUnreachable))
        return 1;
    if (state & DeviceState::kWriteRunning)
        return 0;
    // Only blocks marked kToWrite matter, so a device with nothing marked completes at once.
    for (const ImageBlock& block : blocks) {
        if (!(block.flags & BlockFlag::kToWrite))
            continue;
        if (block.flags & BlockFlag::kError) {
            state &= ~DeviceState::kToWrite;
            state |= DeviceState::kWriteComplete | DeviceState::kFailed;
            return -1;
        }
        if (!(block.flags & (BlockFlag::kWritten | BlockFlag::kEmpty)))
            return 0;
    }
    state &= ~DeviceState::kToWrite;
    state |= DeviceState::kWriteComplete;
    if (!(state & (DeviceState::kFailed | DeviceState::kRejected)))
        state |= DeviceState::kDone;
    return 1;
}

void IPortFlashDeviceData::MarkForRead()
{
    if (state & DeviceState::kUnreachable)
        return;
    ClearTimeStamp();
    for (ImageBlock& block : blocks) {
        // Losing kReceived and kEmpty makes GetReadState() wait for the block again. Its old bytes
        // remain, and stay usable if another source flag is set.
        block.flags &= ~(BlockFlag::kReceived | BlockFlag::kEmpty | BlockFlag::kReading | BlockFlag::kMarkCleared | BlockFlag::kError);
        block.flags |= BlockFlag::kToRead;
    }
    state &= ~(DeviceState::kAnswerSeen | DeviceState::kReadComplete);
    state |= DeviceState::kToRead;
    if (!(state & DeviceState::kPresent))
        state |= DeviceState::kWaitingForDevice;
}

// Marks all blocks, whereas MarkBlockChanged() marks just the edited one.
void IPortFlashDeviceData::MarkForWrite()
{
    for (ImageBlock& block : blocks) {
        block.flags &= ~(BlockFlag::kWriting | BlockFlag::kWritten | BlockFlag::kMarkCleared | BlockFlag::kError);
        block.flags |= BlockFlag::kToWrite;
    }
    state &= ~(DeviceState::kAnswerSeen | DeviceState::kWriteComplete);
    state |= DeviceState::kToWrite;
    if (!(state & DeviceState::kPresent))
        state |= DeviceState::kWaitingForDevice;
}

void IPortFlashDeviceData::AcceptProjectImage()
{
    IPortDeviceData::AcceptProjectImage();
    for (ImageBlock& block : blocks) {
        // Only requested blocks turn into received ones, which lets GetReadState() count them
        // without a transfer.
        if (block.flags & BlockFlag::kToRead) {
            block.flags &= ~BlockFlag::kToRead;
            block.flags |= BlockFlag::kReceived;
        }
    }
}

// Withdraws the read request without calling the blocks received, and records that image and
// device differ.
void IPortFlashDeviceData::KeepProjectImage()
{
    for (ImageBlock& block : blocks)
        block.flags &= ~BlockFlag::kToRead;
    state &= ~DeviceState::kToRead;
    state |= DeviceState::kDiffersFromDevice;
}

void IPortFlashDeviceData::MarkPresent()
{
    state |= DeviceState::kPresent;
}

void IPortFlashDeviceData::AbortTransfer()
{
    IPortDeviceData::AbortTransfer();
    job.state = FlashTransferJob::Failed;
    for (ImageBlock& block : blocks) {
        // Only blocks in flight become aborted; GetReadState() reports such a block as failed.
        if (block.flags & (BlockFlag::kReading | BlockFlag::kWriting)) {
            block.flags &= ~(BlockFlag::kReading | BlockFlag::kWriting);
            block.flags |= BlockFlag::kAborted;
        }
    }
}

std::uint8_t* IPortFlashDeviceData::LocateAddress(std::uint32_t address, int& blockIndex)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ImageBlock& block = blocks[i];
        // The first test keeps the unsigned subtraction from wrapping, and comparing the offset
        // avoids overflow in address + length. For a block at 30 of length 4, address 33 gives
        // offset 3 and 34 is refused.
        if (address >= block.address && address - block.address < block.length) {
            blockIndex = static_cast<int>(i);
            return &block.data[address - block.address];
        }
    }
    blockIndex = -1;
    return nullptr;
}

std::uint8_t* IPortFlashDeviceData::ImageBytes(std::uint32_t address, std::size_t count, int* blockIndex)
{
    int index = -1;
    std::uint8_t* first = LocateAddress(address, index);
    // The range may not run into the next block: in a block of 41 bytes at 0, four bytes from 37
    // fit exactly and four from 38 do not. Usable flags are not tested here, so readers also ask
    // UsableAt().
    if (!first || address - blocks[static_cast<std::size_t>(index)].address + count > blocks[static_cast<std::size_t>(index)].length)
        return nullptr;
    if (blockIndex)
        *blockIndex = index;
    return first;
}

bool IPortFlashDeviceData::UsableAt(std::uint32_t address)
{
    int index = -1;
    return LocateAddress(address, index) && blocks[static_cast<std::size_t>(index)].Usable();
}

void IPortFlashDeviceData::MarkBlockChanged(int blockIndex)
{
    if (blockIndex < 0 || blockIndex >= static_cast<int>(blocks.size()))
        return;
    ImageBlock& block = blocks[static_cast<std::size_t>(blockIndex)];
    // The bytes no longer match device or file, so those flags go; kInitial keeps the edited block
    // usable.
    block.flags &= ~(BlockFlag::kReceived | BlockFlag::kFromFile);
    block.flags |= BlockFlag::kToWrite | BlockFlag::kInitial;
    state |= DeviceState::kEdited | DeviceState::kEditMark | DeviceState::kToWrite;
    // Bit 6 marks an image that has been written; without it GetSettings() and GetExtSettings()
    // report defaults for these two types.
    if ((type == 68 || type == 69) && !block.data.empty())
        block.data[0] |= 0x40;
}

void IPortFlashDeviceData::ClearTransferMarks()
{
    for (ImageBlock& block : blocks)
        block.flags &= ~(BlockFlag::kToRead | BlockFlag::kToWrite);
    state &= ~(DeviceState::kToRead | DeviceState::kToWrite);
}

int IPortFlashDeviceData::SaveToProject(ProjectFileWriter& out) const
{
    out.U8(type);
    out.U16(static_cast<std::uint16_t>(dataLength));
    if (dataLength == 0)
        return 3;
    out.U8(version);
    out.U8(subVersion);
    // The count starts with the type byte and the two length bytes; the two version bytes are not
    // part of it.
    int written = 3;
    for (const ImageBlock& block : blocks) {
        out.Bytes(block.data);
        written += block.length;
    }
    return written;
}

// Reads only block bytes, so the reader must already stand behind the type, length and version
// fields that SaveToProject() puts in front.
int IPortFlashDeviceData::LoadFromProject(ProjectFileReader& in, int length, std::uint8_t fileVersion, std::uint8_t fileSubVersion)
{
    if (length == 0)
        return 0;
    // Display key panels before sub-version 13 stored a header one byte shorter.
    const bool shortHeader = length != dataLength && (type == 64 || type == 76) && fileSubVersion < 13 &&
                             length == dataLength - 1 && !blocks.empty() && blocks[0].length == 30;
    if (length != dataLength && !shortHeader) {
        // Skipping exactly the stored length keeps the reader aligned with the next entry; the
        // image stays as it was.
        in.Skip(static_cast<std::uint64_t>(length), "device data");
        return 0;
    }
    version = fileVersion;
    subVersion = fileSubVersion;
    int read = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ImageBlock& block = blocks[i];
        std::span<std::uint8_t> bytes(block.data);
        if (shortHeader && i == 0) {
            // With a data length of 4098 a stored 4097 is accepted: 29 bytes fill the first block,
            // its last byte becomes 0, and the later blocks are read in full.
            bytes = bytes.first(29);
            block.data[29] = 0;
        }
        in.Bytes(bytes, "device data");
        read += static_cast<int>(bytes.size());
        block.flags |= BlockFlag::kFromFile;
    }
    return read;
}

// nwxdevicedata.cpp — the radio gateway: block layout, effective lengths, write start, open answer, device list.
#include "database/iport/nwxdevicedata.h"

#include <algorithm>

#include "database/iport/transferslot.h"

namespace {

constexpr std::uint32_t kEntryAddresses[] = {16, 51, 86, 121, 156};
// Entry bytes holding the five 16-bit little-endian channel-table addresses of an entry.
constexpr int kChannelAddressBytes[] = {13, 18, 23, 28, 33};
constexpr int kDeviceRecordLength = 36;

}  // namespace

IPortFlashBlockDeviceNWXData::IPortFlashBlockDeviceNWXData() : IPortFlashBlockDeviceData(5)
{
    AddBlock(0, 2);
    for (const std::uint32_t address : kEntryAddresses)
        AddBlock(address, kEntryLength);
    AddBlock(kChannelTableAddress, kChannelTableLength);
    SumDataLength();
    IPortSettingsRecord settings;
    GetSettings(true, settings);
    SetSettings(settings);
    ClearInitialMarks();
}

// Block 6 is sent as far as the used entries reach into it. Addresses outside the table come
// from the device and are ignored, so the length never exceeds the block. A read takes the
// table in the same step as the entries, before they are in: it reads the whole table then.
int IPortFlashBlockDeviceNWXData::GetBlockLength(int index)
{
    int length = 0;
    if (index == 0) {
        length = 2;
    } else if (index >= 1 && index <= kEntries) {
        length = (usedEntries >> (index - 1) & 1) ? kEntryLength : 0;
    } else if (index == kEntries + 1) {
        if (UsedEntryBeingRead())
            return kChannelTableLength;
        for (int entry = 0; entry < kEntries; ++entry) {
            if (!(usedEntries >> entry & 1))
                continue;
            const std::vector<std::uint8_t>& data = blocks[static_cast<std::size_t>(entry + 1)].data;
            for (const int at : kChannelAddressBytes) {
                const std::uint8_t lo = data[static_cast<std::size_t>(at)];
                const std::uint8_t hi = data[static_cast<std::size_t>(at + 1)];
                if (lo == 0xFF || hi == 0xFF)
                    continue;
                const std::uint32_t address = static_cast<std::uint32_t>(lo | hi << 8);
                if (address >= kChannelTableAddress && address < kChannelTableAddress + kChannelTableLength)
                    length = std::max(length, static_cast<int>(address - kChannelTableAddress) + 1);
            }
        }
    } else {
        return 0;
    }
    if (length == 0)
        blocks[static_cast<std::size_t>(index)].flags |= BlockFlag::kEmpty;
    return length;
}

bool IPortFlashBlockDeviceNWXData::UsedEntryBeingRead() const
{
    for (int entry = 0; entry < kEntries; ++entry) {
        const std::uint16_t flags = blocks[static_cast<std::size_t>(entry + 1)].flags;
        if ((usedEntries >> entry & 1) && (flags & (BlockFlag::kToRead | BlockFlag::kReading)) &&
            !(flags & BlockFlag::kReceived))
            return true;
    }
    return false;
}

void IPortFlashBlockDeviceNWXData::BindTransferSlot(TransferSlot* slot)
{
    IPortFlashDeviceData::BindTransferSlot(slot);
    if (transferSlot != slot)
        return;
    // A write sends the settings block only; the radio devices change through their own transfers.
    for (std::size_t i = 1; i < blocks.size(); ++i)
        blocks[i].flags |= BlockFlag::kWritten;
}

void IPortFlashBlockDeviceNWXData::TakeFirstBlockAnswer(const TransferRecord& answer)
{
    if (!transferSlot)
        return;
    TransferSlot& slot = *transferSlot;
    switch (OpenAnswerSlotState()) {
    case SlotState::kOpenSent:
    case SlotState::kStartRead:
        usedEntries = answer[10] & 0x1F;
        slot.kind = SlotState::kReadFirst;
        TakeAnswerVersion(answer);
        break;
    case SlotState::kOpenSubKind:
        switch (slot.subKind) {
        case 1:
            std::copy_n(answer.begin() + 6, 4, answerWord.begin());
            answerByte = answer[10];
            slot.kind = SlotState::kClose;
            break;
        case 2:
            slot.kind = SlotState::kReadFirst;
            StartTransfer(&slot);
            break;
        case 6:
        case 7:
        case 8:
            slot.kind = SlotState::kCloseBlocks;
            break;
        default:
            slot.kind = SlotState::kClose;
            break;
        }
        slot.subKind = 0;
        break;
    default:
        TakeOtherOpenAnswer(slot.kind);
        break;
    }
}

bool IPortFlashBlockDeviceNWXData::GetExtSettings(bool defaults, IPortExtSettingsRecord& out)
{
    out.bytes.fill(0xFF);
    if (defaults)
        return true;
    for (int entry = 0; entry < kEntries; ++entry) {
        const std::uint8_t* e = blocks[static_cast<std::size_t>(entry + 1)].data.data();
        std::uint8_t* r = out.bytes.data() + entry * kDeviceRecordLength;
        std::copy_n(e, 4, r);
        out.Put<std::uint32_t>(static_cast<std::size_t>(entry * kDeviceRecordLength + 4),
                               static_cast<std::uint32_t>(e[4] << 16 | e[5] << 8 | e[6]));
        std::copy_n(e + 7, 2, r + 8);
        std::copy_n(e + 9, 26, r + 10);
    }
    std::ranges::copy(blocks.back().data, out.bytes.begin() + kEntries * kDeviceRecordLength);
    return true;
}

bool IPortFlashBlockDeviceNWXData::SetExtSettings(const IPortExtSettingsRecord&)
{
    return true;
}

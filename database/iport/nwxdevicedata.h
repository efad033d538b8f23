// nwxdevicedata.h — the radio gateway (type 5): up to five radio devices and their channel table.
#pragma once

#include <array>
#include <cstdint>

#include "database/iport/iportflashblockdevicedata.h"

class IPortFlashBlockDeviceNWXData : public IPortFlashBlockDeviceData {
public:
    static constexpr int kEntries = 5;
    static constexpr int kEntryLength = 35;
    static constexpr std::uint32_t kChannelTableAddress = 336;
    static constexpr std::uint16_t kChannelTableLength = 114;

    IPortFlashBlockDeviceNWXData();

    int GetBlockLength(int index) override;
    void BindTransferSlot(TransferSlot* slot) override;
    void TakeFirstBlockAnswer(const TransferRecord& answer) override;
    bool GetExtSettings(bool defaults, IPortExtSettingsRecord& out) override;
    bool SetExtSettings(const IPortExtSettingsRecord& record) override;

    std::uint8_t usedEntries = 0;              // bit n: entry n holds a radio device
    std::array<std::uint8_t, 4> answerWord{};  // kept from the last answer of sub-kind 1
    std::uint8_t answerByte = 0;

private:
    // True while an entry in use is still to come in from the device.
    bool UsedEntryBeingRead() const;
};

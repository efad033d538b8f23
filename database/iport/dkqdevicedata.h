// dkqdevicedata.h — the DKQ device (type 78): one memory block that its view exchanges raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/iport/iportflashblockdevicedata.h"

struct DkqBlockRecord {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

class IPortFlashBlockDeviceDKQData : public IPortFlashBlockDeviceData {
public:
    static constexpr std::uint32_t kBlockAddress = 0x100000;
    static constexpr std::uint16_t kBlockLength = 257;

    IPortFlashBlockDeviceDKQData();

    // The device has no extended-settings record of the common layout; its block goes through
    // GetBlockRecord and SetBlockRecord.
    bool GetExtSettings(bool defaults, IPortExtSettingsRecord& out) override;
    bool SetExtSettings(const IPortExtSettingsRecord& record) override;

    // The block holding record.address (block 0 when none), with its address and all its bytes.
    bool GetBlockRecord(DkqBlockRecord& record);
    // Block 0 takes the record's address and, when it has bytes, its length and bytes. The data
    // length follows the block. False for more bytes than a device image can hold.
    bool SetBlockRecord(const DkqBlockRecord& record);
    // A resized block is stored with its own length; the entry loads into a block of that length.
    int LoadFromProject(ProjectFileReader& in, int length, std::uint8_t version, std::uint8_t subVersion) override;

private:
    static constexpr std::size_t kMaxLength = 0x7FFF;   // the data length is a signed 16-bit count
    void ResizeBlock(std::size_t length);
};

// dkqdevicedata.cpp — the DKQ device's raw block exchange.
#include "dkqdevicedata.h"

#include <algorithm>
#include <limits>

// Gives the device one block of fixed address and length, lets that block be read and replaced as
// raw bytes, and has no extended settings to offer.
IPortFlashBlockDeviceDKQData::IPortFlashBlockDeviceDKQData() : IPortFlashBlockDeviceData(78)
{
    AddBlock(kBlockAddress, kBlockLength);
    SumDataLength();
}

bool IPortFlashBlockDeviceDKQData::GetExtSettings(bool, IPortExtSettingsRecord& out)
{
    out = IPortExtSettingsRecord{};
    return false;
}

bool IPortFlashBlockDeviceDKQData::SetExtSettings(const IPortExtSettingsRecord&)
{
    return false;
}

bool IPortFlashBlockDeviceDKQData::GetBlockRecord(DkqBlockRecord& record)
{
    int index = -1;
    // An address outside the blocks is answered with the first block, and the record's address is
    // corrected to match.
    if (!LocateAddress(record.address, index))
        index = 0;
    const ImageBlock& block = blocks[static_cast<std::size_t>(index)];
    record.address = block.address;
    record.bytes = block.data;
    return true;
}

bool IPortFlashBlockDeviceDKQData::SetBlockRecord(const DkqBlockRecord& record)
{
    ImageBlock& block = blocks.front();
    // Checked before anything changes, so a refused record of more than 32767 bytes leaves the
    // block as it was.
    if (record.bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        return false;
    block.address = record.address;
    // An empty record moves the address and keeps the contents.
    if (!record.bytes.empty()) {
        block.data = record.bytes;
        block.length = static_cast<std::uint16_t>(record.bytes.size());
        SumDataLength();
    }
    MarkBlockChanged(0);
    return true;
}

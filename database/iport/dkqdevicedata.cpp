// dkqdevicedata.cpp — the DKQ device's raw block exchange.
#include "database/iport/dkqdevicedata.h"

// Keeps the device as a single image block whose address, length and bytes are exchanged as they
// are. The constructor sets the block up at its default size, and ResizeBlock later changes the
// block and the data length together. The extended-settings calls refuse.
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
    if (!LocateAddress(record.address, index))
        index = 0;
    const ImageBlock& block = blocks[static_cast<std::size_t>(index)];
    record.address = block.address;
    record.bytes = block.data;
    return true;
}

void IPortFlashBlockDeviceDKQData::ResizeBlock(std::size_t length)
{
    ImageBlock& block = blocks.front();
    block.data.resize(length);
    block.length = static_cast<std::uint16_t>(length);
    SumDataLength();
}

bool IPortFlashBlockDeviceDKQData::SetBlockRecord(const DkqBlockRecord& record)
{
    if (record.bytes.size() > kMaxLength)
        return false;
    blocks.front().address = record.address;
    // Without bytes, the record changes the address alone and the block keeps its length and
    // contents.
    if (!record.bytes.empty()) {
        ResizeBlock(record.bytes.size());
        blocks.front().data = record.bytes;
    }
    MarkBlockChanged(0);
    return true;
}

int IPortFlashBlockDeviceDKQData::LoadFromProject(ProjectFileReader& in, int length, std::uint8_t version, std::uint8_t subVersion)
{
    // The block must have its stored size before the base class loads into it; a length out of
    // range leaves the size alone.
    if (length > 0 && static_cast<std::size_t>(length) <= kMaxLength)
        ResizeBlock(static_cast<std::size_t>(length));
    return IPortFlashBlockDeviceData::LoadFromProject(in, length, version, subVersion);
}

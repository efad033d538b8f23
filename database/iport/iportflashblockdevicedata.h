// iportflashblockdevicedata.h — the common base of flash devices whose memory is laid out in several blocks.
#pragma once

#include "database/iport/iportflashdevicedata.h"

// Adds its own close step (slot state 13): the close record without the after-write work.
class IPortFlashBlockDeviceData : public IPortFlashDeviceData {
public:
    bool ComposeTransfer(TransferRecord* out) override;

protected:
    explicit IPortFlashBlockDeviceData(std::uint8_t type) : IPortFlashDeviceData(type, 0) {}
};

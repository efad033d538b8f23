// iportflashblockdevicedata.cpp — the close step of block-organised flash devices.
#include "database/iport/iportflashblockdevicedata.h"

#include "database/iport/transferslot.h"

// Closes the transfer of a multi-block flash device once its slot reaches state 13, and hands
// other slot states to the flash base class; without a bound slot, or with fragments, it does
// nothing.
bool IPortFlashBlockDeviceData::ComposeTransfer(TransferRecord* out)
{
    if (fragmentCount != 0 || !transferSlot)
        return false;
    if (transferSlot->kind != SlotState::kCloseBlocks)
        return IPortFlashDeviceData::ComposeTransfer(out);
    // This path leaves `out` untouched: the close record goes out through SendRecord(), and true
    // only says that a step was done.
    NotifyViewAfterTransfer();
    transferSlot->kind = SlotState::kClose;
    state &= ~(DeviceState::kReadRunning | DeviceState::kWriteRunning);
    SendRecord(TransferRecord{0x00, 0xFF, type}, SlotState::kFinished);
    return true;
}

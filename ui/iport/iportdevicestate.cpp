// iportdevicestate.cpp — the state rules both I-Port views show a device by.
#include "ui/iport/iportdevicestate.h"

#include "database/iportdevicedata.h"

ShownDeviceState ShownStateOf(std::uint32_t state, bool withUnreachable)
{
    if ((state & (DeviceState::kUnknownType | DeviceState::kRejected)) != 0)
        return ShownDeviceState::Rejected;
    if ((state & DeviceState::kFailed) != 0)
        return ShownDeviceState::Failed;
    if (withUnreachable && (state & DeviceState::kUnreachable) != 0)
        return ShownDeviceState::Unreachable;
    if ((state & DeviceState::kDone) != 0)
        return ShownDeviceState::Done;
    if ((state & DeviceState::kPresent) != 0)
        return ShownDeviceState::Present;
    return ShownDeviceState::Plain;
}

int ShownStateText(ShownDeviceState shown)
{
    switch (shown) {
    case ShownDeviceState::Rejected: return 364;
    case ShownDeviceState::Failed: return 244;
    case ShownDeviceState::Unreachable: return 365;
    case ShownDeviceState::Done: return 350;
    case ShownDeviceState::Present: return 345;
    case ShownDeviceState::Plain: return 346;
    }
    return 346;
}

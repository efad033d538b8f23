// iportdevicestate.cpp — the state rules both I-Port views show a device by.
#include "ui/iport/iportdevicestate.h"

#include "common/textnumbers.h"
#include "database/iport/iportdevicedata.h"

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
    case ShownDeviceState::Rejected: return Text::kReadModuleFirst;
    case ShownDeviceState::Failed: return Text::kError;
    case ShownDeviceState::Unreachable: return Text::kThisModuleHasNoSuchFunction;
    case ShownDeviceState::Done: return Text::kUpToDate;
    case ShownDeviceState::Present: return Text::kOnline;
    case ShownDeviceState::Plain: return Text::kOffline;
    }
    return Text::kOffline;
}

// iportdevicefactory.cpp — CreateIPortDevice: the device class for a type byte.
#include "database/iport/iportdevicefactory.h"

#include "database/iport/bjfdevicedata.h"
#include "database/iport/displaykeypanel.h"
#include "database/iport/dkqdevicedata.h"
#include "database/iport/iportdevicetypes.h"
#include "database/iport/nwxdevicedata.h"

// Looks the type up in the device table, then picks the class by its kind. The caller owns the
// result.
std::unique_ptr<IPortDeviceData> CreateIPortDevice(std::uint8_t type)
{
    // This comes before the kind is asked for. The unknown byte is not kept: the object carries
    // type 0.
    if (!FindDeviceTypeRow(type))
        return std::make_unique<IPortDeviceData>(std::uint8_t{0});
    switch (DeviceKindOf(type)) {
    case DeviceKind::Nwx:
        return std::make_unique<IPortFlashBlockDeviceNWXData>();
    case DeviceKind::Flash:
        return std::make_unique<IPortFlashDeviceData>(type, 1);
    case DeviceKind::Panel:
        return std::make_unique<IPortFlashBlockDeviceWKxBData>(type);
    case DeviceKind::Dkq:
        return std::make_unique<IPortFlashBlockDeviceDKQData>();
    case DeviceKind::Bjf:
        return std::make_unique<IPortFlashDeviceBJFData>();
    // Plain leaves the switch and shares the final return, which also catches a kind without a
    // case and keeps the result non-null.
    case DeviceKind::Plain:
        break;
    }
    return std::make_unique<IPortDeviceData>(type);
}

// iportdevicefactory.h — the device object of an I-Port device type.
#pragma once

#include <cstdint>
#include <memory>

#include "database/iport/iportdevicedata.h"

// The device object for a type byte, never null: the class of the type's kind, or a plain
// device of type 0 for a type the table does not know.
std::unique_ptr<IPortDeviceData> CreateIPortDevice(std::uint8_t type);

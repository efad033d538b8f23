// iportdevicestate.h — which of a device's states the I-Port views show, by the first rule its state bits meet.
#pragma once

#include <cstdint>

enum class ShownDeviceState { Rejected, Failed, Unreachable, Done, Present, Plain };

// Rejected (unknown type or refused), failed, unreachable (only when asked for), done, present,
// else plain. The slot list leaves "unreachable" out; the device view shows it.
ShownDeviceState ShownStateOf(std::uint32_t state, bool withUnreachable);
// The text of a shown state; "plain" has 346.
int ShownStateText(ShownDeviceState shown);

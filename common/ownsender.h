// ownsender.h — the program as the sender of its telegrams: its bus id and its own segment.
#pragma once

#include <cstdint>

#include "protocol/telegramframe.h"

// The program's own bus id (the setting "VekPlusId"), the source byte of its telegrams.
std::uint8_t OwnBusId();

// The own bus id with the segment the program's bus interface sits on, read now.
FrameSender OwnSender();
// The own segment with another source id: telegrams sent on behalf of another bus member.
FrameSender OwnSenderAs(int busId);

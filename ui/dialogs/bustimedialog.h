// bustimedialog.h — sends the computer's local date and time, shifted by an offset, to the bus.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/telegram.h"

// The finalised date-and-time telegram to group 4 for the local time t (seconds since 1970).
Telegram BuildBusTimeTelegram(std::int64_t t);
// "dd.mm.yyyy hh:mm:ss" of t in local time.
std::string FormatBusTimePreview(std::int64_t t);

// The modal dialog: hours and minutes of offset, a preview that follows the clock, OK sends and
// stays open. Opened only while connected.
void SetBusTimeDialog();

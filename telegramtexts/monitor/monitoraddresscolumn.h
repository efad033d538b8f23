// monitoraddresscolumn.h — the source-and-target column of a bus-monitor line.
#pragma once

#include <cstddef>

#include "protocol/telegram.h"

// Writes the column for the telegram into out (at most size bytes, always terminated) and
// returns the bytes written, so the command text can follow in the same line. The wide
// form adds module and group names, each padded to 22 display columns.
std::size_t FormatMonitorAddressColumn(char* out, std::size_t size, const Telegram& telegram, bool wide);

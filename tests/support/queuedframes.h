// queuedframes.h — the telegrams a request queue holds, written as logical hexadecimal text.
#pragma once

#include <string>
#include <vector>

#include "buscommunication/requestentry.h"

// The frame's bytes up to its length with byte 0 in normal bit order and byte 2 shown as 00,
// after checking that byte 2 holds the frame's checksum (a mismatch fails the running test).
std::string QueuedFrame(const Telegram& wire);
std::vector<std::string> QueuedFrames(const std::vector<RequestEntry>& entries);

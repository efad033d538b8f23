// keytextparts.h — pieces of the key and timed-command texts: slot lists, key patterns, table modes, times.
#pragma once

#include <string>

// "1 2 - 4 " ...: the slot number and a blank for each set bit 0..count-1 of bits, "- " for a clear one.
std::string SlotList(int bits, int count = 8);

// Eight symbols for the bits 1, 2, 4 .. 128 of two masks (grouped four and four): "0" in
// both, "1" in mask only, "I" in value only, "-" in neither.
std::string KeyPattern(int mask, int value);

// " A=<mode>" for each of the first `tables` tables whose two bits of modes are not 0.
std::string TableModes(int modes, int tables);

// A one-byte time: up to 60 seconds, then minutes, hours and days.
struct KeyTime {
    int value;
    char unit;   // 's', 'm', 'h' or 'd'
};
KeyTime KeyTimeOf(int code);

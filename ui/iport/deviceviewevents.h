// deviceviewevents.h — the bus threads' events for an open I-Port device view, found by its view key.
#pragma once

#include <cstdint>

// A key of no open device view reaches nothing.
void ShowDeviceTeachInMessage(std::uint32_t viewKey, int step);
void ShowDeviceRadioDevices(std::uint32_t viewKey);
void RefreshDeviceBitTable(std::uint32_t viewKey);

// Puts the handlers of the teach-in, radio-device and bit-table events in place; each runs only
// while its view is open.
void InstallDeviceViewEvents();

// programmingbuilders.h — writing a module's marked parameter items and I-Port devices into the module on the bus.
#pragma once

#include <cstdint>
#include <span>

// Each write goes into the request queue with the programming-mode flag, so the session logs
// the module in first. A segment argument of 0 or the own segment id addresses the own segment.

// Writes every item marked to write and every device marked to write of one module, then asks
// the send-request thread for SendComplete. leaveWithSerial: leave programming mode with the
// serial telegram even when no configuration item was written.
void SendData(int segment, int module, int unused, bool leaveWithSerial);
// Marks whole modules (module -1), segments (segment -1) or the project for programming and
// logs each module that has something to write in, with the login's action starting SendData.
void SendAllData(int segment, int module, bool all);

// The segment coupler's record; newSegment 0xFF keeps the coupler's segment as its module id.
// When the coupler moves to another segment it is rebooted and asked under its new segment.
void SendCouplerSettings(int segment, int module, std::uint8_t newSegment, std::span<const std::uint8_t, 12> data);
// The module settings: a reset, then each byte that is not 0xFF. A written byte makes the
// segment's coupler programmed as well.
void SendModuleSettings(int segment, int module, std::span<const std::uint8_t, 12> data);

// Single-byte configuration writes: one telegram per byte the firmware takes; `data` is the
// item's 14 data bytes.
void SendConfigWord(int segment, int module, std::int32_t firmware, std::span<const std::uint8_t, 14> data);
void SendPortConfig(int segment, int module, std::span<const std::uint8_t, 14> data);
void SendIPortSettings(int segment, int module, std::span<const std::uint8_t, 14> data);
void SendPPortSettings(int segment, int module, std::span<const std::uint8_t, 14> data, std::int32_t firmware);

// ---- Writes not yet confirmed. The marks of written items are cleared when their telegrams
// are queued; should a request to the module then go unanswered, every item written since the
// last confirmed programming is marked to write again, so nothing counts as written that the
// module did not take. True when marks were put back.
bool RestoreUnconfirmedWrites(int segment, int module);
// The module's programming completed: its writes count as done.
void ForgetUnconfirmedWrites(int segment, int module);
// The link went while modules were being programmed: what they did not confirm is marked to
// write again, their segments to program, and they are remembered for the next connection.
void KeepBrokenOffProgramming();
// Online again: the modules a lost link broke off are programmed anew, each by one request.
void ResumeBrokenOffProgramming();

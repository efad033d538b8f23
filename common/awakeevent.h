// awakeevent.h — one event a worker thread hands to the user-interface tick through the "Awake" mailbox.
#pragma once

#include <array>
#include <cstdint>

struct AwakeEvent {
    std::int32_t code = 0;
    std::array<std::uint8_t, 4> argument{};  // segment, module and further bytes, or a 32-bit word low byte first
    void* pointer = nullptr;                  // the record a few codes hand over with the event
    std::uint8_t value = 0;
};

// The codes bus threads post. The argument holds segment and module in its first two bytes
// unless the code says otherwise.
namespace AwakeCode {
inline constexpr std::int32_t kPasswordQuery = 0;      // bytes 2: pending action, 3: unprogrammed component
// pointer: a std::string owned by the handler (TakeAwakeText); else argument: a text number.
inline constexpr std::int32_t kInformation = 1;
inline constexpr std::int32_t kOwnIdInUse = 2;         // argument: the own bus id as a number
inline constexpr std::int32_t kTeachInStep = 3;        // argument: view key; value: step 0..4
inline constexpr std::int32_t kRadioDevices = 4;       // argument: view key
inline constexpr std::int32_t kBitTable = 5;           // argument: view key
inline constexpr std::int32_t kCouplerRecording = 6;   // argument: record count, negative for a cut read-out
inline constexpr std::int32_t kModuleRead = 7;       // a module's read completed: its views refresh
inline constexpr std::int32_t kDataChanged = 8;        // byte 2: variant
inline constexpr std::int32_t kReread = 9;           // a module's read should be repeated: the user is asked
inline constexpr std::int32_t kReadOrSend = 10;      // its change stamp differs: the user chooses read or send
// A second component answers under a module id; pointer: a std::array<std::uint8_t, 6> with its
// serial bytes, owned by the handler (TakeDoubleIdSerial).
inline constexpr std::int32_t kComponentQuestion = 11;
// The session thread asks for the reconnection timer; the tick hands it to HandleSessionAwakeEvent.
// argument: how long the connect ran until it failed, in ms (a number); value: 1 when the
// lost link had been up.
inline constexpr std::int32_t kArmReconnectTimer = 12;
}  // namespace AwakeCode

// An event carrying one 32-bit number (an id, a count, a view key), low byte first.
inline AwakeEvent MakeNumberEvent(std::int32_t code, std::int32_t number)
{
    AwakeEvent event;
    event.code = code;
    const auto word = static_cast<std::uint32_t>(number);
    event.argument = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                      static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    return event;
}

inline std::int32_t EventNumber(const AwakeEvent& event)
{
    const std::uint32_t word = event.argument[0] | (event.argument[1] << 8) | (event.argument[2] << 16) |
                               (static_cast<std::uint32_t>(event.argument[3]) << 24);
    return static_cast<std::int32_t>(word);
}

// An event for a module: segment and module, then two bytes the code gives a meaning.
inline AwakeEvent MakeModuleEvent(std::int32_t code, int segment, int module, int byte2 = 0, int byte3 = 0)
{
    AwakeEvent event;
    event.code = code;
    event.argument = {static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module),
                      static_cast<std::uint8_t>(byte2), static_cast<std::uint8_t>(byte3)};
    return event;
}

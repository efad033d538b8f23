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

// iodevice.h — the byte link a bus session talks through: the USB coupler's serial line or the gateway's socket.
#pragma once

#include <cstdint>
#include <span>

// Reads never block: the session waits for bytes with poll on PollHandle, together with its own
// wake-up, so one thread can send, receive and supervise the link without spinning.
class IoDevice {
public:
    virtual ~IoDevice() = default;

    // Closes the link; harmless when it is closed already.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // All bytes or failure: false when the link broke.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // The bytes waiting now, at most bytes.size(): the count, 0 when none, -1 when the link broke.
    virtual int Read(std::span<std::uint8_t> bytes) = 0;
    // A descriptor that polls readable while bytes wait; -1 while closed.
    virtual int PollHandle() const = 0;
};

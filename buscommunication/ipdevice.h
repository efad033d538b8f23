// ipdevice.h — the TCP connection to the bus gateway: non-blocking, every wait bounded.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "buscommunication/iodevice.h"

class IpDevice final : public IoDevice {
public:
    static constexpr std::size_t kMaxHostLength = 512;
    static constexpr int kWaitWithoutLimit = -1;

    IpDevice() = default;
    ~IpDevice() override;
    IpDevice(const IpDevice&) = delete;
    IpDevice& operator=(const IpDevice&) = delete;

    void SetHost(std::string_view host);
    const std::string& Host() const { return host_; }
    void SetPort(std::uint16_t port) { port_ = port; }
    std::uint16_t Port() const { return port_; }
    void SetReadTimeoutMs(int ms) { readTimeoutMs_ = ms; }
    void SetWriteTimeoutMs(int ms) { writeTimeoutMs_ = ms; }
    void SetConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    // Makes the socket and connects to host and port; a socket left by an earlier attempt is
    // only closed, and the next call starts anew.
    bool Open();
    bool Connect(const std::string& host, std::uint16_t port);
    void Close() override;
    bool IsOpen() const override { return state_ == kConnected; }
    // Waits at most the write time-out for room: -1 on a failure, 0 when there was no room,
    // else the bytes the system took (possibly fewer than given). Never raises SIGPIPE.
    int Send(std::span<const std::uint8_t> bytes);
    bool Write(std::span<const std::uint8_t> bytes) override;
    // Waits at most the read time-out: -1 on a failure or when the gateway closed, 0 when
    // nothing came, else the count.
    int Read(std::span<std::uint8_t> bytes) override;
    int PollHandle() const override { return state_ == kConnected ? socket_ : -1; }

private:
    static constexpr int kClosed = 0;
    static constexpr int kConnected = 2;

    bool CloseSocket();

    std::string host_ = "0.0.0.0";
    std::uint16_t port_ = 7126;
    int readTimeoutMs_ = 10;
    int writeTimeoutMs_ = 150;
    int connectTimeoutMs_ = 4000;
    int socket_ = -1;
    sockaddr_in address_{};
    std::atomic<int> state_{kClosed};   // read by IsConnected on any thread
};

// d2xxdevice.h — the USB bus coupler as a serial port of the kernel's USB-serial driver.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "buscommunication/iodevice.h"

// One attached adapter as the adapter list shows it.
struct AdapterRow {
    std::string serial;
    std::string description;   // the adapter's product text
    std::string path;          // the device link to open
};

class D2xxDevice final : public IoDevice {
public:
    static constexpr std::size_t kMaxNameLength = 39;
    static constexpr int kMaxListedAdapters = 10;
    // Rate indexes of SetLineParameters.
    static constexpr int kBaud9600 = 6;
    static constexpr int kBaud115200 = 12;
    // Flags.
    static constexpr std::uint32_t kOpen = 0x1;
    static constexpr std::uint32_t kVhzCoupler = 0x2;
    static constexpr std::uint32_t kTfz2Coupler = 0x4;

    D2xxDevice() = default;
    ~D2xxDevice() override;
    D2xxDevice(const D2xxDevice&) = delete;
    D2xxDevice& operator=(const D2xxDevice&) = delete;

    // The display name: the adapter's description, a blank and its serial number. Longer
    // names are cut to kMaxNameLength.
    void SetName(std::string_view name);
    const std::string& Name() const { return name_; }

    // Opens the adapter whose serial number the name carries, raw 8N1 at 9600 baud. A name with
    // neither a coupler designator nor a blank opens nothing and reports nothing.
    bool Open();
    void Close() override;
    bool IsOpen() const override { return (flags_ & kOpen) != 0 && fd_ >= 0; }
    // Listens for an incoming byte first (slow couplers only): -1 on a failure, 0 when a byte
    // was arriving and nothing was sent, else the number of bytes written.
    int Send(std::span<const std::uint8_t> bytes);
    bool Write(std::span<const std::uint8_t> bytes) override;
    // Takes only what is waiting; never waits.
    int Read(std::span<std::uint8_t> bytes) override;
    // The bytes waiting to be read; -1 when the adapter cannot tell or is closed.
    int BytesToRead() const;
    // Waits until at least `count` bytes wait to be read, at most waitMs; true when they do.
    bool WaitForBytesToRead(int count, int waitMs);
    int PollHandle() const override { return fd_; }

    // Line settings of the open adapter; failures are reported.
    bool SetLineParameters(int baudIndex);

    std::uint32_t Flags() const { return flags_; }
    bool IsFastCoupler() const { return (flags_ & (kVhzCoupler | kTfz2Coupler)) != 0; }
    int WaitTimeMs() const { return waitTimeMs_; }
    void SetReadTimeoutMs(int ms) { readTimeoutMs_ = ms; }

    // The attached adapters in the order of their links, at most kMaxListedAdapters. The
    // folder "/dev/serial/by-id" holds the links, or the folder that "KIV_SERIAL_BY_ID" names.
    static std::vector<AdapterRow> ListDevices();

private:
    bool CloseHandle();

    std::string name_;
    int waitTimeMs_ = 3;
    int readTimeoutMs_ = 10;
    int writeTimeoutMs_ = 100;
    // Read by IsConnected on any thread while the session thread opens and closes.
    std::atomic<int> fd_{-1};
    std::atomic<std::uint32_t> flags_{0};
};

// The rate of a SetLineParameters index: 110 ... 128000, any other index 256000.
int BaudRateOfIndex(int index);

// What an adapter name tells: the serial number to open and the coupler kind flags
// (kVhzCoupler, kTfz2Coupler). Empty serial: the name cannot be opened.
struct AdapterNameParts {
    std::string serial;
    std::uint32_t flags = 0;
};
AdapterNameParts ParseAdapterName(std::string_view name);

// Product text and serial number from a udev link name "usb-<vendor>_<product>_<serial>-if00-port0";
// false for other names.
bool ParseSerialLinkName(std::string_view linkName, AdapterRow& row);

// True when the product text names a bus coupler, which may be taken without asking.
bool NamesBusCoupler(std::string_view description);

// d2xxdevice.cpp — opening, line settings, reading and listen-before-send writing of the USB coupler.
#include "buscommunication/d2xxdevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/logging.h"
#include "platform/serialline.h"

namespace {

// Runs the USB coupler as a non-blocking serial port. Open takes the serial number out of the
// display name, finds its link among the listed adapters, opens it and sets the line; only then
// does it set kOpen, which Read and Send check before they touch the port. Waiting is done with
// poll and short sleeps against a deadline, as reads and writes return at once. Failures of the
// port are posted as adapter errors, with the errno value where there is one.
constexpr int kOpenFailed = 1129;
constexpr int kLineReadFailed = 1121;
constexpr int kLineWriteFailed = 1122;
constexpr int kStatusFailed = 1137;
constexpr int kAdapterReadFailed = 1136;
constexpr int kReadNotOpen = 1141;
constexpr int kAdapterWriteFailed = 1143;
constexpr int kWriteNotOpen = 1146;

void PostAdapterError(int code, int value)
{
    PostErrorMessage(kError, kAdapterCategory, code, value);
}

// Bytes the driver holds for reading; -1 when it cannot tell.
int BytesWaiting(int fd)
{
    int waiting = 0;
    return ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// A port whose device went away polls as hung up and reads nothing for ever.
bool IsHungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// At least `count` bytes waiting to be read within waitMs. While some are waiting the port stays
// readable, so then the count is looked at often, and a byte that comes ends the wait at once, as
// the driver's receive event would.
bool BytesArrive(int fd, int count, int waitMs)
{
    constexpr auto kLookEvery = std::chrono::microseconds(200);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const int waiting = BytesWaiting(fd);
        if (waiting >= count)
            return true;
        // Cut to whole milliseconds, so less than 1 ms left counts as over. With waitMs 0 the
        // bytes are counted once and the wait ends.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (waiting > 0) {
            std::this_thread::sleep_for(kLookEvery);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0 || !(p.revents & POLLIN))
            return false;
    }
}

// A new byte within waitMs, beside those already waiting.
bool ByteArrives(int fd, int waitMs)
{
    // Bytes not yet read must not pass for new traffic: with 3 waiting, a fourth is waited for. A
    // failed count (-1) is treated as none waiting.
    return BytesArrive(fd, std::max(BytesWaiting(fd), 0) + 1, waitMs);
}

}  // namespace

int BaudRateOfIndex(int index)
{
    static constexpr int kRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000};
    // The index is the position in the table, so the order must match the header's constants: 6 is
    // 9600 and 12 is 115200. The last entry is 13, and 14 already gives 256000.
    if (index < 0 || index >= static_cast<int>(std::size(kRates)))
        return 256000;
    return kRates[index];
}

// The serial number starts one character behind the designator: at 4 in "TFZ 123", at 5 in "TFZ2
// 123". Names without TFZ or VHZ give what follows their last blank. If there is no blank, or the
// name ends too early, start lies past the end and the serial stays empty.
AdapterNameParts ParseAdapterName(std::string_view name)
{
    AdapterNameParts parts;
    std::size_t start = std::string_view::npos;
    if (const std::size_t tfz = name.find("TFZ"); tfz != std::string_view::npos) {
        const bool tfz2 = tfz + 3 < name.size() && name[tfz + 3] == '2';
        if (tfz2)
            parts.flags = D2xxDevice::kTfz2Coupler;
        start = tfz + (tfz2 ? 5 : 4);
    } else if (const std::size_t vhz = name.find("VHZ"); vhz != std::string_view::npos) {
        parts.flags = D2xxDevice::kVhzCoupler;
        start = vhz + 4;
    } else if (const std::size_t blank = name.rfind(' '); blank != std::string_view::npos) {
        start = blank + 1;
    }
    if (start < name.size())
        parts.serial = std::string(name.substr(start));
    return parts;
}

bool NamesBusCoupler(std::string_view description)
{
    // KIV is accepted here but sets no kind flag in ParseAdapterName, so such a coupler is handled
    // as a slow one.
    return description.find("TFZ") != std::string_view::npos || description.find("VHZ") != std::string_view::npos ||
           description.find("KIV") != std::string_view::npos;
}

D2xxDevice::~D2xxDevice()
{
    CloseHandle();
}

void D2xxDevice::SetName(std::string_view name)
{
    name_ = std::string(name.substr(0, std::min(name.size(), kMaxNameLength)));
}

bool D2xxDevice::CloseHandle()
{
    if (fd_ < 0)
        return true;
    // On Linux the descriptor is released even when close is interrupted, so EINTR counts as
    // closed. After other errors fd_ is kept and Close leaves kOpen set.
    if (close(fd_) != 0 && errno != EINTR)
        return false;
    fd_ = -1;
    return true;
}

bool D2xxDevice::Open()
{
    if (flags_ & kOpen)
        return true;
    // The kind flags belong to the name, which may have changed since the last opening.
    flags_ &= ~(kVhzCoupler | kTfz2Coupler);
    const AdapterNameParts parts = ParseAdapterName(name_);
    if (parts.serial.empty())
        return false;
    flags_ |= parts.flags;

    std::string linkPath;
    for (const AdapterRow& row : ListDevices())
        if (row.serial == parts.serial) {
            linkPath = row.path;
            break;
        }
    if (linkPath.empty()) {
        PostAdapterError(kOpenFailed, ENOENT);
        return false;
    }
    const int fd = ::open(linkPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        PostAdapterError(kOpenFailed, errno);
        return false;
    }
    // fd_ has to be set before SetLineParameters, which works on it. On a first opening it is -1
    // and CloseHandle has nothing to do.
    if (fd != fd_) {
        CloseHandle();
        fd_ = fd;
    }
    // Zero switches off the listening in Send. At 9600 baud a byte of 10 bits takes about 1 ms, so
    // 3 ms covers about three bytes.
    waitTimeMs_ = IsFastCoupler() ? 0 : 3;
    if (!SetLineParameters(kBaud9600)) {
        CloseHandle();
        return false;
    }
    flags_ |= kOpen;
    FILE_LOG->info("Adapter {} open", name_);
    return true;
}

void D2xxDevice::Close()
{
    if (CloseHandle())
        flags_ &= ~kOpen;
}

bool D2xxDevice::SetLineParameters(int baudIndex)
{
    // The rate itself is not used; the call checks that the line can be read, so that this failure
    // gets its own error code.
    if (GetSerialBaud(fd_) < 0) {
        PostAdapterError(kLineReadFailed, errno);
        return false;
    }
    if (!SetSerialLine(fd_, BaudRateOfIndex(baudIndex))) {
        PostAdapterError(kLineWriteFailed, errno);
        return false;
    }
    return true;
}

int D2xxDevice::Read(std::span<std::uint8_t> bytes)
{
    if (!(flags_ & kOpen)) {
        PostAdapterError(kReadNotOpen, 0);
        return -1;
    }
    const int waiting = BytesWaiting(fd_);
    if (waiting < 0) {
        PostAdapterError(kStatusFailed, errno);
        return -1;
    }
    if (waiting == 0) {
        // Nothing waiting can mean a quiet line or a device that is gone. Only the second is an
        // error, and as no call has failed, EIO is given as its value.
        if (IsHungUp(fd_)) {
            PostAdapterError(kAdapterReadFailed, EIO);
            return -1;
        }
        return 0;
    }
    const std::size_t wanted = std::min(bytes.size(), static_cast<std::size_t>(waiting));
    const ssize_t n = ::read(fd_, bytes.data(), wanted);
    if (n >= 0)
        return static_cast<int>(n);
    // Nothing to read at this moment is no failure, so it returns 0 like a quiet line.
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    PostAdapterError(kAdapterReadFailed, errno);
    return -1;
}

int D2xxDevice::Send(std::span<const std::uint8_t> bytes)
{
    if (!(flags_ & kOpen) || fd_ < 0) {
        PostAdapterError(kWriteNotOpen, 0);
        return -1;
    }
    // The slow couplers have no collision handling: a telegram sent into one that is arriving
    // would destroy both.
    if (waitTimeMs_ != 0 && ByteArrives(fd_, waitTimeMs_))
        return 0;
    std::size_t done = 0;
    // One deadline covers the whole telegram, however many writes it takes. With the preset 100
    // ms, 20 bytes at 9600 baud need about 21 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            PostAdapterError(kAdapterWriteFailed, errno);
            return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd_, POLLOUT, 0};
        // The result is not needed: the loop tries the write again, and the deadline ends it if
        // the port stays full.
        poll(&p, 1, static_cast<int>(left.count()));
    }
    return static_cast<int>(done);
}

int D2xxDevice::BytesToRead() const
{
    return IsOpen() ? BytesWaiting(fd_) : -1;
}

bool D2xxDevice::WaitForBytesToRead(int count, int waitMs)
{
    return IsOpen() && BytesArrive(fd_, count, waitMs);
}

bool D2xxDevice::Write(std::span<const std::uint8_t> bytes)
{
    // Holding back for an arriving byte, a partial write and an error all give false here; callers
    // that must tell them apart need Send.
    return Send(bytes) == static_cast<int>(bytes.size());
}

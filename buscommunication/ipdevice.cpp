// ipdevice.cpp — resolving, connecting with a time-out, reading and writing the gateway's socket.
#include "buscommunication/ipdevice.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "buscommunication/linktrouble.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/logging.h"

namespace {

// Message numbers for link trouble. Each step that can fail has its own, so a posted message tells
// where the link failed.
constexpr int kSocketFailed = 1013;
constexpr int kConnectRefused = 1014;
constexpr int kReuseFailed = 1015;
constexpr int kNonBlockingFailed = 1016;
constexpr int kReceiveFailed = 1017;
constexpr int kReadWaitFailed = 1018;
constexpr int kClosedByPeer = 1019;
constexpr int kReadNotConnected = 1020;
constexpr int kSendFailed = 1021;
constexpr int kWriteWaitFailed = 1022;
constexpr int kWriteNotConnected = 1023;
constexpr int kConnectError = 1024;
constexpr int kConnectFailed = 1025;
constexpr int kConnectWaitFailed = 1026;
constexpr int kConnectTimedOut = 1027;
constexpr int kEmptyHost = 1029;
constexpr int kHostUnknown = 1031;

void PostLinkError(int severity, int code, int value)
{
    PostLinkTrouble(severity, kConnectionCategory, code, value);
}

void PostWithHost(int severity, int code, const std::string& host, int value)
{
    PostLinkTrouble(severity, kConnectionCategory, code, host, value);
}

// poll for one event, at most ms (-1: without limit); >0 ready, 0 not in time, -1 failed.
int WaitFor(int socket, short events, int ms)
{
    pollfd p{socket, events, 0};
    for (;;) {
        const int n = poll(&p, 1, ms);
        // A signal is no failure of the link; the wait starts again with the full time.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n;
        // A broken connection polls as error or hang-up; the read or write then says why.
        return 1;
    }
}

}  // namespace

IpDevice::~IpDevice()
{
    CloseSocket();
}

// A longer name is cut at kMaxHostLength. Setting it does not touch an open link; Open reads it
// when it connects.
void IpDevice::SetHost(std::string_view host)
{
    host_ = std::string(host.substr(0, std::min(host.size(), kMaxHostLength)));
}

// True also when no socket is open, so it can be called repeatedly. state_ is left to Close.
bool IpDevice::CloseSocket()
{
    if (socket_ < 0)
        return true;
    // Tells the peer that no more data follows. The result is ignored, since this fails on a
    // socket that never got connected.
    shutdown(socket_, SHUT_WR);
    // Linux releases the descriptor even when close reports EINTR, so that counts as closed;
    // closing again could hit a descriptor opened meanwhile.
    if (close(socket_) != 0 && errno != EINTR)
        return false;
    socket_ = -1;
    return true;
}

void IpDevice::Close()
{
    CloseSocket();
    state_ = kClosed;
}

// Returns true at once when already connected. Up to the assignment to socket_ each failing step
// closes the local descriptor itself; after it, Close does.
bool IpDevice::Open()
{
    if (state_ == kConnected)
        return true;
    // A socket left over without a connection is cleared away and this call fails; the next call
    // starts afresh.
    if (socket_ >= 0) {
        Close();
        return false;
    }
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        PostLinkError(kSevere, kSocketFailed, errno);
        return false;
    }
    const int on = 1;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        PostLinkError(kSevere, kReuseFailed, errno);
        close(s);
        return false;
    }
    // Non-blocking mode lets connect return at once, so that WaitFor can limit the wait. The flags
    // are read first to keep those already set.
    const int flags = fcntl(s, F_GETFL);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) {
        PostLinkError(kSevere, kNonBlockingFailed, errno);
        close(s);
        return false;
    }
    // Handed over before Connect, which works on the member.
    socket_ = s;
    if (Connect(host_, port_)) {
        state_ = kConnected;
        FILE_LOG->info("Connected to {}:{}", host_, port_);
        return true;
    }
    Close();
    return false;
}

// Works on socket_, which Open must have set. It posts its own message for each failure and leaves
// closing to Open.
bool IpDevice::Connect(const std::string& host, std::uint16_t port)
{
    if (host.empty()) {
        PostLinkError(kSevere, kEmptyHost, 0);
        return false;
    }
    // Limited to IPv4 and TCP to match the socket made in Open; address_ holds a sockaddr_in,
    // hence the size check below.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    const bool usable = resolved == 0 && found && found->ai_addrlen == sizeof(sockaddr_in);
    // Copied before the list is freed. The first address found is the one tried.
    if (usable)
        std::memcpy(&address_, found->ai_addr, sizeof address_);
    if (found)
        freeaddrinfo(found);
    // The messages name the gateway as the user entered it.
    const std::string where = fmt::format("{}:{}", host, port);
    if (!usable) {
        PostWithHost(kError, kHostUnknown, where, 0);
        return false;
    }
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0)
        return true;
    if (errno == ECONNREFUSED) {
        PostWithHost(kError, kConnectRefused, where, errno);
        return false;
    }
    // EINPROGRESS is the normal answer of a non-blocking connect. After EINTR the attempt also
    // goes on in the background, so both lead to the wait below.
    if (errno != EINPROGRESS && errno != EALREADY && errno != EINTR) {
        PostWithHost(kSevere, kConnectFailed, where, errno);
        return false;
    }
    const int ready = WaitFor(socket_, POLLOUT, connectTimeoutMs_);
    if (ready < 0) {
        PostWithHost(kSevere, kConnectWaitFailed, where, errno);
        return false;
    }
    if (ready == 0) {
        PostLinkError(kError, kConnectTimedOut, 0);
        return false;
    }
    // A socket polls ready after a failed attempt too, so SO_ERROR gives the real outcome: 0 means
    // connected, ECONNREFUSED posts 1014 and other errors post 1024.
    int pending = 0;
    socklen_t length = sizeof pending;
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        pending = errno;
    if (pending == 0)
        return true;
    PostWithHost(kError, pending == ECONNREFUSED ? kConnectRefused : kConnectError, where, pending);
    return false;
}

// Failures return -1 but leave state_ at kConnected; the caller has to call Close before Open can
// connect anew.
int IpDevice::Read(std::span<std::uint8_t> bytes)
{
    if (state_ != kConnected) {
        PostLinkError(kError, kReadNotConnected, 0);
        return -1;
    }
    const int ready = WaitFor(socket_, POLLIN, readTimeoutMs_);
    if (ready < 0) {
        PostLinkError(kSevere, kReadWaitFailed, errno);
        return -1;
    }
    if (ready == 0)
        return 0;
    // A full line buffer asks for nothing: the line can never be completed.
    if (bytes.empty()) {
        PostLinkError(kError, kClosedByPeer, 0);
        return -1;
    }
    // Data may be gone although poll reported it, so EAGAIN counts as nothing received and not as
    // a broken link.
    const ssize_t n = recv(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        PostLinkError(kError, kReceiveFailed, errno);
        return -1;
    }
    // For a stream socket, 0 bytes means the peer closed its side. This is unambiguous because an
    // empty buffer was turned away above.
    if (n == 0) {
        PostLinkError(kError, kClosedByPeer, 0);
        return -1;
    }
    return static_cast<int>(n);
}

// Returns the bytes taken by the system, which can be fewer than given, 0 when the socket was not
// ready in time, or -1 on failure.
int IpDevice::Send(std::span<const std::uint8_t> bytes)
{
    if (state_ != kConnected) {
        PostLinkError(kError, kWriteNotConnected, 0);
        return -1;
    }
    const int ready = WaitFor(socket_, POLLOUT, writeTimeoutMs_);
    if (ready < 0) {
        PostLinkError(kError, kWriteWaitFailed, errno);
        return -1;
    }
    if (ready == 0)
        return 0;
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // ends the process by default; now it is reported as an error.
    const ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        PostLinkError(kError, kSendFailed, errno);
        return -1;
    }
    return static_cast<int>(n);
}

// Makes one attempt and does not send the rest: if 12 of 20 bytes are taken, the result is false
// although those 12 are already on their way. A time-out gives false as well.
bool IpDevice::Write(std::span<const std::uint8_t> bytes)
{
    return Send(bytes) == static_cast<int>(bytes.size());
}

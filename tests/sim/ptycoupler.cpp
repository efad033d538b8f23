// ptycoupler.cpp — the pseudo-terminal coupler: link folder, frame cutting, echo, answers, pacing.
#include "tests/sim/ptycoupler.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/serialline.h"
#include "protocol/telegramframe.h"
#include "tests/sim/couplerinterface.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCouplerPollSliceMs = 5;

bool BytesWaiting(int fd)
{
    int waiting = 0;
    return ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

}  // namespace

PtyCoupler::PtyCoupler(std::string product, std::string serial)
    : product_(std::move(product)), serial_(std::move(serial)),
      keepsWaitingFrames_(product_.find("TFZ2") != std::string::npos || product_.find("VHZ") != std::string::npos)
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        return;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Raw from the start: the line discipline must not echo or translate before the program opens it.
    SetSerialLine(slave_, 9600);
    char pattern[] = "/tmp/kivptycoupler.XXXXXX";
    if (mkdtemp(pattern))
        folder_ = pattern;
    std::error_code error;
    fs::create_symlink(name, folder_ / ("usb-KIV_" + product_ + "_" + serial_ + "-if00-port0"), error);
    thread_ = std::thread([this] { Loop(); });
}

PtyCoupler::~PtyCoupler()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    std::error_code error;
    if (!folder_.empty())
        fs::remove_all(folder_, error);
}

void PtyCoupler::SetInterfaceIdentity(std::vector<std::uint8_t> identity)
{
    std::lock_guard lock(mutex_);
    identity_ = std::move(identity);
}

void PtyCoupler::SetResponder(FrameResponder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void PtyCoupler::Inject(std::span<const std::uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    injected_.insert(injected_.end(), bytes.begin(), bytes.end());
}

std::vector<PtyCoupler::Chunk> PtyCoupler::Received()
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<Telegram> PtyCoupler::Frames()
{
    std::lock_guard lock(mutex_);
    return frames_;
}

void PtyCoupler::ClearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
    frames_.clear();
}

int PtyCoupler::CurrentBaud() const
{
    return GetSerialBaud(slave_);
}

void PtyCoupler::Loop()
{
    std::vector<std::uint8_t> buffer(512);
    while (!stop_.load()) {
        std::vector<std::uint8_t> injected;
        {
            std::lock_guard lock(mutex_);
            injected.swap(injected_);
        }
        if (!injected.empty())
            SendPaced(injected, LineClock::now());
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, kCouplerPollSliceMs) <= 0 || !(p.revents & POLLIN))
            continue;
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        const std::optional<LineClock::time_point> waitingSince = seenWaiting_;
        seenWaiting_.reset();
        if (n > 0)
            Take(std::span(buffer).first(static_cast<std::size_t>(n)), CurrentBaud(), waitingSince);
    }
}

void PtyCoupler::Take(std::span<const std::uint8_t> bytes, int baud, std::optional<LineClock::time_point> waitingSince)
{
    const LineClock::time_point readAt = LineClock::now();
    bool first = true;
    {
        std::lock_guard lock(mutex_);
        received_.push_back({{bytes.begin(), bytes.end()}, baud});
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    for (;;) {
        FoundTelegram found;
        const bool ok = FindTelegram(pending_, found);
        if (!ok) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(found.skipped));
            return;
        }
        const auto offset = found.start - pending_.data();
        std::vector<std::uint8_t> wire(pending_.begin() + offset, pending_.begin() + offset + found.length);
        Telegram frame;
        std::copy_n(found.start, found.length, frame.bytes.begin());   // FindTelegram restored byte 0
        pending_.erase(pending_.begin(), pending_.begin() + offset + found.length);
        // The echo goes back in wire form: FindTelegram turned byte 0 around in the buffer.
        wire[0] = ReverseByteBits(wire[0]);
        FrameResponder responder;
        std::vector<std::uint8_t> identity;
        {
            std::lock_guard lock(mutex_);
            frames_.push_back(frame);
            responder = responder_;
            identity = identity_;
        }
        // The first frame was waiting since the coupler first saw bytes; the others since the read.
        const LineClock::time_point arrived = first && waitingSince ? *waitingSince : readAt;
        first = false;
        if (silent_.load())
            continue;
        SendPaced(wire, arrived);
        const auto request = std::span(frame.bytes).first(static_cast<std::size_t>(found.length));
        std::vector<Telegram> answers = AnswerInterfaceQuery(request, identity);
        if (answers.empty() && responder)
            answers = responder(request);
        // The answers follow the echo on the line without a gap.
        for (const Telegram& answer : answers)
            SendPaced(std::span(answer.bytes).first(static_cast<std::size_t>(GetTelegramLength(answer))), lineFree_);
    }
}

// Each byte leaves when the line would have carried it: ten bits a byte (start, eight data
// bits, stop) at the rate the line runs at now, so a busy line keeps delivering bytes one after another.
// Bytes whose time has passed while the coupler thread slept go out together, so its own lateness
// never stretches the line; the line's time goes on from one call to the next.
void PtyCoupler::SendPaced(std::span<const std::uint8_t> bytes, LineClock::time_point start)
{
    const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / LineBaud());
    auto due = std::max(start, lineFree_);
    std::size_t done = 0;
    for (int attempt = 0; attempt < 100000 && done < bytes.size(); ++attempt) {
        due += byteTime;
        std::this_thread::sleep_until(due);
        std::size_t ready = 1;
        while (done + ready < bytes.size() && due + byteTime <= LineClock::now()) {
            due += byteTime;
            ++ready;
        }
        const ssize_t n = write(master_, bytes.data() + done, ready);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            bytesSent_ += static_cast<std::size_t>(n);
        }
        if (keepsWaitingFrames_ && !seenWaiting_ && BytesWaiting(master_))
            seenWaiting_ = LineClock::now();
    }
    lineFree_ = due;
}

// faketransport.cpp — the scripted byte link on a non-blocking pipe, and the session on it.
#include "tests/support/faketransport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "protocol/telegramframe.h"

// Stands in for a bus connection with one non-blocking pipe: injected bytes go in at the write end
// and Read takes them out at the other. Write captures the telegram, echoes it into the pipe when
// asked to, and then runs the responder, so an answer injected there is read after the echo. The
// mutex guards the connect script, the captured telegrams and the responder; the flags and the
// attempt counter are atomics. The session opens the link in Connect, and its receive loop drains
// the pipe into the session's byte processing.
FakeTransport::FakeTransport()
{
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        readFd_ = fds[0];
        writeFd_ = fds[1];
    }
}

FakeTransport::~FakeTransport()
{
    if (readFd_ >= 0)
        close(readFd_);
    if (writeFd_ >= 0)
        close(writeFd_);
}

void FakeTransport::ScriptConnects(std::initializer_list<bool> results)
{
    std::lock_guard lock(mutex_);
    connectScript_.assign(results.begin(), results.end());
}

void FakeTransport::Inject(std::span<const std::uint8_t> bytes)
{
    [[maybe_unused]] const ssize_t n = write(writeFd_, bytes.data(), bytes.size());
}

void FakeTransport::InjectTelegram(const Telegram& wireForm)
{
    Inject(std::span(wireForm.bytes).first(static_cast<std::size_t>(GetTelegramLength(wireForm))));
}

std::vector<Telegram> FakeTransport::Written()
{
    std::lock_guard lock(mutex_);
    return written_;
}

void FakeTransport::ClearWritten()
{
    std::lock_guard lock(mutex_);
    written_.clear();
}

bool FakeTransport::Open()
{
    ++connectAttempts_;
    bool ok = true;
    {
        // Each Open uses up one scripted result: after {false, true} the first attempt fails, and
        // the second and all later ones succeed.
        std::lock_guard lock(mutex_);
        if (!connectScript_.empty()) {
            ok = connectScript_.front();
            connectScript_.pop_front();
        }
    }
    open_ = ok;
    return ok;
}

void FakeTransport::Close()
{
    open_ = false;
}

bool FakeTransport::Write(std::span<const std::uint8_t> bytes)
{
    if (!open_.load() || failWrites_.load())
        return false;
    Telegram t;
    // A write longer than the telegram buffer is cut in the captured copy, while the echo still
    // carries all its bytes.
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), t.bytes.size()), t.bytes.begin());
    {
        std::lock_guard lock(mutex_);
        written_.push_back(t);
    }
    if (echo_.load())
        Inject(bytes);
    // The responder is copied out and called without the lock: the mutex is not recursive, so a
    // responder calling Written or SetResponder would otherwise deadlock.
    std::function<void(const Telegram&)> responder;
    {
        std::lock_guard lock(mutex_);
        responder = responder_;
    }
    if (responder)
        responder(t);
    return true;
}

void FakeTransport::SetResponder(std::function<void(const Telegram&)> responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

int FakeTransport::Read(std::span<std::uint8_t> bytes)
{
    const ssize_t n = read(readFd_, bytes.data(), bytes.size());
    // An empty pipe makes read return -1, which becomes 0 here, so the caller cannot tell "nothing
    // waiting" from an error.
    return n > 0 ? static_cast<int>(n) : 0;
}

int FakeTransport::PollHandle() const
{
    // Closing only hides the descriptor; the pipe itself lives until the destructor, and unread
    // bytes stay in it across a reconnect.
    return open_.load() ? readFd_ : -1;
}

bool ScriptedSession::Connect()
{
    if (!transport_->Open()) {
        SetState(SessionState::kConnectionLost);
        return false;
    }
    linkUp = 1;
    interfaceId = 0;
    SetState(SessionState::kSegmentBroadcast);
    return true;
}

void ScriptedSession::Disconnect()
{
    transport_->Close();
    linkUp = 0;
    SetState(SessionState::kStopped);
}

bool ScriptedSession::IsConnected()
{
    return linkUp.load() != 0 && transport_->IsOpen();
}

void ScriptedSession::ReceiveLoop()
{
    // One call handles at most 64 reads of 256 bytes, 16384 in all, so a responder that keeps
    // injecting answers cannot hold the loop forever.
    std::array<std::uint8_t, 256> chunk{};
    for (int rounds = 0; rounds < 64; ++rounds) {
        const int n = transport_->Read(chunk);
        if (n <= 0)
            return;
        ProcessReceivedBytes(std::span(chunk).first(static_cast<std::size_t>(n)));
    }
}

bool ScriptedSession::SendTelegram(const Telegram& telegram, int length)
{
    if (transport_->Write(std::span(telegram.bytes).first(static_cast<std::size_t>(length))))
        return true;
    SetState(SessionState::kConnectionLost);
    return false;
}

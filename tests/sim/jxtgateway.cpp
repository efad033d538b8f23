// jxtgateway.cpp — the loopback gateway's accept loop, its side of the login and the telegram lines.
#include "tests/sim/jxtgateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "buscommunication/jxtlines.h"
#include "buscommunication/jxtsecuritymanager.h"
#include "buscommunication/loginanswer.h"
#include "buscommunication/randomsource.h"
#include "common/base64.h"
#include "protocol/telegramframe.h"
#include "tests/sim/couplerinterface.h"

namespace {

// One background thread accepts a loopback client, and Serve alternates between sending the queued
// outbox and cutting received bytes into LF-terminated lines for HandleLine. That method walks the
// login and the key exchange; an accepted "!NAK" sets native_, which lets "#" lines through to
// HandleTelegramLine for decrypting, recording, echoing and answering. Calls from the test thread
// work through atomics or behind mutex_, and the gateway thread picks up their effect on its next
// pass. When a client leaves, its key and unsent lines go with it.
constexpr int kPollSliceMs = 5;
constexpr std::size_t kChallengeLength = 16;
constexpr std::size_t kMaxLine = 4096;

}  // namespace

// A failed socket step leaves port_ at 0 and starts no thread; the destructor still closes a
// listener that was opened.
JxtGateway::JxtGateway(Options options) : options_(std::move(options))
{
    echo_ = options_.echo;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // Started last, because Loop reads listener_ without a lock.
    thread_ = std::thread([this] { Loop(); });
}

// Joins before closing, since the thread may still be polling listener_ or serving a client; its
// waits for input last at most 5 ms before it looks at stop_ again.
JxtGateway::~JxtGateway()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
}

void JxtGateway::SetResponder(FrameResponder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

// A line queued while nobody is connected waits for the next client and goes out after its
// greeting.
void JxtGateway::SendLine(const std::string& line)
{
    std::lock_guard lock(mutex_);
    outbox_.push_back(line + "\n");
}

void JxtGateway::SendTelegram(const Telegram& wireForm)
{
    std::lock_guard lock(mutex_);
    // The key exists from "!NAE" on; before that there is nothing to encrypt with, and the
    // telegram is dropped silently.
    if (security_)
        outbox_.push_back(
            EncodeTelegramLine(std::span(wireForm.bytes).first(static_cast<std::size_t>(GetTelegramLength(wireForm))), *security_));
}

void JxtGateway::DropClient()
{
    drop_ = true;
}

std::vector<std::string> JxtGateway::Lines()
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<Telegram> JxtGateway::Telegrams()
{
    std::lock_guard lock(mutex_);
    return telegrams_;
}

void JxtGateway::Loop()
{
    while (!stop_.load()) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, kPollSliceMs) <= 0)
            continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ++connections_;
        Serve(client);
        {
            // Under the lock because SendTelegram tests security_ from another thread; the next
            // client has to exchange a key again.
            std::lock_guard lock(mutex_);
            security_.reset();
            outbox_.clear();
        }
        native_ = false;
        close(client);
    }
}

void JxtGateway::Serve(int client)
{
    drop_ = false;
    challenge_.clear();
    Send(client, "KIV-JXT/IP 1.0\nUsername:\n");
    std::string pending;
    std::array<char, 512> buffer{};
    while (!stop_.load() && !drop_.load()) {
        std::vector<std::string> outbox;
        {
            std::lock_guard lock(mutex_);
            // Taking the lines out first keeps the lock free during send, so a slow client cannot
            // hold up the test thread.
            outbox.swap(outbox_);
        }
        for (const std::string& text : outbox)
            Send(client, text);
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, kPollSliceMs) <= 0)
            continue;
        const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return;
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        // One read may bring several lines or part of one: after "!NAE", LF, "^pi" the first line
        // is handled and "^pi" waits for more bytes.
        for (std::size_t lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n')) {
            const std::string line = pending.substr(0, lf);
            pending.erase(0, lf + 1);
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
            HandleLine(client, line);
        }
        // Checked after the complete lines are cut off, so the limit applies to an unfinished line
        // alone.
        if (pending.size() > kMaxLine)
            return;
    }
}

void JxtGateway::HandleLine(int client, const std::string& line)
{
    if (silent_.load())
        return;
    if (line == "@secure") {
        if (!options_.offerSecureLogin) {
            Send(client, "Password:\n");
            return;
        }
        std::array<std::uint8_t, 32> random{};
        FillRandom32(random);
        challenge_.assign(random.begin(), random.begin() + kChallengeLength);
        std::array<char, 32> text{};
        Base64Encode(challenge_, text);
        Send(client, std::string(text.data()) + "\n");
        return;
    }
    // Tested before the other commands, so even "!NAE" would count as the answer here; a second
    // "@secure" is caught above and draws a new challenge.
    if (!challenge_.empty()) {   // the line after the challenge answers it
        Sha1Digest expected{};
        ComputeLoginAnswer(challenge_, options_.user, options_.password, expected);
        std::array<char, 32> text{};
        Base64Encode(expected, text);
        // Cleared before comparing, so a challenge serves for one answer and a failed login needs
        // a new "@secure".
        challenge_.clear();
        if (line == text.data())
            Send(client, "OK\n$io:#KIV:connected\n");
        else
            Send(client, "Authentification failed.\n");
        return;
    }
    if (line == "!NAE") {
        if (options_.keyMode == KeyMode::Refuse) {
            Send(client, "(NAK:key?)\n");
            return;
        }
        if (options_.keyMode == KeyMode::Ignore)
            return;
        if (options_.keyMode == KeyMode::Already) {
            Send(client, "(NAE:already)\n");
            return;
        }
        auto security = std::make_unique<JXTSecurityManager>();
        security->SetPassword(options_.securePassword);
        std::array<std::uint8_t, kSecurityValueLength> value{};
        security->GetOwnValue(value);
        std::array<char, 48> text{};
        Base64Encode(value, text);
        {
            std::lock_guard lock(mutex_);
            security_ = std::move(security);
        }
        Send(client, "#" + std::string(text.data()) + "\n");
        return;
    }
    if (line.starts_with("!NAK")) {
        std::array<std::uint8_t, kHandshakeLength + 1> block{};
        bool accepted = false;
        {
            std::lock_guard lock(mutex_);
            // The order counts: without a prior "!NAE" the test stops at the null security_, and
            // the handshake is checked on the block decrypted just before.
            accepted = security_ && Base64Decode(line.substr(4), block) == kHandshakeLength &&
                       security_->DecryptTelegram(std::span(block).first(kHandshakeLength)) &&
                       security_->CheckHandshake(std::span(block).first(kHandshakeLength));
        }
        native_ = accepted;
        Send(client, accepted ? "(native ena)\n" : "(NAK:key?)\n");
        return;
    }
    if (line.starts_with("^ping")) {
        Send(client, "^pong\n");
        return;
    }
    if (line.starts_with('#') && native_.load())
        HandleTelegramLine(client, line.substr(1));
}

// Relies on native_ being set: that happens once security_ exists, and both are reset on this same
// thread, so the pointer is valid here.
void JxtGateway::HandleTelegramLine(int client, const std::string& text)
{
    Telegram telegram;
    int count = 0;
    FrameResponder responder;
    std::vector<std::string> out;
    {
        std::lock_guard lock(mutex_);
        count = DecodeTelegramLine(text, *security_, telegram);
        if (count == 0)
            return;
        // Copied before ValidateTelegram works on the buffer, because the echo must carry byte 0
        // in wire order.
        const Telegram wire = telegram;
        int length = 0;
        if (!ValidateTelegram(std::span(telegram.bytes).first(static_cast<std::size_t>(count)), length))
            return;
        telegrams_.push_back(telegram);
        responder = responder_;
        if (echo_.load())
            out.push_back(EncodeTelegramLine(std::span(wire.bytes).first(static_cast<std::size_t>(count)), *security_));
    }
    const auto request = std::span(telegram.bytes).first(static_cast<std::size_t>(count));
    // Asked without the lock, so a responder may call back into the gateway, SendLine for example,
    // without deadlock.
    std::vector<Telegram> answers = AnswerInterfaceQuery(request);
    if (answers.empty() && responder)
        answers = responder(request);
    for (const Telegram& answer : answers) {
        std::lock_guard lock(mutex_);
        out.push_back(EncodeTelegramLine(
            std::span(answer.bytes).first(static_cast<std::size_t>(GetTelegramLength(answer))), *security_));
    }
    for (const std::string& line : out)
        Send(client, line);
}

void JxtGateway::Send(int client, const std::string& text)
{
    std::size_t done = 0;
    for (int attempt = 0; attempt < 100 && done < text.size(); ++attempt) {
        // A short write continues with the rest. MSG_NOSIGNAL turns a write to a closed client
        // into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// fuzzgatewaylines.cpp — arbitrary gateway text through the line cutting, the login dialogue and the telegram lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "buscommunication/jxtlines.h"
#include "buscommunication/jxtlogin.h"
#include "buscommunication/jxtsecuritymanager.h"
#include "common/errorpost.h"
#include "protocol/telegramframe.h"
#include "tests/fuzz/fuzzsupport.h"

// Plays the gateway's side of a connection: the input reaches the line buffer in reads of a chosen
// size, and each line cut from it goes to the login dialogue. Once the login is measuring, lines
// starting with '#' are also decoded as telegrams, with the security manager the login was given.
// A reply or telegram length out of range traps, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    return 0;
}

namespace {

void CheckTelegramLine(std::string_view text, const JXTSecurityManager& security)
{
    Telegram telegram;
    const int count = DecodeTelegramLine(text, security, telegram);
    // A count of 0 means the line held no telegram and is fine; other counts must lie within the
    // telegram limits before they size the span below.
    if (count != 0 && (count < kMinTelegramLength || count > kMaxTelegramLength))
        __builtin_trap();
    int length = 0;
    if (count != 0)
        ValidateTelegram(std::span(telegram.bytes).first(static_cast<std::size_t>(count)), length);
}

}  // namespace

// Byte 0: how many bytes each read delivers (1..256); the rest is what the gateway sends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t chunk = static_cast<std::size_t>(data[0]) + 1;
    std::span<const std::uint8_t> stream(data + 1, size - 1);

    JXTSecurityManager security;
    security.SetPassword("fuzzing-secret");
    JxtLogin login(security, "installer", "bus-pass");
    JxtLineBuffer lines;
    bool ended = false;
    while (!stream.empty() && !ended) {
        const std::span<std::uint8_t> room = lines.FreeSpace();
        if (room.empty())
            break;   // the session gives the connection up here
        // None of the three can be 0 here, so each round takes at least one byte and the loop
        // ends.
        const std::size_t n = std::min({chunk, room.size(), stream.size()});
        std::copy_n(stream.begin(), n, room.begin());
        lines.Commit(n);
        stream = stream.subspan(n);
        std::string_view line;
        while (!ended && lines.NextLine(line)) {
            const LoginReply reply = login.HandleLine(line);
            if (reply.text.size() > 64 || (!reply.text.empty() && reply.text.back() != '\n'))
                __builtin_trap();
            ended = reply.outcome == LoginOutcome::Lost || reply.outcome == LoginOutcome::Stop;
            // The step is read after the line was handled, so the line that brings the login to
            // measuring is checked as well.
            if (reply.outcome == LoginOutcome::Measure || login.Step() == JxtLogin::kMeasuring)
                if (line.starts_with('#'))
                    CheckTelegramLine(line.substr(1), security);
        }
    }
    // Discards the error messages posted during this input so that they do not pile up over the
    // run.
    DrainErrorMessages([](const std::string&) {});
    return 0;
}

// jxtlogin.cpp — the steps of the gateway login: banner, secure login, coupler notice, key exchange.
#include "buscommunication/jxtlogin.h"

#include <array>
#include <cstdint>

#include "buscommunication/digests.h"
#include "buscommunication/jxtsecuritymanager.h"
#include "buscommunication/linktrouble.h"
#include "buscommunication/loginanswer.h"
#include "common/base64.h"
#include "common/errormessage.h"
#include "common/errorpost.h"

namespace {

// Runs the gateway login as a state machine fed one received line at a time: step_ says which line
// is awaited, and each reply tells the session what to write and whether to go on. The path leads
// from banner and name prompt through the challenge and the coupler notice to the value exchange
// and native mode. The security manager needs its password before the peer value arrives, because
// the handshake is built right then.
constexpr int kPlainPasswordAsked = 211;
constexpr int kLoginRefused = 212;
constexpr int kKeyRefused = 225;
constexpr int kOnlyInClear = 224;
constexpr int kChallengeUnusable = 2019;
// Challenges longer than this are refused like undecodable ones.
constexpr std::size_t kMaxChallengeLength = 59;
// The "#" and 44 Base64 characters, the padded form of 32 bytes: 11 groups of four.
constexpr std::size_t kPeerValueLineLength = 45;

LoginReply Reply(LoginOutcome outcome, std::string text = {})
{
    return {outcome, std::move(text), false};
}

}  // namespace

LoginReply JxtLogin::HandleLine(std::string_view line)
{
    // "(NAE:already)" would mean telegrams in clear: it ends the login as a refused key does,
    // with its own reason.
    if (line == "(NAK:key?)" || line == "(NAE:already)") {
        // Tested ahead of the step, so either line ends the login at whatever point it comes.
        PostErrorMessage(kError, kSessionCategory, line == "(NAK:key?)" ? kKeyRefused : kOnlyInClear, 0);
        return Reply(LoginOutcome::Stop);
    }
    switch (step_) {
    case 1:
        if (line == "KIV-JXT/IP 1.0")
            step_ = 2;
        return Reply(LoginOutcome::Continue);
    case 2:
        if (line != "Username:")
            return Reply(LoginOutcome::Continue);
        step_ = 3;
        // Asks for the challenge login in place of a user name; the name itself only enters the
        // computed answer.
        return Reply(LoginOutcome::Continue, "@secure\n");
    case 3:
        // A password prompt here means the gateway wants it in clear, so nothing is written and
        // the connection is given up.
        if (line == "Password:") {
            PostLinkTrouble(kError, kSessionCategory, kPlainPasswordAsked, 0);
            return Reply(LoginOutcome::Lost);
        }
        return AnswerChallenge(line);
    case 4:
        if (line == "OK") {
            step_ = 5;
            return Reply(LoginOutcome::LoggedIn);
        }
        if (line == "Authentification failed.") {
            PostErrorMessage(kError, kSessionCategory, kLoginRefused, 0);
            return Reply(LoginOutcome::Stop);
        }
        return Reply(LoginOutcome::Continue);
    case 5:
        // Searched within the line, so text around the notice does not matter.
        if (line.find("$io:#KIV:connected") == std::string_view::npos)
            return Reply(LoginOutcome::Continue);
        step_ = 6;
        // Built by hand because Reply() leaves couplerConnected false.
        return {LoginOutcome::Continue, "!NAE\n", true};
    case 6:
        return AnswerPeerValue(line);
    case 7:
        if (line != "(native ena)")
            return Reply(LoginOutcome::Continue);
        step_ = kMeasuring;
        return Reply(LoginOutcome::NativeMode);
    default:
        return Reply(line.starts_with('#') ? LoginOutcome::Measure : LoginOutcome::Continue);
    }
}

LoginReply JxtLogin::AnswerChallenge(std::string_view line)
{
    std::array<std::uint8_t, kMaxChallengeLength + 1> challenge{};
    const int length = line.empty() ? -1 : Base64Decode(line, challenge);
    Sha1Digest answer{};
    // The length test must come first: a negative length cast to size_t would ask first() for a
    // huge span.
    if (length <= 0 ||
        !ComputeLoginAnswer(std::span(challenge).first(static_cast<std::size_t>(length)), user_, password_, answer)) {
        PostLinkTrouble(kSevere, kLoginCategory, kChallengeUnusable, 0);
        return Reply(LoginOutcome::Lost);
    }
    // 20 digest bytes make 28 characters, plus the closing zero that the string built from
    // text.data() relies on.
    std::array<char, 29> text{};
    Base64Encode(answer, text);
    step_ = 4;
    return Reply(LoginOutcome::Continue, std::string(text.data()) + "\n");
}

LoginReply JxtLogin::AnswerPeerValue(std::string_view line)
{
    if (!line.starts_with('#') || line.size() != kPeerValueLineLength)
        return Reply(LoginOutcome::Continue);
    std::array<std::uint8_t, kSecurityValueLength + 1> value{};
    // Accepting the value also derives the session key, which the encryption of the handshake
    // below already uses; the two steps cannot change places.
    if (Base64Decode(line.substr(1), value) != kSecurityValueLength ||
        !security_.AcceptPeerValue(std::span(value).first(kSecurityValueLength)))
        return Reply(LoginOutcome::Lost);
    std::array<std::uint8_t, kHandshakeLength> block{};
    if (security_.BuildHandshake(block) <= 0 || !security_.EncryptTelegram(block))
        return Reply(LoginOutcome::Lost);
    std::array<char, 45> text{};
    Base64Encode(block, text);
    step_ = 7;
    return Reply(LoginOutcome::Continue, "!NAK" + std::string(text.data()) + "\n");
}

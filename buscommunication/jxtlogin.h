// jxtlogin.h — the gateway's login dialogue, line by line: secure login, key exchange, native mode.
#pragma once

#include <string>
#include <string_view>

class SecurityManagerBase;

// What the session does after one line of the dialogue.
enum class LoginOutcome {
    Continue,     // nothing, or write `text` and go on
    LoggedIn,     // the password was accepted: start the keep-alive pings
    Lost,         // the dialogue failed; a new connection may succeed
    Stop,         // the gateway refused: retrying cannot help
    NativeMode,   // the encrypted telegram mode is on
    Measure,      // a telegram line of the round-trip measurement
};

struct LoginReply {
    LoginOutcome outcome = LoginOutcome::Continue;
    std::string text;               // a line to write, with its LF; empty for none
    bool couplerConnected = false;  // the gateway reported its bus coupler connected
};

// The password never travels: the challenge is answered with an HMAC, and the telegram key
// comes from the exchanged value. Refusals are reported as error messages here.
class JxtLogin {
public:
    static constexpr int kMeasuring = 8;

    JxtLogin(SecurityManagerBase& security, std::string_view user, std::string_view password)
        : security_(security), user_(user), password_(password)
    {
    }

    LoginReply HandleLine(std::string_view line);
    int Step() const { return step_; }

private:
    LoginReply AnswerChallenge(std::string_view line);
    LoginReply AnswerPeerValue(std::string_view line);

    SecurityManagerBase& security_;
    std::string user_;
    std::string password_;
    int step_ = 1;
};

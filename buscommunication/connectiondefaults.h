// connectiondefaults.h — the settings of the next bus connection, and the session made from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class SessionBase;

// Filled by the connect dialog on the user-interface thread. No login name or password is
// built in: the user enters them, and the security password comes from the settings.
struct ConnectionDefaults {
    std::string loginName;        // gateway login name, at most 32 characters
    std::string password;         // gateway password, at most 32 characters
    std::string securePassword;   // password of the secure login; empty: the settings' one; refused when 7 characters or fewer
    std::string host = "192.168.1.100";
    int port = 4114;
    bool overLan = true;          // true: the TCP gateway, false: the USB coupler
    std::string adapterName;      // empty: the first attached coupler
};
ConnectionDefaults& GetConnectionDefaults();

// The option word of the connect dialog: its button's choice and flags b, c, and its two check
// boxes d, e. Stored as the word the next ConnectBus puts into the model flags.
std::uint32_t SetConnectionOptions(int choice, bool b, bool c, bool d, bool e);

// The session of the chosen way to the bus, filled in from the defaults; null when the
// security password is refused (reported by the security manager).
std::shared_ptr<SessionBase> MakeSessionFromDefaults();

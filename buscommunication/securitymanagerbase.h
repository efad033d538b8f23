// securitymanagerbase.h — what a session needs of a secure-login and telegram-cipher component.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Lets a session exchange values with its peer, set a password, build and check a handshake block
// and cipher telegrams in the caller's buffer without knowing the implementation. The bool results
// let an implementation report a refusal or failure.
class SecurityManagerBase {
public:
    virtual ~SecurityManagerBase() = default;
    virtual bool AcceptPeerValue(std::span<const std::uint8_t> value) = 0;
    virtual bool SetPassword(std::string_view text) = 0;
    virtual void CreateOwnValue() = 0;
    virtual bool GetOwnValue(std::span<std::uint8_t> destination) const = 0;
    virtual int BuildHandshake(std::span<std::uint8_t> block) = 0;
    virtual bool CheckHandshake(std::span<const std::uint8_t> block) = 0;
    virtual bool EncryptTelegram(std::span<std::uint8_t> bytes) const = 0;
    virtual bool DecryptTelegram(std::span<std::uint8_t> bytes) const = 0;
};

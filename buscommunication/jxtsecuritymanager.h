// jxtsecuritymanager.h — key exchange, password handshake and telegram cipher of the secure gateway link.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "buscommunication/digests.h"
#include "buscommunication/securitymanagerbase.h"

inline constexpr int kSecurityValueLength = 32;
inline constexpr int kHandshakeLength = 32;

// Every refusal is posted as a severe error of the security category with one of these codes.
inline constexpr int kPeerValueRefused = 3016;
inline constexpr int kPasswordRefused = 3017;
inline constexpr int kOwnValueLengthWrong = 3018;
inline constexpr int kHandshakeLengthWrong = 3019;
inline constexpr int kHandshakeBufferShort = 3020;
inline constexpr int kHandshakeWithoutPassword = 3021;
inline constexpr int kEncryptTooLong = 3023;
inline constexpr int kDecryptTooLong = 3024;

// True for 32 bytes in which no byte value occurs more than 3 times.
bool IsAcceptableValue(std::span<const std::uint8_t> value);

// One per gateway session. Both sides derive the session key from one exchanged random
// value; the handshake proves that the peer knows the same security password. A manager
// accepts one peer only, and no two live managers of the process accept the same peer.
class JXTSecurityManager final : public SecurityManagerBase {
public:
    JXTSecurityManager();
    ~JXTSecurityManager() override;
    JXTSecurityManager(const JXTSecurityManager&) = delete;
    JXTSecurityManager& operator=(const JXTSecurityManager&) = delete;

    bool AcceptPeerValue(std::span<const std::uint8_t> value) override;
    bool SetPassword(std::string_view text) override;
    void CreateOwnValue() override;
    bool GetOwnValue(std::span<std::uint8_t> destination) const override;
    int BuildHandshake(std::span<std::uint8_t> block) override;
    bool CheckHandshake(std::span<const std::uint8_t> block) override;
    bool EncryptTelegram(std::span<std::uint8_t> bytes) const override;
    bool DecryptTelegram(std::span<std::uint8_t> bytes) const override;

private:
    void DeriveSessionKey(std::span<const std::uint8_t, kSecurityValueLength> value);
    bool XorWithKey(std::span<std::uint8_t> bytes, int errorCode) const;

    std::array<std::uint8_t, kSecurityValueLength> sessionKey_{};
    std::array<std::uint8_t, kSecurityValueLength> ownValue_{};
    Md5Digest acceptedToken_{};    // all zero until a peer's handshake was accepted
    Md5Digest passwordDigest_{};   // all zero until SetPassword
};

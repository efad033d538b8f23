// jxtsecuritymanager.cpp — session key derivation, handshake blocks and the accepted-peer registry.
#include "buscommunication/jxtsecuritymanager.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <openssl/crypto.h>

#include "buscommunication/randomsource.h"
#include "buscommunication/securityconstants.h"
#include "common/byteorder.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "protocol/crc.h"

namespace {

// Derives the session key from an exchanged value, builds and checks the handshake that shows
// knowledge of the security password, and XORs telegrams with the key. The constructor derives a
// first key from an own value; AcceptPeerValue replaces it with one from the peer's value.
// SetPassword has to come before either handshake method can succeed. An accepted peer's digest
// sits in a registry shared by all managers, guarded by a mutex, until the destructor removes it.
constexpr int kMaxSameByte = 3;
constexpr int kRandomAttempts = 100;   // the last one takes the fallback value
// Tag and CRC share a 16-byte digest block, so a tag of more than 14 bytes would push the CRC past
// its end.
constexpr std::size_t kTagLength = std::tuple_size_v<decltype(kHandshakeTag)>;

// Peers accepted by live managers, so that one handshake cannot open two sessions.
std::mutex registryMutex;
std::set<Md5Digest> acceptedTokens;

// Returns false so that a caller can report and refuse in one statement.
bool Refuse(int code)
{
    PostErrorMessage(kSevere, kSecurityCategory, code, 0);
    return false;
}

// All zero stands for "not set" in the digests here: no password yet, or no accepted peer.
template <std::size_t N>
bool IsAllZero(const std::array<std::uint8_t, N>& bytes)
{
    return std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
}

Md5Digest Md5Of(std::span<const std::uint8_t> bytes)
{
    Md5Digest digest{};
    Md5Bytes(bytes.data(), bytes.size(), digest);
    return digest;
}

// The CRC that closes the handshake: over the password digest followed by the tag.
std::uint16_t HandshakeCrc(const Md5Digest& digest, std::span<const std::uint8_t> tag)
{
    std::array<std::uint8_t, 16 + kTagLength> covered{};
    std::ranges::copy(digest, covered.begin());
    std::ranges::copy(tag, covered.begin() + 16);
    return ComputeCrc16(covered);
}

// Puts the four bits of a at the even and the four bits of b at the odd bit positions.
std::uint8_t InterleaveNibbles(unsigned a, unsigned b)
{
    unsigned out = 0;
    // With a = 0xC and b = 0xA, a fills bits 4 and 6 (0x50) and b fills bits 3 and 7 (0x88),
    // giving 0xD8.
    for (int bit = 0; bit < 4; ++bit)
        out |= (a >> bit & 1) << (2 * bit) | (b >> bit & 1) << (2 * bit + 1);
    return static_cast<std::uint8_t>(out);
}

// Undoes InterleaveNibbles for a; shifting the byte right by one first yields b. 0xD8 gives 0xC,
// and 0xD8 >> 1 gives 0xA.
unsigned EvenBits(unsigned byte)
{
    unsigned out = 0;
    for (int bit = 0; bit < 4; ++bit)
        out |= (byte >> (2 * bit) & 1) << bit;
    return out;
}

}  // namespace

bool IsAcceptableValue(std::span<const std::uint8_t> value)
{
    if (value.size() != kSecurityValueLength)
        return false;
    std::array<int, 256> counts{};
    for (const std::uint8_t b : value) {
        // The fourth occurrence of a byte refuses the value, wherever the copies stand.
        if (++counts[b] > kMaxSameByte)
            return false;
    }
    return true;
}

JXTSecurityManager::JXTSecurityManager()
{
    CreateOwnValue();
}

JXTSecurityManager::~JXTSecurityManager()
{
    // A zero token was never registered. Erasing a real one lets a later manager accept the same
    // digest again.
    if (IsAllZero(acceptedToken_))
        return;
    const std::lock_guard lock(registryMutex);
    acceptedTokens.erase(acceptedToken_);
}

void JXTSecurityManager::DeriveSessionKey(std::span<const std::uint8_t, kSecurityValueLength> value)
{
    std::array<std::uint8_t, kSecurityValueLength> masked{};
    for (std::size_t i = 0; i < masked.size(); ++i)
        masked[i] = value[i] ^ kExchangeMask[i];
    Md5Digest mixed = Md5Of(masked);
    for (std::size_t i = 0; i < mixed.size(); ++i)
        mixed[i] ^= kDigestConstant[i];
    const Md5Digest placed = Md5Of(mixed);
    // Works on a copy, since the constant table must stay the same for each derivation; 16 of its
    // entries are overwritten with the digest.
    std::array<std::uint8_t, 256> table = kKeyTable;
    for (std::size_t k = 0; k < placed.size(); ++k)
        table[kKeyTablePositions[k]] = placed[k];
    // The key is two digests of 16 bytes: that of the whole table, then the digest of that digest.
    const Md5Digest first = Md5Of(table);
    const Md5Digest second = Md5Of(first);
    std::ranges::copy(first, sessionKey_.begin());
    std::ranges::copy(second, sessionKey_.begin() + first.size());
}

bool JXTSecurityManager::AcceptPeerValue(std::span<const std::uint8_t> value)
{
    if (!IsAcceptableValue(value))
        return Refuse(kPeerValueRefused);
    // Reached only with an acceptable value, so a refused one leaves the previous key in force.
    DeriveSessionKey(value.first<kSecurityValueLength>());
    return true;
}

bool JXTSecurityManager::SetPassword(std::string_view text)
{
    constexpr std::size_t kMinPasswordLength = 8;
    if (text.size() < kMinPasswordLength)
        return Refuse(kPasswordRefused);
    // Only the digest is kept. A refused password returns earlier and leaves the digest of the
    // last accepted one.
    passwordDigest_ = Md5Of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return true;
}

void JXTSecurityManager::CreateOwnValue()
{
    std::array<std::uint8_t, kSecurityValueLength> value{};
    for (int attempt = 1; attempt <= kRandomAttempts; ++attempt) {
        // Attempts 1 to 99 draw random bytes and attempt 100 takes the constant, which bounds the
        // loop.
        if (attempt == kRandomAttempts)
            value = kFallbackValue;
        else
            FillRandom32(value);
        if (IsAcceptableValue(value))
            break;
    }
    ownValue_ = value;
    DeriveSessionKey(ownValue_);
}

bool JXTSecurityManager::GetOwnValue(std::span<std::uint8_t> destination) const
{
    if (destination.size() != ownValue_.size())
        return Refuse(kOwnValueLengthWrong);
    std::ranges::copy(ownValue_, destination.begin());
    return true;
}

int JXTSecurityManager::BuildHandshake(std::span<std::uint8_t> block)
{
    // A longer block is allowed; just its first kHandshakeLength bytes are written.
    if (block.size() < kHandshakeLength) {
        Refuse(kHandshakeBufferShort);
        return -1;
    }
    if (IsAllZero(passwordDigest_)) {
        Refuse(kHandshakeWithoutPassword);
        return -1;
    }
    const Md5Digest& a = passwordDigest_;
    Md5Digest b{};
    std::ranges::copy(kHandshakeTag, b.begin());
    const std::uint16_t crc = HandshakeCrc(a, kHandshakeTag);
    PutU16Le(b, kTagLength, crc);
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Low nibbles go to the even byte, high ones to the odd: a[k] = 0x1C and b[k] = 0x2A
        // become 0xD8 and 0x09. CheckHandshake depends on this exact layout.
        block[2 * k] = InterleaveNibbles(a[k] & 0x0Fu, b[k] & 0x0Fu);
        block[2 * k + 1] = InterleaveNibbles(a[k] >> 4, b[k] >> 4);
    }
    return kHandshakeLength;
}

bool JXTSecurityManager::CheckHandshake(std::span<const std::uint8_t> block)
{
    if (block.size() != kHandshakeLength)
        return Refuse(kHandshakeLengthWrong);
    Md5Digest a{};
    Md5Digest b{};
    for (std::size_t k = 0; k < a.size(); ++k) {
        const unsigned low = block[2 * k];
        const unsigned high = block[2 * k + 1];
        a[k] = static_cast<std::uint8_t>(EvenBits(low) | EvenBits(high) << 4);
        b[k] = static_cast<std::uint8_t>(EvenBits(low >> 1) | EvenBits(high >> 1) << 4);
    }
    const auto tag = std::span<const std::uint8_t>(b).first(kTagLength);
    const std::uint16_t crc = HandshakeCrc(a, tag);
    // Low byte first, as PutU16Le stored it. Failed content checks from here on return false
    // without posting an error, unlike a wrong length.
    if (b[kTagLength] != (crc & 0xFF) || b[kTagLength + 1] != crc >> 8)
        return false;
    if (!std::ranges::equal(tag, kHandshakeTag))
        return false;
    // A zero digest would equal an unset password, and a manager that already holds a peer takes
    // no second one.
    if (IsAllZero(a) || !IsAllZero(acceptedToken_))
        return false;
    // The peer must know the same security password; compared without an early exit.
    if (CRYPTO_memcmp(a.data(), passwordDigest_.data(), a.size()) != 0)
        return false;
    const std::lock_guard lock(registryMutex);
    // The digest equals this manager's own by now, so among live managers with the same password
    // only one can register it.
    if (!acceptedTokens.insert(a).second)
        return false;
    // Set only after the insert succeeded, so the destructor never erases another manager's entry.
    acceptedToken_ = a;
    return true;
}

bool JXTSecurityManager::XorWithKey(std::span<std::uint8_t> bytes, int errorCode) const
{
    // Tested before the first byte changes, so a refused telegram stays as it was.
    if (bytes.size() > sessionKey_.size())
        return Refuse(errorCode);
    // Each call starts at key byte 0, so a second pass restores the bytes: 0x3C with key byte 0x0F
    // gives 0x33, and 0x33 gives 0x3C again.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= sessionKey_[i];
    return true;
}

bool JXTSecurityManager::EncryptTelegram(std::span<std::uint8_t> bytes) const
{
    return XorWithKey(bytes, kEncryptTooLong);
}

bool JXTSecurityManager::DecryptTelegram(std::span<std::uint8_t> bytes) const
{
    return XorWithKey(bytes, kDecryptTooLong);
}

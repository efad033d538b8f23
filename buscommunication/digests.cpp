// digests.cpp — the message digests through OpenSSL's EVP interface.
#include "buscommunication/digests.h"

#include <algorithm>

#include <openssl/evp.h>

namespace {

// OpenSSL wants a real pointer even for an empty input.
const std::uint8_t kNothing = 0;

// Null passes only together with length 0; null with a length would make OpenSSL read through a
// null pointer.
bool IsUsable(const std::uint8_t* data, std::size_t length)
{
    return data != nullptr || length == 0;
}

const std::uint8_t* OrNothing(const std::uint8_t* data)
{
    return data != nullptr ? data : &kNothing;
}

template <std::size_t N>
bool Digest(const EVP_MD* type, const std::uint8_t* data, std::size_t length,
            std::array<std::uint8_t, N>& out)
{
    if (!IsUsable(data, length))
        return false;
    // OpenSSL writes into a buffer of its largest digest size, so a type whose output differs from
    // N cannot overrun the caller's array; the size check then refuses it.
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned size = 0;
    if (EVP_Digest(OrNothing(data), length, digest.data(), &size, type, nullptr) != 1 || size != N)
        return false;
    std::copy_n(digest.begin(), N, out.begin());
    return true;
}

}  // namespace

bool Md5Bytes(const std::uint8_t* data, std::size_t length, Md5Digest& out)
{
    return Digest(EVP_md5(), data, length, out);
}

bool Sha1Bytes(const std::uint8_t* data, std::size_t length, Sha1Digest& out)
{
    return Digest(EVP_sha1(), data, length, out);
}

bool HmacSha1(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* message,
              std::size_t messageLength, Sha1Digest& out)
{
    if (!IsUsable(key, keyLength) || !IsUsable(message, messageLength))
        return false;
    // The code goes into a local array first and reaches out only after the call and its size are
    // both checked.
    Sha1Digest mac{};
    std::size_t size = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, OrNothing(key), keyLength,
                  OrNothing(message), messageLength, mac.data(), mac.size(), &size) == nullptr
        || size != mac.size())
        return false;
    out = mac;
    return true;
}

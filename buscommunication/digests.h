// digests.h — MD5, SHA-1 and HMAC-SHA1 of byte strings for the gateway login.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha1Digest = std::array<std::uint8_t, 20>;

// Each returns false, leaving out untouched, when data is null with a non-zero length or
// the digest cannot be computed. An empty input gives the digest of the empty message.
bool Md5Bytes(const std::uint8_t* data, std::size_t length, Md5Digest& out);
bool Sha1Bytes(const std::uint8_t* data, std::size_t length, Sha1Digest& out);

// HMAC with SHA-1; a key longer than the 64-byte block is hashed first.
bool HmacSha1(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* message,
              std::size_t messageLength, Sha1Digest& out);

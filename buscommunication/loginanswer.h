// loginanswer.h — the answer to the gateway's login challenge, so the password never travels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "buscommunication/digests.h"

// HMAC-SHA1 keyed with the decoded challenge over the user name, one zero byte and the
// MD5 of the password. The session sends it Base64-encoded. False when it cannot be computed.
bool ComputeLoginAnswer(std::span<const std::uint8_t> challenge, std::string_view user,
                        std::string_view password, Sha1Digest& out);

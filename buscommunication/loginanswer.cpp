// loginanswer.cpp — the HMAC answer of the gateway's password login.
#include "buscommunication/loginanswer.h"

#include <vector>

// The password enters the HMAC only as its 16-byte MD5, and a failure of either hash step comes
// back as false.
bool ComputeLoginAnswer(std::span<const std::uint8_t> challenge, std::string_view user,
                        std::string_view password, Sha1Digest& out)
{
    Md5Digest passwordDigest{};
    if (!Md5Bytes(reinterpret_cast<const std::uint8_t*>(password.data()), password.size(), passwordDigest))
        return false;
    std::vector<std::uint8_t> message(user.begin(), user.end());
    // The zero byte separates name and digest: for the user "ab" the message is 2 + 1 + 16 = 19
    // bytes.
    message.push_back(0);
    message.insert(message.end(), passwordDigest.begin(), passwordDigest.end());
    return HmacSha1(challenge.data(), challenge.size(), message.data(), message.size(), out);
}

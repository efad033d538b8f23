// digeststests.cpp — MD5, SHA-1 and HMAC-SHA1 against the standards' vectors, and the login answer.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/base64.h"
#include "buscommunication/digests.h"
#include "tests/support/hexbytes.h"
#include "buscommunication/loginanswer.h"

namespace {

// Pairs an input with the digest it must give, written as HexText prints it: upper-case byte pairs
// with blanks between. The tests run published inputs through MD5, SHA-1 and HMAC-SHA1 and compare
// these texts, then check how null input is treated. The last test joins the parts: a decoded
// Base64 challenge, a user name and a password give a SHA-1 sized answer, which is encoded again
// for comparison.
struct DigestCase {
    std::string input;
    const char* digest;
};

}  // namespace

TEST(Digests, Md5MatchesTheStandardSuite)
{
    const DigestCase cases[] = {
        {"", "D4 1D 8C D9 8F 00 B2 04 E9 80 09 98 EC F8 42 7E"},
        {"a", "0C C1 75 B9 C0 F1 B6 A8 31 C3 99 E2 69 77 26 61"},
        {"abc", "90 01 50 98 3C D2 4F B0 D6 96 3F 7D 28 E1 7F 72"},
        {"message digest", "F9 6B 69 7D 7C B7 93 8D 52 5A 2F 31 AA F1 61 D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3 FC D3 D7 61 92 E4 00 7D FB 49 6C CA 67 E1 3B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D1 74 AB 98 D2 77 D9 F5 A5 61 1C 2C 9F 41 9D 9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57 ED F4 A2 2B E3 C9 55 AC 49 DA 2E 21 07 B6 7A"},
    };
    // The lengths cover the padding as well: 62 bytes leave no room for the end mark and the
    // 8-byte length in one 64-byte block, and 80 bytes exceed a block by themselves.
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.input);
        Md5Digest digest{};
        ASSERT_TRUE(Md5Bytes(TextBytes(c.input).data(), c.input.size(), digest));
        EXPECT_EQ(HexText(digest), c.digest);
    }
}

TEST(Digests, Sha1MatchesTheStandardVectors)
{
    const DigestCase cases[] = {
        {"", "DA 39 A3 EE 5E 6B 4B 0D 32 55 BF EF 95 60 18 90 AF D8 07 09"},
        {"abc", "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84 98 3E 44 1C 3B D2 6E BA AE 4A A1 F9 51 29 E5 E5 46 70 F1"},
        {std::string(1000000, 'a'), "34 AA 97 3C D4 C4 DA A4 F6 1E EB 2B DB AD 27 31 65 34 01 6F"},
    };
    // The 56-byte message needs a second block, since 56 + 1 + 8 is 65. The million letters fill
    // exactly 15625 blocks, so the padding gets a block of its own.
    for (const DigestCase& c : cases) {
        // Only the first 60 characters go into the trace, or a failure would print a million
        // letters.
        SCOPED_TRACE(c.input.substr(0, 60));
        Sha1Digest digest{};
        ASSERT_TRUE(Sha1Bytes(TextBytes(c.input).data(), c.input.size(), digest));
        EXPECT_EQ(HexText(digest), c.digest);
    }
}

TEST(Digests, NullInputWithALengthFails)
{
    Md5Digest md5{};
    // The fill value shows that a failed call leaves the output untouched.
    md5.fill(0xAA);
    EXPECT_FALSE(Md5Bytes(nullptr, 3, md5));
    EXPECT_EQ(md5[0], 0xAA);
    Sha1Digest sha1{};
    EXPECT_FALSE(Sha1Bytes(nullptr, 1, sha1));
    // The data is valid here, so the null key with a length must fail by itself.
    EXPECT_FALSE(HmacSha1(nullptr, 4, TextBytes("x").data(), 1, sha1));

    // A null pointer is accepted when the length is 0 and gives the same digest as the empty text
    // in the standard suite.
    ASSERT_TRUE(Md5Bytes(nullptr, 0, md5));   // the empty message
    EXPECT_EQ(HexText(md5), "D4 1D 8C D9 8F 00 B2 04 E9 80 09 98 EC F8 42 7E");
}

TEST(Digests, HmacSha1MatchesRfc2202)
{
    struct HmacCase {
        const char* name;
        std::vector<std::uint8_t> key;
        std::string data;
        const char* mac;
    };
    const std::vector<std::uint8_t> bigKey(80, 0xAA);   // longer than a block: hashed first
    const HmacCase cases[] = {
        {"1", std::vector<std::uint8_t>(20, 0x0B), "Hi There",
         "B6 17 31 86 55 05 72 64 E2 8B C0 B6 FB 37 8C 8E F1 46 BE 00"},
        {"2", HexBytes("4A 65 66 65"), "what do ya want for nothing?",
         "EF FC DF 6A E5 EB 2F A2 D2 74 16 D5 F1 84 DF 9C 25 9A 7C 79"},
        {"3", std::vector<std::uint8_t>(20, 0xAA), std::string(50, '\xDD'),
         "12 5D 73 42 B9 AC 11 CD 91 A3 9A F4 8A A1 7B 4F 63 F1 75 D3"},
        {"4", HexBytes("0102030405060708090A0B0C0D0E0F10111213141516171819"), std::string(50, '\xCD'),
         "4C 90 07 F4 02 62 50 C6 BC 84 14 F9 BF 50 C8 6C 2D 72 35 DA"},
        {"5", std::vector<std::uint8_t>(20, 0x0C), "Test With Truncation",
         "4C 1A 03 42 4B 55 E0 7F E7 F2 7B E1 D5 8B B9 32 4A 9A 5A 04"},
        {"6", bigKey, "Test Using Larger Than Block-Size Key - Hash Key First",
         "AA 4A E5 E1 52 72 D0 0E 95 70 56 37 CE 8A 3B 55 ED 40 21 12"},
        {"7", bigKey, "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "E8 E9 9D 0F 45 23 7D 78 6D 6B BA A7 96 5C 78 08 BB FF 1A 91"},
    };
    // The keys of 20, 4 and 25 bytes are shorter than the 64-byte block and are padded with zeros.
    // Only the 80-byte key takes the path that hashes it first, and case 7 adds data longer than a
    // block.
    for (const HmacCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sha1Digest mac{};
        ASSERT_TRUE(HmacSha1(c.key.data(), c.key.size(), TextBytes(c.data).data(), c.data.size(), mac));
        EXPECT_EQ(HexText(mac), c.mac);
    }
}

TEST(LoginAnswer, AnswersTheChallengeWithoutThePassword)
{
    std::array<std::uint8_t, 17> decoded{};
    ASSERT_EQ(Base64Decode("AAECAwQFBgcICQoLDA0ODw==", decoded), 16);
    // The array has 17 places but the challenge only 16 bytes, so the unused place is cut off
    // before it could enter the answer.
    const auto challenge = std::span(decoded).first(16);
    Sha1Digest answer{};
    ASSERT_TRUE(ComputeLoginAnswer(challenge, "admin", "secret", answer));
    // 20 bytes make seven groups of four characters, 28 in all. The extra place holds the zero
    // that the text comparison needs.
    std::array<char, 29> text{};
    ASSERT_EQ(Base64Encode(answer, text), 28);
    EXPECT_STREQ(text.data(), "7dVzyp+Xe9YJuyJsY9EHCe1tgxI=");

    Sha1Digest other{};
    // One letter in another case must change the answer, so the password is used exactly as typed.
    ASSERT_TRUE(ComputeLoginAnswer(challenge, "admin", "secreT", other));
    EXPECT_NE(other, answer);
}

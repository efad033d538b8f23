// securitymanagertests.cpp — key exchange, password handshake and telegram cipher of the secure gateway link.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "buscommunication/jxtsecuritymanager.h"
#include "buscommunication/securityconstants.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "protocol/crc.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"

namespace {

using Value = std::array<std::uint8_t, kSecurityValueLength>;
using Block = std::array<std::uint8_t, kHandshakeLength>;

// Plays both ends of the secure gateway link with JXTSecurityManager objects in one process. One
// end accepts the other's own value, which gives both the same key, and that key encrypts and
// decrypts telegrams in place. Separately, a password goes into a 32-byte handshake block that the
// other end checks. Two things outlive a single call: posted error messages, which the fixture
// drains before a test and PostedOnly drains after a refusal, and the claim on an accepted
// handshake, which lasts as long as the manager that accepted it.
constexpr const char* kPassword = "gateway-secret";

class SecurityManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        // Throws away messages left by earlier tests, since PostedOnly insists on exactly one.
        TakeErrors();
    }

    // The messages posted since the last call, as the messages tab would show them.
    static std::vector<std::string> TakeErrors()
    {
        std::vector<std::string> shown;
        DrainErrorMessages([&](const std::string& text) { shown.push_back(text); });
        return shown;
    }

    // True when exactly one message was posted and it is the security error `code`.
    static bool PostedOnly(int code)
    {
        const std::vector<std::string> shown = TakeErrors();
        // Builds the expected text from the code and looks for it in the posted one, so the
        // language texts must be loaded. The call empties the queue: asking twice about one error
        // fails the second time.
        const std::string detail = ErrorMessage(kSevere, kSecurityCategory, code, {}, 0).Detail();
        return shown.size() == 1 && shown[0].find(detail) != std::string::npos;
    }
};

Value OwnValueOf(const JXTSecurityManager& m)
{
    Value v{};
    // The helpers use EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(m.GetOwnValue(v));
    return v;
}

Value KeyOf(const JXTSecurityManager& m)
{
    // The cipher is an XOR with the key, so encrypting 32 zero bytes gives the key itself.
    Value zeros{};
    EXPECT_TRUE(m.EncryptTelegram(zeros));
    return zeros;
}

Block HandshakeOf(JXTSecurityManager& m)
{
    Block block{};
    // Needs an accepted password first; without one the call returns -1 and posts an error.
    EXPECT_EQ(m.BuildHandshake(block), kHandshakeLength);
    return block;
}

Md5Digest Md5Of(std::span<const std::uint8_t> bytes)
{
    Md5Digest d{};
    EXPECT_TRUE(Md5Bytes(bytes.data(), bytes.size(), d));
    return d;
}

}  // namespace

TEST_F(SecurityManager, PasswordNeedsEightCharacters)
{
    struct PasswordCase {
        const char* text;
        bool accepted;
    };
    // Seven and eight characters sit on either side of the limit.
    for (const PasswordCase& c : {PasswordCase{"", false}, {"1234567", false}, {"12345678", true}}) {
        SCOPED_TRACE(c.text);
        JXTSecurityManager m;
        EXPECT_EQ(m.SetPassword(c.text), c.accepted);
        if (c.accepted)
            EXPECT_TRUE(TakeErrors().empty());
        else
            EXPECT_TRUE(PostedOnly(kPasswordRefused));
    }
}

TEST_F(SecurityManager, PeersDeriveTheSameKeyFromOneExchangedValue)
{
    JXTSecurityManager gateway;
    JXTSecurityManager program;
    const Value gatewayValue = OwnValueOf(gateway);
    // Before the exchange each manager works with a value of its own, so the keys differ.
    EXPECT_NE(KeyOf(program), KeyOf(gateway));
    // One direction is enough: the program takes over the gateway's value while the gateway's key
    // stays as it was.
    ASSERT_TRUE(program.AcceptPeerValue(gatewayValue));
    EXPECT_EQ(KeyOf(program), KeyOf(gateway));


    // The exchange rule both ends must follow, worked out independently for the value 00 01 .. 1F.
    Value counting{};
    for (std::size_t i = 0; i < counting.size(); ++i)
        counting[i] = static_cast<std::uint8_t>(i);
    // The bytes 0 to 31 are all different, so the repeat rule lets them pass. Accepting a second
    // value replaces the key of the first exchange.
    ASSERT_TRUE(program.AcceptPeerValue(counting));
    EXPECT_EQ(HexText(KeyOf(program)),
              "1B 87 CB BF 37 64 CC 6E 21 D5 F9 2B EE C6 1B AC "
              "C9 05 C6 E4 EA 45 75 AD C4 5C 5C F0 93 7A EC 6A");
}

TEST_F(SecurityManager, TelegramsEncryptedByOnePeerDecryptByTheOther)
{
    JXTSecurityManager gateway;
    JXTSecurityManager program;
    ASSERT_TRUE(program.AcceptPeerValue(OwnValueOf(gateway)));

    const std::vector<std::uint8_t> telegram = HexBytes("80 0C 5B 00 10 7F 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D");
    // Encryption overwrites its argument, so the plain telegram is kept apart for the comparisons.
    std::vector<std::uint8_t> line = telegram;
    ASSERT_TRUE(program.EncryptTelegram(line));
    EXPECT_NE(line, telegram);
    const Value key = KeyOf(program);
    // Byte i is combined with key byte i, starting at 0 for this telegram; its 20 bytes use the
    // first 20 of the 32 key bytes.
    for (std::size_t i = 0; i < line.size(); ++i)
        EXPECT_EQ(line[i], telegram[i] ^ key[i]);
    ASSERT_TRUE(gateway.DecryptTelegram(line));
    EXPECT_EQ(line, telegram);
    EXPECT_TRUE(TakeErrors().empty());

    // One byte longer than the key, so the last byte would have no key byte. Both directions
    // refuse it with their own error code and leave the data as it was.
    std::vector<std::uint8_t> tooLong(33, 0x5A);
    EXPECT_FALSE(program.EncryptTelegram(tooLong));
    EXPECT_TRUE(PostedOnly(kEncryptTooLong));
    EXPECT_FALSE(program.DecryptTelegram(tooLong));
    EXPECT_TRUE(PostedOnly(kDecryptTooLong));
    EXPECT_EQ(tooLong, std::vector<std::uint8_t>(33, 0x5A));
}

TEST_F(SecurityManager, PeerValuesWithRepeatedBytesAreRefused)
{
    Value value{};
    // The multiples of 7 up to 31 * 7 = 217 fit into a byte, so all 32 values start out different.
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<std::uint8_t>(i * 7);
    value[1] = value[2] = value[3] = value[0];   // three repeats: four equal bytes
    const Value fourEqual = value;
    // 0xFE is 254, which no other byte holds, so exactly three equal bytes remain: the most that
    // is still accepted.
    value[3] = 0xFE;
    const Value threeEqual = value;

    EXPECT_TRUE(IsAcceptableValue(threeEqual));
    EXPECT_FALSE(IsAcceptableValue(fourEqual));
    EXPECT_FALSE(IsAcceptableValue(std::span(threeEqual).first(31)));

    JXTSecurityManager m;
    EXPECT_TRUE(m.AcceptPeerValue(threeEqual));
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_FALSE(m.AcceptPeerValue(fourEqual));
    EXPECT_TRUE(PostedOnly(kPeerValueRefused));
    // A value of the wrong length is refused with the same code as one with too many repeats.
    EXPECT_FALSE(m.AcceptPeerValue(std::span(threeEqual).first(31)));
    EXPECT_TRUE(PostedOnly(kPeerValueRefused));

    std::array<std::uint8_t, 31> shortBuffer{};
    EXPECT_FALSE(m.GetOwnValue(shortBuffer));
    EXPECT_TRUE(PostedOnly(kOwnValueLengthWrong));
}

TEST_F(SecurityManager, OwnValuesAreAcceptableAndUnpredictable)
{
    // The set drops duplicates, so its final size shows whether two managers ever drew the same
    // value.
    std::set<Value> seen;
    for (int i = 0; i < 10000; ++i) {
        JXTSecurityManager m;
        const Value v = OwnValueOf(m);
        ASSERT_TRUE(IsAcceptableValue(v)) << "draw " << i;
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10000u);
    // The fallback must meet the same rule, or a peer would refuse it.
    EXPECT_TRUE(IsAcceptableValue(kFallbackValue));
}

TEST_F(SecurityManager, HandshakeInterleavesPasswordDigestAndTag)
{
    JXTSecurityManager m;
    ASSERT_TRUE(m.SetPassword(kPassword));
    const Block block = HandshakeOf(m);

    const std::string password = kPassword;
    const Md5Digest a = Md5Of(TextBytes(password));
    // The CRC covers the password digest followed by the tag. It travels in the last two bytes of
    // the second half, low byte first.
    std::vector<std::uint8_t> covered(a.begin(), a.end());
    covered.insert(covered.end(), kHandshakeTag.begin(), kHandshakeTag.end());
    const std::uint16_t crc = ComputeCrc16(covered);
    std::array<std::uint8_t, 16> b{};
    std::ranges::copy(kHandshakeTag, b.begin());
    b[14] = static_cast<std::uint8_t>(crc & 0xFF);
    b[15] = static_cast<std::uint8_t>(crc >> 8);

    for (std::size_t k = 0; k < 16; ++k) {
        for (int bit = 0; bit < 8; ++bit) {
            // Each digest byte and its partner in b spread over two block bytes, digest bits on
            // even places and b bits on odd ones. For k = 3 and bit = 5 the block byte is 2 * 3 +
            // 1 = 7 and at is 2, so the digest bit is bit 2 and the b bit is bit 3.
            const std::uint8_t byte = block[2 * k + static_cast<std::size_t>(bit / 4)];
            const int at = 2 * (bit % 4);
            EXPECT_EQ(byte >> at & 1, a[k] >> bit & 1) << "A byte " << k << " bit " << bit;
            EXPECT_EQ(byte >> (at + 1) & 1, b[k] >> bit & 1) << "B byte " << k << " bit " << bit;
        }
    }
}

TEST_F(SecurityManager, HandshakeProvesTheSamePasswordOncePerProcess)
{
    JXTSecurityManager gateway;
    ASSERT_TRUE(gateway.SetPassword(kPassword));
    const Block block = HandshakeOf(gateway);
    JXTSecurityManager stranger;
    ASSERT_TRUE(stranger.SetPassword("another-password"));

    // Held by pointer so that the test can destroy it while second lives on.
    auto first = std::make_unique<JXTSecurityManager>();
    ASSERT_TRUE(first->SetPassword(kPassword));
    // A refused block must not use up the manager's one acceptance; the good block still has to
    // pass after all these failures.
    EXPECT_FALSE(first->CheckHandshake(HandshakeOf(stranger)));
    struct Flip {
        const char* name;
        std::size_t byte;
        std::uint8_t mask;
    };
    // The masks follow the interleaving: 0x01 hits a digest bit, 0x02 and 0x80 hit bits of the
    // other half. Byte 27 belongs to pair 13, the last tag byte; bytes 28 and 31 belong to pairs
    // 14 and 15, the two CRC bytes.
    const Flip flips[] = {{"digest", 0, 0x01}, {"tag", 27, 0x02}, {"CRC low", 28, 0x02}, {"CRC high", 31, 0x80}};
    for (const Flip& f : flips) {
        SCOPED_TRACE(f.name);
        Block damaged = block;
        damaged[f.byte] ^= f.mask;
        EXPECT_FALSE(first->CheckHandshake(damaged));
    }
    EXPECT_TRUE(first->CheckHandshake(block));
    EXPECT_FALSE(first->CheckHandshake(block));   // one peer per manager

    JXTSecurityManager second;
    ASSERT_TRUE(second.SetPassword(kPassword));
    EXPECT_FALSE(second.CheckHandshake(block));   // taken by a live manager
    first.reset();
    EXPECT_TRUE(second.CheckHandshake(block));    // released with it
    EXPECT_TRUE(TakeErrors().empty());            // refusals here post no message
}

TEST_F(SecurityManager, HandshakeArgumentsAreChecked)
{
    JXTSecurityManager m;
    Block block{};
    EXPECT_EQ(m.BuildHandshake(block), -1);
    EXPECT_TRUE(PostedOnly(kHandshakeWithoutPassword));

    ASSERT_TRUE(m.SetPassword(kPassword));
    std::array<std::uint8_t, 31> shortBlock{};
    EXPECT_EQ(m.BuildHandshake(shortBlock), -1);
    EXPECT_TRUE(PostedOnly(kHandshakeBufferShort));
    EXPECT_FALSE(m.CheckHandshake(shortBlock));
    EXPECT_TRUE(PostedOnly(kHandshakeLengthWrong));

    JXTSecurityManager noPassword;
    // No manager has taken this block yet, so the refusal comes from the missing password.
    EXPECT_FALSE(noPassword.CheckHandshake(HandshakeOf(m)));
}

// modulepasswordtests.cpp — password inputs to the module's five bytes, the character check's verdicts and a component's waiting login taking its code.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/modulepassword.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "tests/support/languagefixture.h"

namespace {

using PasswordBytes = ModulePasswordBytes;
// What empty input turns into. It differs from std::nullopt, which means that no password was
// entered at all.
constexpr PasswordBytes kNoPassword{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(ModulePasswords, InputsBecomeFiveCodePageBytes)
{
    struct Case {
        const char* input;
        std::optional<PasswordBytes> bytes;
    };
    // The result always has five bytes: "ab" is filled up with spaces (0x20) and "abcdefg" is cut
    // after the e. Characters are counted after conversion, so the two UTF-8 bytes C3 A4 take one
    // place, as E4, and the three bytes E4 B8 80 become a single underscore.
    const Case cases[] = {
        {"ab", PasswordBytes{0x61, 0x62, 0x20, 0x20, 0x20}},
        {"", kNoPassword},
        {"abcdefg", PasswordBytes{'a', 'b', 'c', 'd', 'e'}},
        {"\xC3\xA4x", PasswordBytes{0xE4, 'x', 0x20, 0x20, 0x20}},        // an umlaut has its code-page byte
        {"\xE2\x82\xAC", PasswordBytes{0x80, 0x20, 0x20, 0x20, 0x20}},    // so has the euro sign
        {"\xE4\xB8\x80!", PasswordBytes{'_', '!', 0x20, 0x20, 0x20}},      // a character without one
        {"\n", std::nullopt},                                      // the mark of a cancelled dialog
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModulePasswordFromInput(c.input), c.bytes) << c.input;
}

TEST(ModulePasswords, PresetTextDropsThePadding)
{
    EXPECT_EQ(ModulePasswordInputText(PasswordBytes{'a', 'b', ' ', ' ', ' '}), "ab");
    EXPECT_EQ(ModulePasswordInputText(PasswordBytes{0xE4, 'x', ' ', ' ', ' '}), "\xC3\xA4x");
    EXPECT_EQ(ModulePasswordInputText(kNoPassword), "");
    // Reading the text back in gives the same bytes, so a preset that is confirmed unchanged keeps
    // its password.
    EXPECT_EQ(ModulePasswordFromInput(ModulePasswordInputText(PasswordBytes{'1', '2', '3', '4', '5'})),
              (PasswordBytes{'1', '2', '3', '4', '5'}));
}

TEST(ModulePasswords, CharacterCheckKeepsRefusesOrEmpties)
{
    struct Case {
        const char* input;
        PasswordInputVerdict verdict;
    };
    // Length is judged before content: "a b c d" contains spaces but has seven characters, so it
    // is TooLong and not Refused. The line feed is kept because it marks a cancelled dialog. The
    // umlaut is refused here although the conversion to bytes could handle it.
    const Case cases[] = {
        {"", PasswordInputVerdict::Keep},          {"aZ9!~", PasswordInputVerdict::Keep},
        {"\x7F", PasswordInputVerdict::Keep},      {"\n", PasswordInputVerdict::Keep},
        {"a b", PasswordInputVerdict::Refused},    {"\xC3\xA4", PasswordInputVerdict::Refused},
        {"a\tb", PasswordInputVerdict::Refused},   {"abcdef", PasswordInputVerdict::TooLong},
        {"a b c d", PasswordInputVerdict::TooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPasswordInput(c.input), c.verdict) << c.input;
}

TEST(ModulePasswords, RefusalNoticeListsTheAllowedCharactersOnFourLines)
{
    // The fixture texts appear as T329 and T330, so the expected string does not depend on a
    // translation.
    UseFixtureLanguageTexts();
    EXPECT_EQ(RefusedPasswordCharacterText(), "T329\nT330\n!\"#$%&'()*+,-./:;<=>?@[\\]^_{|}~\n0 - 9, a - z, A - Z");
}

TEST(ModulePasswords, WaitingComponentTakesTheCodeAndAsksAgain)
{
    AllModuleData model;
    ASSERT_TRUE(model.CreateSegment(7, 20));
    // Both components have id 40 and differ only in byte 1, which is enough for two separate
    // entries.
    const std::array<std::uint8_t, 14> first{0x7F, 1, 2, 3, 4, 5, 6, 30, 1, 1, 0, 11, 0x04, 0x35};
    std::array<std::uint8_t, 14> second = first;
    second[1] = 9;
    ASSERT_TRUE(AddUnprogComponent(model, 7, 40, 0, first));
    ASSERT_TRUE(AddUnprogComponent(model, 7, 40, 0, second));
    const ModulePassword code{'a', 'b', ' ', ' ', ' '};
    EXPECT_FALSE(GiveUnprogComponentPassword(model, 7, 40, code)) << "no login waits for a password";
    {
        auto lock = model.Lock();
        SegmentData* segment = model.GetSegmentUnlocked(7);
        // Byte 21 holds the login flags. A component takes a code only if it wants a password and
        // has been asked to log in, so of the two only component 1 qualifies.
        segment->components[0].bytes[21] = UnprogComponent::kWantsPassword;   // not asked yet
        segment->components[1].bytes[21] = UnprogComponent::kLoginAsked | UnprogComponent::kWantsPassword;
    }
    EXPECT_FALSE(GiveUnprogComponentPassword(model, 7, 41, code)) << "another id";
    ASSERT_TRUE(GiveUnprogComponentPassword(model, 7, 40, code));
    UnprogComponent untouched;
    UnprogComponent given;
    ASSERT_TRUE(GetUnprogComponent(model, 7, 0, untouched));
    ASSERT_TRUE(GetUnprogComponent(model, 7, 1, given));
    EXPECT_EQ(untouched.bytes[16], 0xFF);
    // The code fills bytes 16 to 20, directly before the flags in byte 21.
    EXPECT_TRUE(std::equal(code.begin(), code.end(), given.bytes.begin() + 16));
    // The asked flag is cleared while the wish for a password stays, which puts the component back
    // in the state before its login was asked.
    EXPECT_EQ(given.bytes[21], UnprogComponent::kWantsPassword);
}

}  // namespace

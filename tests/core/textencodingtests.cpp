// textencodingtests.cpp — UTF-8, UTF-16 and Windows-1252 conversions and lower-casing.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <unicode/ucnv.h>

#include "common/textencoding.h"

// Each pair is checked in both directions. Byte 0x80 becomes U+20AC, which is E2 82 AC in UTF-8,
// and must come back as 0x80.
TEST(TextEncoding, CodePageBytesBecomeUtf8)
{
    struct Case { const char* name; std::string codePage; std::string utf8; };
    const Case cases[] = {
        {"euro sign", "\x80", "\xE2\x82\xAC"},
        {"unassigned 0x81 keeps its number", "\x81", "\xC2\x81"},
        {"last of the special block", "\x9F", "\xC5\xB8"},
        {"Latin-1 range", "\xE4\xFF", "\xC3\xA4\xC3\xBF"},
        {"ASCII", "Kiv 1", "Kiv 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodePageToUtf8(c.codePage), c.utf8);
        EXPECT_EQ(Utf8ToCodePage(c.utf8), c.codePage);
    }
}

// This includes the five unassigned bytes, which survive only because they map to the code of the
// same number. Zero is left out.
TEST(TextEncoding, EveryCodePageByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(all)), all);
}

// ICU serves as an independent reference for the upper half of the code page. Wide text is
// compared, so a wrong code shows directly.
TEST(TextEncoding, CodePageAgreesWithIcuOnEveryAssignedByte)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* icu = ucnv_open("windows-1252", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (int b = 0x80; b < 0x100; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue;                               // unassigned: checked by the table above
        SCOPED_TRACE(b);
        const char byte = static_cast<char>(b);
        std::array<UChar, 4> expected{};
        // ICU functions do nothing when the status already holds an error, so it is reset before
        // each call.
        status = U_ZERO_ERROR;
        ASSERT_EQ(ucnv_toUChars(icu, expected.data(), 4, &byte, 1, &status), 1);
        EXPECT_EQ(Utf8ToWide(CodePageToUtf8(std::string(1, byte))), std::u16string(1, expected[0]));
    }
    ucnv_close(icu);
}

TEST(TextEncoding, BoundedOutputStopsBeforeAUnitThatDoesNotFit)
{
    const std::u16string text = u"A\u00E4\u20AC";  // 1 + 2 + 3 bytes in UTF-8
    std::array<char, 4> four{};
    // The result counts the closing zero: 1 byte for A, 2 for the umlaut and 1 for the zero fill
    // the array exactly, and the euro sign is left out whole.
    EXPECT_EQ(WideToUtf8(text, four), 4);
    EXPECT_EQ(std::string(four.data()), "A\xC3\xA4");

    // Filled with x, so the comparison below succeeds only if a closing zero was really written.
    std::array<char, 3> three{'x', 'x', 'x'};
    EXPECT_EQ(WideToUtf8(text, three), 2);           // "ä" and the zero need 3 after "A"
    EXPECT_EQ(std::string(three.data()), "A");

    std::array<char, 8> room{};
    EXPECT_EQ(CodePageToUtf8("A\x80", room), 5);
    EXPECT_EQ(std::string(room.data()), "A\xE2\x82\xAC");
    // With no room even for the zero, nothing is written and the result is 0.
    EXPECT_EQ(WideToUtf8(text, std::span<char>()), 0);

    std::array<char, 2> two{};
    // A single unit gets no closing zero: the umlaut fills both bytes, while the euro sign needs
    // three and gives -1.
    EXPECT_EQ(EncodeUtf8Unit(0x20AC, two), -1);
    EXPECT_EQ(EncodeUtf8Unit(0x00E4, two), 2);
}

// The pair is not joined into one four-byte character. D83D and DE00 each become three bytes of
// their own.
TEST(TextEncoding, SurrogatesAreEncodedOneByOne)
{
    EXPECT_EQ(WideToUtf8(u"\xD83D\xDE00"), "\xED\xA0\xBD\xED\xB8\x80");
}

// Malformed input gives U+FFFD and uses one byte, so a loop over the text moves on in all these
// cases. A valid four-byte character does not fit into 16 bits and also gives U+FFFD, but uses all
// four bytes.
TEST(TextEncoding, DecodeUtf8CharAlwaysWritesACodeAndAdvances)
{
    struct Case { const char* name; std::string text; std::uint16_t code; int used; };
    const Case cases[] = {
        {"ASCII", "A", 0x41, 1},
        {"two bytes", "\xC3\xA4", 0xE4, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0xFFFD, 4},
        {"lone continuation", "\x80", 0xFFFD, 1},
        {"ASCII inside a sequence", "\xC3" "A", 0xFFFD, 1},
        {"cut by the end", "\xE2\x82", 0xFFFD, 1},
        {"not a lead byte", "\xFF", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no case expects, so a code left unwritten fails the comparison.
        std::uint16_t code = 0x1234;
        EXPECT_EQ(DecodeUtf8Char(c.text, code), c.used);
        EXPECT_EQ(code, c.code);
    }
    // The literal is split because A is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(Utf8ToWide("\x80" "A\xE2\x82\xAC"), u"\uFFFDA\u20AC");
    EXPECT_EQ(WideToUtf8(Utf8ToWide("Grüße €")), "Grüße €");
}

// A well-formed character without a code page byte becomes an underscore and uses its full length.
// Malformed input and four-byte leads give -1.
TEST(TextEncoding, Utf8CharToCodePage)
{
    struct Case { const char* name; std::string text; int used; char byte; };
    const Case cases[] = {
        {"ASCII", "a", 1, 'a'},
        {"euro sign", "\xE2\x82\xAC", 3, '\x80'},
        {"umlaut", "\xC3\xBC", 2, '\xFC'},
        {"no code page byte", "\xC4\x80", 2, '_'},
        {"C1 control without a byte", "\xC2\x80", 2, '_'},
        {"lone continuation", "\x80", -1, 0},
        {"new lead inside a sequence", "\xE2\xC3\xA4", -1, 0},
        {"four-byte lead", "\xF0\x9F\x98\x80", -1, 0},
        {"cut by the end", "\xC3", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char byte = 0;
        EXPECT_EQ(Utf8CharToCodePage(c.text, byte), c.used);
        if (c.used > 0) {
            EXPECT_EQ(byte, c.byte);
        }
    }
}

TEST(TextEncoding, WholeTextConversionsToCodePage)
{
    EXPECT_EQ(Utf8ToCodePage("Grüße \xE2\x82\xAC\xC4\x80"), "Gr\xFC\xDF" "e \x80_");
    const std::string broken = "ab\x80" "c\xC3\xA4";
    // One malformed byte leaves the whole text as it was, even the valid umlaut after it.
    EXPECT_EQ(Utf8ToCodePage(broken), broken);

    std::array<char, 3> out{};
    // The output is filled to the last byte with no closing zero, hence the explicit length in the
    // next check.
    EXPECT_EQ(Utf8ToCodePageBounded("\xC3\xA4" "bcd", out), 3);
    EXPECT_EQ(std::string(out.data(), 3), "\xE4" "bc");
    EXPECT_EQ(Utf8ToCodePageBounded("a\x80", out), -1);
}

// The result is one more than the number of characters: four characters give 5, and empty text
// gives 1. That leaves 0 free to mean malformed text.
TEST(TextEncoding, CountUtf8Chars)
{
    EXPECT_EQ(CountUtf8Chars("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), 5);
    EXPECT_EQ(CountUtf8Chars(""), 1);
    // The explicit length takes the view past the zero, yet counting stops there: two characters
    // and one.
    EXPECT_EQ(CountUtf8Chars(std::string_view("ab\0cd", 5)), 3);
    EXPECT_EQ(CountUtf8Chars("a\x80"), 0);
    EXPECT_EQ(CountUtf8Chars("a\xF8"), 0);
}

// Only these seven letters change. Other characters keep their UTF-8 bytes, and so does a lead
// byte cut off at the end.
TEST(TextEncoding, UmlautsBecomeLatin1Bytes)
{
    EXPECT_EQ(Utf8UmlautsToLatin1("ÄÖÜßäöü"), "\xC4\xD6\xDC\xDF\xE4\xF6\xFC");
    EXPECT_EQ(Utf8UmlautsToLatin1("é\xE2\x82\xAC"), "é\xE2\x82\xAC");
    EXPECT_EQ(Utf8UmlautsToLatin1("x\xC3"), "x\xC3");
}

// The signs @, [, ` and { are the direct neighbours of the two letter ranges, so a limit that is
// off by one would show.
TEST(TextEncoding, ToLowerCaseTouchesOnlyAtoZ)
{
    std::string text = "AbZ@[`{\xC4";
    ToLowerCase(text);
    EXPECT_EQ(text, "abz@[`{\xC4");
}

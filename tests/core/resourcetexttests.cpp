// resourcetexttests.cpp — serial numbers, firmware dates, command targets, stored commands, key-sending commands, usage lines.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/languagetext.h"
#include "common/segmentprefix.h"
#include "common/usagetext.h"
#include "database/queries/keycommandkeys.h"
#include "database/storedcommandtext.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/identitytext.h"
#include "tests/support/faketextmodel.h"
#include "tests/support/languagefixture.h"

namespace {

// Stands in for the project's segment count. It ignores the bool argument, so callers get the same
// number whichever value they pass.
struct SegmentCount : SegmentPrefixModel {
    int segments = 1;
    int CountSegments(bool) const override { return segments; }
};

// Fixture texts, a project of `segments` segments and module names of the test's choice.
class AddressTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        // The formatters are not handed a segment count, so it reaches them through this globally
        // set model. The previous pointer is kept for TearDown.
        previous_ = SetSegmentPrefixModel(&count_);
        // Keys are {segment, module}. The entries under segment 0 repeat the names of segment 5,
        // the source segment in these tests, while module 12 of segment 7 has a different name and
        // so shows which segment was looked up.
        names_.moduleNames[{7, 12}] = "Kitchen";
        names_.moduleNames[{5, 12}] = "Hall";
        names_.moduleNames[{5, 10}] = "Own";
        names_.moduleNames[{0, 10}] = "Own";
        names_.moduleNames[{0, 12}] = "Hall";
    }
    // Runs before the members are destroyed, so the global pointer never outlives count_.
    void TearDown() override { SetSegmentPrefixModel(previous_); }
    void Segments(int n) { count_.segments = n; }

    SegmentCount count_;
    FakeTextModel names_;
    // Must stay declared after names_: members are built in this order and destroyed in reverse,
    // so the model it refers to exists for as long as it is installed.
    ScopedTextModel installed_{names_};
    const SegmentPrefixModel* previous_ = nullptr;
};

struct AddressCase {
    const char* name;
    int segments;
    // Reads as {0 for a module or 1 for a group, segment, number}: {1, 7, 9} gives "S7 G9".
    CommandTarget target;
    // Field size in bytes including the terminator: size 5 leaves four characters, "S7 M".
    std::size_t size;
    const char* text;
};

}  // namespace

TEST(IdentityText, SerialNumberAndFirmwareDate)
{
    // The sixth byte is not printed but decides on the suffix: 0x56 keeps "-1234", 0xEA drops it.
    EXPECT_EQ(FormatSerialNumber(std::array<std::uint8_t, 6>{0x1A, 0x93, 0x0F, 0x12, 0x34, 0x56}), "1A930F-1234");
    EXPECT_EQ(FormatSerialNumber(std::array<std::uint8_t, 6>{0x1A, 0x93, 0x0F, 0x12, 0x34, 0xEA}), "1A930F");
    // One byte each for year, month and day, with years counted from 1990: 0x1E is 30, giving
    // 2020, and 0x1F in the last case is day 31.
    EXPECT_EQ(FormatFirmwareDate(0x1E0801), "1E0801 (01.08.2020)");
    EXPECT_EQ(FormatFirmwareDate(0x7F1E0801), "1E0801 (01.08.2020)") << "bits above the date are not shown";
    EXPECT_EQ(FormatFirmwareDate(0x000C1F), "000C1F (31.12.1990)");
}

// Size 70 leaves the module name out and 71 adds it. With one segment, a module loses its "S7"
// prefix but is still named from segment 7, whereas a group keeps a prefix even as "S0".
TEST_F(AddressTextTest, TargetAddressTable)
{
    // Source module (5, 10) throughout.
    const AddressCase cases[] = {
        {"gateway", 1, {0, 0, 4}, 70, "VRTK"},
        {"server", 1, {0, 0, 2}, 70, "QXW"},
        {"module, short field", 1, {0, 0, 12}, 70, "M12 "},
        {"module with name", 1, {0, 0, 12}, 71, "M12 Hall"},
        {"own module", 1, {0, 0, 0}, 70, "T319"},
        {"own module with name", 1, {0, 0, 0}, 71, "T319 Own"},
        {"no segment", 1, {0, 255, 9}, 70, ""},
        {"no module", 1, {0, 7, 255}, 70, ""},
        {"group, one segment", 1, {1, 0, 3}, 70, "S0 G3"},
        {"group, several segments", 2, {1, 0, 3}, 70, "S5 G3"},
        {"group in another segment", 2, {1, 7, 9}, 71, "S7 G9"},
        {"server in another segment", 2, {0, 7, 2}, 70, "S7 QXW"},
        {"module in another segment", 2, {0, 7, 12}, 71, "S7 M12 Kitchen"},
        {"segment of one-segment project", 1, {0, 7, 12}, 71, "M12 Kitchen"},
        {"cut to the field", 2, {0, 7, 12}, 5, "S7 M"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        Segments(c.segments);
        EXPECT_EQ(FormatTargetAddressText(5, 10, c.target, c.size), c.text);
    }
}

// Unlike the target format, numbers such as 4 get no special word, names appear in a 20-byte
// field, and a group of the own segment has no prefix in a one-segment project.
TEST_F(AddressTextTest, ModuleAddressTable)
{
    const AddressCase cases[] = {
        {"gateway is a module number", 1, {0, 0, 4}, 20, "M4 "},
        {"segment 0 names the source segment", 1, {0, 0, 12}, 20, "M12 Hall"},
        {"own module", 1, {0, 0, 0}, 20, "T319 Own"},
        {"group of the own segment", 1, {1, 0, 3}, 20, "G3"},
        {"group of a named segment", 1, {1, 7, 3}, 20, "S7 G3"},
        {"group, several segments", 2, {1, 0, 3}, 20, "S5 G3"},
        {"module in another segment", 2, {0, 7, 12}, 20, "S7 M12 Kitchen"},
        {"no target", 2, {0, 7, 255}, 20, ""},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        Segments(c.segments);
        EXPECT_EQ(FormatModuleAddressText(5, 10, c.target, c.size), c.text);
    }
}

TEST_F(AddressTextTest, StoredCommandText)
{
    // Starts non-empty to show that a call returning false still replaces the text.
    std::string text = "old";
    EXPECT_FALSE(FormatCommandText(5, 10, KeyCommand{0xFF, 0x01, 0x02}, text));
    EXPECT_EQ(text, "T672");
    // 0x17 is code 23. The 0x02 sets bit 1, so the second of eight key places shows 2, and 0xC0
    // lies in the bits of table D.
    EXPECT_TRUE(FormatCommandText(5, 10, KeyCommand{0x17, 0xC0, 0x02}, text));
    EXPECT_EQ(text, "T648 - 2 - - - - - -  D=T647");
    EXPECT_TRUE(FormatCommandText(5, 10, KeyCommand{0x25, 0x01, 0x02}, text));
    EXPECT_EQ(text, "- ? -") << "codes without texts keep the placeholder";
}

TEST(KeyCommandKeys, WhichCommandsSendWhichKeys)
{
    struct Case {
        const char* name;
        KeyCommand command;
        int table;
        // Counts from 0, as the table does: key 7 of table 3 is D8, matched by bit 0x80 of the
        // last command byte.
        int key;
        bool sends;
    };
    // For codes 7 and 23 the cases fit a p1 holding two bits per table, A lowest: 0x04 falls in
    // table 1, 0xC0 in table 3. Codes 8 and 29 instead refuse a p1 of 0, which code 14 accepts.
    const Case cases[] = {
        {"tables A-C: reserved p1", {7, 0xFA, 0x01}, 0, 0, false},
        {"tables A-C: table field set", {7, 0x04, 0x01}, 1, 0, true},
        {"tables A-C: other table", {7, 0x04, 0x01}, 0, 0, false},
        {"tables A-C: never D", {7, 0xC0, 0x01}, 3, 0, false},
        {"tables A-C: key bit clear", {7, 0x04, 0x01}, 1, 1, false},
        {"table A: p1 zero", {8, 0, 0x01}, 0, 0, false},
        {"table A", {8, 1, 0x01}, 0, 0, true},
        {"table A: p1 above 252", {8, 253, 0x01}, 0, 0, false},
        {"table A only", {8, 1, 0x01}, 1, 0, false},
        {"value: table B, key 1", {14, 0, 0x10}, 1, 1, true},
        {"value: never key 0", {14, 0, 0x10}, 1, 0, false},
        {"value: other table", {14, 0, 0x10}, 2, 1, false},
        {"four tables: D8", {23, 0xC0, 0x80}, 3, 7, true},
        {"four tables: table field clear", {23, 0xC0, 0x80}, 2, 7, false},
        {"table B", {27, 1, 0x04}, 1, 2, true},
        {"table C", {28, 1, 0x04}, 2, 2, true},
        {"table D", {29, 1, 0x04}, 3, 2, true},
        {"table D: p1 zero", {29, 0, 0x04}, 3, 2, false},
        {"table D: wrong table", {29, 1, 0x04}, 2, 2, false},
        {"other code", {0x10, 0xFF, 0xFF}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCommandSendsKey(c.command, c.table, c.key), c.sends);
    }
}

TEST(UsageText, OneUseThenSummaryAndLines)
{
    UseFixtureLanguageTexts();
    UsageText usage(100, 300);
    WriteUsageLine(0, usage, "first");
    EXPECT_EQ(usage.shortText, "first");
    EXPECT_EQ(usage.longText, "");
    // The first argument is the number of uses already written. At 1 the first line moves from the
    // short to the long text, and a summary takes its place.
    WriteUsageLine(1, usage, "second");
    EXPECT_EQ(usage.shortText, "T381");
    EXPECT_EQ(usage.longText, "first\nsecond");
    WriteUsageLine(2, usage, "third");
    EXPECT_EQ(usage.longText, "first\nsecond\nthird");

    // Without a long text only the first use is shown.
    UsageText shortOnly(100, 0);
    WriteUsageLine(0, shortOnly, "first");
    // A null text tells the caller there is no place for the line, and the short text keeps the
    // first use instead of turning into a summary.
    const UsageLinePlace dropped = AppendUsageLine(1, shortOnly);
    EXPECT_EQ(dropped.text, nullptr);
    EXPECT_EQ(shortOnly.shortText, "first");
}

TEST(UsageText, LinesStayInsideTheirFields)
{
    UseFixtureLanguageTexts();
    UsageText usage(4, 10);   // three bytes of short text, nine of long text
    const UsageLinePlace first = AppendUsageLine(0, usage);
    EXPECT_EQ(first.room, 3u);
    // The second letter would need bytes three and four of a three-byte room, so it is dropped
    // whole and one byte stays unused.
    PutUsageLine(first, "\xC3\xA4\xC3\xB6");   // two two-byte letters: only one fits
    EXPECT_EQ(usage.shortText, "\xC3\xA4");
    // Two bytes of the first letter, one line break and six letters fill the nine bytes exactly.
    WriteUsageLine(1, usage, "abcdef");
    EXPECT_EQ(usage.shortText, "T38") << "the summary is cut to the field as well";
    EXPECT_EQ(usage.longText, "\xC3\xA4\nabcdef");
    // With the long text full, not even a line break is added, and writing into a room of 0
    // changes nothing.
    const UsageLinePlace full = AppendUsageLine(2, usage);
    EXPECT_EQ(full.room, 0u);
    PutUsageLine(full, "more");
    EXPECT_EQ(usage.longText.size(), 9u);
}

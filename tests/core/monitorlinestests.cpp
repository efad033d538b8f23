// monitorlinestests.cpp — the bus monitor's lines, classes, columns, filter entries, counters and entry growth, without widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "telegramtexts/monitor/monitorcolumns.h"
#include "telegramtexts/monitor/monitorlines.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"
#include "tests/support/filetext.h"
#include "tests/support/monitorrecords.h"
#include "tests/support/testfolders.h"

namespace {

// Feeds telegrams written as hex into MonitorLines and compares the line texts, selection and
// counters that come out. A record is kept as an entry even when the options or filters give it no
// line, so a later rebuild can still show it. An option change either rewrites the lines in place
// or asks for a rebuild, which runs at once through ApplyFilter or on a thread through
// StartRebuild, whose result appears when TakeRebuiltLines takes it. The entry and line lists
// underneath are tested on their own, by element addresses, serials and block counts.
MonitorRecord Record(const char* hex, LocalTime time = kMonitorTestNoon) { return MonitorRecordFromHex(hex, time); }

std::vector<bool> SelectedLines(const MonitorLines& monitor)
{
    std::vector<bool> flags;
    for (int line = 1; line <= monitor.LineCount(); ++line)
        flags.push_back(monitor.Selected(line));
    return flags;
}

long SelectedCount(const MonitorLines& monitor)
{
    const std::vector<bool> flags = SelectedLines(monitor);
    return std::count(flags.begin(), flags.end(), true);
}

// The third field is the weekday and the fourth the day: 7 January 2025 was a Tuesday, hence 2 and
// 7. Hour and minute stay at 12:00, so tests move records apart by second and millisecond alone.
LocalTime At(int second, int millisecond) { return {2025, 1, 2, 7, 12, 0, static_cast<std::uint16_t>(second), static_cast<std::uint16_t>(millisecond)}; }

// Waits at most ten seconds for a rebuild on its thread, then shows its lines.
bool TakeRebuiltLinesWhenDone(MonitorLines& monitor)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!monitor.TakeRebuiltLines() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // If the ten seconds run out the rebuild is still pending and this gives false, so a hang
    // shows up as a failed assertion in the calling test.
    return !monitor.Rebuilding();
}

// Telegrams between modules 10 and 11 of the own segment.
constexpr const char* kAckTelegram = "0A 00 00 00 0B 00";
// This telegram and the next two differ only in byte 5, the command: 64, 70 or 01.
// ClassifyMonitorTelegram gets that byte as an argument, and it alone puts the three into
// different classes.
constexpr const char* kErrorTelegram = "0A 04 00 00 0B 64 01 00";
constexpr const char* kCommandTelegram = "0A 04 00 00 0B 70 01 00";
constexpr const char* kOtherTelegram = "0A 04 00 00 0B 01 01 00";

// The format codes of a line: everything up to its first "@." (none: empty).
std::string Codes(const std::string& text) { return text.substr(0, MonitorLineBodyStart(text)); }

// The texts keep their leading colour and background codes, so comparing two of these lists also
// catches a line that changed only its colour.
std::vector<std::string> Texts(const MonitorLines& monitor)
{
    std::vector<std::string> texts;
    for (int n = 1; n <= monitor.LineCount(); ++n)
        texts.push_back(monitor.LineText(n));
    return texts;
}

class MonitorLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        // The telegrams here mostly carry segment 0, which stands for the own segment. With 5 set,
        // a filter or text that names segment 5 meets them; the id 1 below makes a telegram from
        // module 01 one of the program's own.
        SetOwnSegmentId(5);
        Settings().vekPlusId = 1;
    }
    // The segment id lives outside the fixture and would otherwise carry over into tests that do
    // not set it.
    void TearDown() override { SetOwnSegmentId(0); }

    MonitorLines monitor;
};

}  // namespace

TEST_F(MonitorLinesTest, DefaultOptionsColourAcksAndErrorsShowOtherTelegramsPlainAndHideCommands)
{
    ASSERT_EQ(monitor.options, 0x2217u);
    struct Case {
        const char* hex;
        const char* codes;   // nullptr: no line
    };
    for (const Case& c : {Case{kErrorTelegram, "@C1@."}, Case{kAckTelegram, "@C58@."}, Case{kOtherTelegram, ""}, Case{kCommandTelegram, nullptr},
                          Case{"0A 00 00 00 0A 00", nullptr}}) {
        monitor.Clear();
        // AddRecord answers true for the hidden cases too: it tells that the record was kept, not
        // that a line appeared.
        ASSERT_TRUE(monitor.AddRecord(Record(c.hex))) << c.hex;
        if (c.codes == nullptr) {
            EXPECT_EQ(monitor.LineCount(), 0) << c.hex;
            continue;
        }
        ASSERT_EQ(monitor.LineCount(), 1) << c.hex;
        EXPECT_EQ(Codes(monitor.LineText(1)), c.codes) << c.hex;
        EXPECT_TRUE(monitor.LineText(1).starts_with(std::string(c.codes) + "12:00:00:000 ")) << monitor.LineText(1);
        EXPECT_EQ(monitor.EntryOfLine(1), &monitor.entries[0]);
    }
    // The ping of a module to itself shows only with its own option.
    monitor.Clear();
    // Writing to options directly leaves existing lines as they are and takes effect with the next
    // record added. Lines already built need ApplyFilter or StartRebuild to follow.
    monitor.options |= MonitorOption::kPings;
    monitor.AddRecord(Record("0A 00 00 00 0A 00"));
    EXPECT_EQ(monitor.LineCount(), 1);
}

TEST_F(MonitorLinesTest, HiddenRunsAreSummedInOneLineThatTheNextShownTelegramEnds)
{
    monitor.options |= MonitorOption::kSumHidden;
    for (int i = 0; i < 5; ++i)
        monitor.AddRecord(Record(kCommandTelegram));
    // Five hidden telegrams share one line whose number counts up from 1 to 5. That line stands
    // for several records, so EntryOfLine gives null for it and callers have to check before using
    // the result.
    ASSERT_EQ(monitor.LineCount(), 1);
    EXPECT_EQ(monitor.LineText(1), "@C15@. [ T406      5 ]");
    EXPECT_EQ(monitor.EntryOfLine(1), nullptr);
    monitor.AddRecord(Record(kAckTelegram));
    monitor.AddRecord(Record(kCommandTelegram));
    ASSERT_EQ(monitor.LineCount(), 3);
    EXPECT_EQ(monitor.LineText(3), "@C15@. [ T406      1 ]");
    // Hidden telegrams are not counted; shown ones by category and in the total.
    EXPECT_EQ(monitor.counters.total, 1);
    // Seven records went in: five hidden, one shown, one hidden. Only the acknowledgement counts.
    EXPECT_EQ(monitor.counters.ack, 1);
    EXPECT_EQ(monitor.counters.Label(), "(1)");
}

TEST_F(MonitorLinesTest, HexColumnMarksTheDirectionTheRepeatsAndKeepsItsWidth)
{
    std::string hex;
    FormatTelegramHex(Record("01 04 CD 00 0A 6E FE 00").telegram, 0, 1, hex);
    EXPECT_EQ(hex, "\u2192 01 04 CD 00 0A  6E-FE 00" + std::string(36, ' ') + " \u2502 ");
    // The width is in bytes of UTF-8, not in characters. The arrow and its space take 4, the hex
    // digits 24, the padding 36 and the bar with its spaces 5, together 69. That is also the
    // distance from offset 24 to 93 in the column test further down.
    EXPECT_EQ(hex.size(), kMonitorHexWidth);

    struct Case {
        const char* hex;
        int repeats;
        const char* starts;
        const char* ends;
    };
    // The marks may be swapped freely because each takes three bytes in UTF-8: the arrow and the
    // figure space in front, the three bars at the end. Sender 01 equals the own id 1 passed in
    // and gets the arrow. The last case has 20 bytes, whose 60 characters fill the column without
    // padding.
    for (const Case& c : {Case{"01 04 CD 00 0A 6E FE 00", 1, "\u2192", " \u253C "},
                          Case{"01 04 CD 00 0A 6E FE 00", 7, "\u2192", " \u256A "},
                          Case{"0A 00 00 00 0B 00", 0, "\u2007 0A 00 00 00 0B  00   ", " \u2502 "},
                          Case{"0A 0C 00 00 0B 01 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E", 0, "\u2007", "0E \u2502 "}}) {
        std::string column;
        FormatTelegramHex(Record(c.hex).telegram, c.repeats, 1, column);
        EXPECT_EQ(column.size(), kMonitorHexWidth) << c.hex;
        EXPECT_TRUE(column.starts_with(c.starts)) << column;
        EXPECT_TRUE(column.ends_with(c.ends)) << column;
    }
    // Stray bytes: whatever the count byte claims, at most the 14 the record can hold.
    std::string stray;
    // The third byte is the count, here C8, which is 200. The bytes themselves start after the
    // first six, so the 20 bytes given leave 14 to show. Stray bytes get neither padding nor a
    // bar, so their text is shorter than the column.
    FormatTelegramHex(Record("00 FF C8 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E").telegram, 0, 1, stray);
    EXPECT_EQ(stray, "  01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E ");
}

TEST_F(MonitorLinesTest, BackgroundFlipsOnlyAfterAGapOfMoreThanASecondAndNotLiveRecordsAreMarked)
{
    monitor.AddRecord(Record(kOtherTelegram, At(0, 0)));
    monitor.AddRecord(Record(kOtherTelegram, At(1, 0)));     // 1000 ms later: same background
    monitor.AddRecord(Record(kErrorTelegram, At(2, 1)));     // 1001 ms later: flips
    monitor.AddRecord(Record(kOtherTelegram, At(2, 500)));
    monitor.AddRecord(Record(kAckTelegram, At(4, 0)));       // flips back
    monitor.AddRecord(Record(kOtherTelegram, At(4, 0)), MonitorEntryFlag::kNotLive);
    monitor.AddRecord(Record(kErrorTelegram, At(6, 0)), MonitorEntryFlag::kNotLive);
    // The gap is taken from the record just before: 2.500 to 4.000 is 1500 ms and flips back,
    // 4.000 to 4.000 does nothing, 4.000 to 6.000 flips again. Where codes meet they stand in the
    // order background, not-live mark, colour, as in the last line.
    const std::vector<std::string> expected{"", "", "@B50@C1@.", "@B50@.", "@C58@.", "@B36@.", "@B50@B36@C1@."};
    ASSERT_EQ(monitor.LineCount(), 7);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Codes(monitor.LineText(static_cast<int>(i) + 1)), expected[i]) << i;

    // The option off and on again in place gives the same lines.
    const std::vector<std::string> before = Texts(monitor);
    // False means the lines were changed in place and no rebuild is needed; true asks the caller
    // to run one.
    EXPECT_FALSE(monitor.ChangeOption(MonitorOption::kAlternate, false));
    EXPECT_EQ(Codes(monitor.LineText(3)), "@C1@.");
    EXPECT_EQ(Codes(monitor.LineText(4)), "");
    EXPECT_EQ(Codes(monitor.LineText(7)), "@B36@C1@.");
    EXPECT_FALSE(monitor.ChangeOption(MonitorOption::kAlternate, true));
    EXPECT_EQ(Texts(monitor), before);
}

TEST_F(MonitorLinesTest, ColumnOptionsToggledTwiceLeaveEveryLineByteForByte)
{
    // Command telegrams are hidden by default and would leave no line to compare.
    monitor.options |= MonitorOption::kCommands;
    // The last one only looks like stray bytes to the hex column: its width differs from a telegram's.
    for (const char* hex : {kAckTelegram, kErrorTelegram, kCommandTelegram, kOtherTelegram, "01 04 CD 00 0A 6E FE 00", "0A 06 00 00 04 68 01 00",
                            "00 FF 01 00 04 80"})
        monitor.AddRecord(Repeated(Record(hex), 1));
    const std::vector<std::string> before = Texts(monitor);
    for (std::uint32_t bit : {MonitorOption::kDate, MonitorOption::kHex, MonitorOption::kModuleNames}) {
        EXPECT_FALSE(monitor.ChangeOption(bit, true));
        EXPECT_NE(Texts(monitor), before) << bit;
    }
    // All three on: date at 0, time at 11, hex at 24, the address column at 93; as a fresh build makes it.
    const std::vector<std::string> inPlace = Texts(monitor);
    EXPECT_EQ(monitor.LineText(1).substr(6, 11), "07.01.2025 ");
    monitor.ApplyFilter();
    EXPECT_EQ(Texts(monitor), inPlace);
    // The columns go in another order than they came. Each step has to find its column by the ones
    // still switched on, since removing hex while the date is there cuts at 24, and without the
    // date it would be 11.
    for (std::uint32_t bit : {MonitorOption::kHex, MonitorOption::kDate, MonitorOption::kModuleNames})
        EXPECT_FALSE(monitor.ChangeOption(bit, false));
    EXPECT_EQ(Texts(monitor), before);
}

TEST_F(MonitorLinesTest, StrayBytesShowOnlyWithHexAndLeaveWhenAColumnChanges)
{
    const char* stray = "00 FF 03 00 00 00 AA BB CC";
    monitor.AddRecord(Record(stray));
    // The record has no line yet but is kept as an entry, which is what lets ApplyFilter show it
    // below.
    EXPECT_EQ(monitor.LineCount(), 0);
    monitor.options |= MonitorOption::kGarbage | MonitorOption::kHex;
    monitor.ApplyFilter();
    ASSERT_EQ(monitor.LineCount(), 1);
    EXPECT_EQ(monitor.LineText(1), "@C5@.12:00:00:000   AA BB CC ");
    // Switching the hex column off drops the stray-bytes option from the word: a rebuild hides them.
    EXPECT_TRUE(monitor.ChangeOption(MonitorOption::kHex, false));
    EXPECT_EQ(monitor.options & MonitorOption::kGarbage, 0u);
    monitor.ApplyFilter();
    EXPECT_EQ(monitor.LineCount(), 0);
}

TEST_F(MonitorLinesTest, FilterEntriesHideShowOnlyColourAndTrigger)
{
    // Source module 10 of the own segment (5, written as 0 or as its number) to module 11.
    const MonitorFilterEntry pair{kFilterShowOnly, kSideModule, 0, 10, kSideModule, 5, 11};
    struct Case {
        const char* name;
        std::vector<MonitorFilterEntry> filters;
        const char* hex;
        int displayClass;
    };
    // The entry is passed by value, so pair itself keeps its kind for the other cases.
    auto with = [](MonitorFilterEntry e, std::uint8_t kind) { e.kind = kind; return e; };
    const MonitorFilterEntry otherPair{kFilterShowOnly, kSideModule, 0, 20, kSideAny, 0, 0};
    // Several cases put the weaker filter first in the list: the highlight before the hide, 4
    // before 5. The stronger kind still wins, so the outcome does not hang on the order in which
    // entries were added. A highlight also replaces the colour class of an acknowledgement.
    const std::vector<Case> cases{
        {"show only, matching", {pair}, kOtherTelegram, kClassNormal},
        {"show only, other pair", {otherPair}, kOtherTelegram, kClassHidden},
        {"show only, error elsewhere", {otherPair}, kErrorTelegram, kClassHidden},
        {"hide and highlight both match", {with(pair, kFilterHighlight4), with(pair, kFilterHide)}, kOtherTelegram, kClassHidden},
        {"highlight 5 before 4", {with(pair, 4), with(pair, 5)}, kAckTelegram, 5},
        {"trigger", {with(pair, kFilterTrigger)}, kOtherTelegram, kClassTrigger},
        {"a filter never shows what the options hide", {pair}, kCommandTelegram, kClassHidden},
        {"group side needs a group", {{4, kSideAny, 0, 0, kSideGroup, 0, 11}}, kOtherTelegram, kClassNormal},
        {"group side, group telegram", {{4, kSideAny, 0, 0, kSideGroup, 0, 11}}, "0A 06 00 00 0B 01 01 00", 4},
        {"PC source", {{6, kSidePc, 0, 0, kSideAny, 0, 0}}, "01 04 00 00 0B 01 01 00", 6},
        {"segment source", {{7, kSideSegment, 5, 0, kSideAny, 0, 0}}, kOtherTelegram, 7},
    };
    for (const Case& c : cases) {
        MonitorFilterSet filters;
        for (const MonitorFilterEntry& f : c.filters)
            filters.Append(f);
        TelegramClass address;
        const MonitorRecord record = Record(c.hex);
        // This fills address with source, destination and group mark, which the filter sides are
        // compared with, so it has to run before the classification below. The pair {5, 1} there
        // is the own segment and id.
        ClassifyTelegram(record.telegram, address);
        EXPECT_EQ(ClassifyMonitorTelegram(address, record.telegram.bytes[5], MonitorOption::kDefault, filters, {5, 1}),
                  c.displayClass)
            << c.name;
    }
}

TEST_F(MonitorLinesTest, ATriggerPausesOnceAndSelectsItsLine)
{
    monitor.filters.Add({kFilterTrigger, kSideModule, 0, 10, kSideAny, 0, 0});
    monitor.AddRecord(Record(kOtherTelegram));
    monitor.SelectLine(1, false);
    EXPECT_TRUE(monitor.paused);
    EXPECT_TRUE(monitor.TakeTrigger());
    // TakeTrigger clears what it reports, so one trigger is answered once.
    EXPECT_FALSE(monitor.TakeTrigger());
    // A trigger counts only while the monitor runs, and the monitor does not resume by itself. The
    // caller clears paused, or later matches pass unnoticed.
    monitor.paused = false;
    monitor.AddRecord(Record(kOtherTelegram));
    ASSERT_TRUE(monitor.TakeTrigger());
    EXPECT_EQ(SelectedCount(monitor), 1);
    EXPECT_TRUE(monitor.Selected(monitor.LineCount()));
    // Later matches while paused change nothing.
    monitor.AddRecord(Record(kOtherTelegram));
    EXPECT_FALSE(monitor.TakeTrigger());
    EXPECT_FALSE(monitor.Selected(monitor.LineCount()));

    // A rebuild on its thread finds the first trigger line again once the monitor runs.
    monitor.paused = false;
    monitor.StartRebuild();
    ASSERT_TRUE(TakeRebuiltLinesWhenDone(monitor));
    EXPECT_TRUE(monitor.paused);
    EXPECT_TRUE(monitor.TakeTrigger());
    EXPECT_TRUE(monitor.Selected(1));
    EXPECT_EQ(SelectedCount(monitor), 1);
}

TEST_F(MonitorLinesTest, FilterSetKeepsOneEntryPerAddressPairAndAtMostTen)
{
    MonitorFilterSet set;
    const MonitorFilterEntry hide{kFilterHide, kSideModule, 2, 10, kSideModule, 2, 11};
    set.Add(hide);
    // The address pair is the key: the same pair with another kind replaces the entry instead of
    // adding one. Adding kFilterRemove for it deletes the entry and is not stored itself.
    set.Add({kFilterHighlight4, kSideModule, 2, 10, kSideModule, 2, 11});
    ASSERT_EQ(set.Count(), 1u);
    EXPECT_EQ(set[0].kind, kFilterHighlight4);
    set.Add({kFilterRemove, kSideModule, 2, 10, kSideModule, 2, 11});
    EXPECT_EQ(set.Count(), 0u);

    for (std::uint8_t m = 1; m <= 11; ++m)
        set.Add({kFilterHide, kSideModule, 0, m, kSideAny, 0, 0});
    ASSERT_EQ(set.Count(), 10u);
    EXPECT_EQ(set[0].sourceModule, 2) << "the eleventh pushes out the first";
    EXPECT_EQ(set[9].sourceModule, 11);
    // Append refuses when ten entries are held, where Add makes room by dropping the oldest.
    EXPECT_FALSE(set.Append(hide));
}

TEST_F(MonitorLinesTest, FilterEntryTexts)
{
    struct Case {
        MonitorFilterEntry entry;
        const char* text;
    };
    // The second argument below is the own segment 5. It turns a source segment 0 into S5 and
    // gives a whole-segment side its own text for 5, while segment 7 is written with its number.
    // The unknown kind 9 with two open sides leaves two spaces.
    for (const Case& c : {Case{{4, kSideModule, 0, 5, kSideGroup, 3, 7}, "T31 S5 M5 -> S3 G7"},
                          Case{{kFilterTrigger, kSidePc, 0, 0, kSideModule, 2, 9}, "Trigger VEK+ -> S2 M9"},
                          Case{{kFilterHide, kSideSegment, 5, 0, kSideSegment, 7, 0}, "T30 T318  -> T281 7"},
                          Case{{kFilterShowOnly, kSideAny, 0, 0, kSidePc, 0, 0}, "T29 -> VEK+"},
                          Case{{9, kSideAny, 0, 0, kSideAny, 0, 0}, "  "}})
        EXPECT_EQ(FormatFilterEntryText(c.entry, 5), c.text);
}

TEST(MonitorDateColumns, StampsOutOfRangeKeepTheColumnWidths)
{
    const LocalTime wild{65535, 65535, 9, 65535, 65535, 65535, 65535, 65535};
    // Each part is cut to its width by remainder: 65535 leaves 35 of 100 for day and month, 5535
    // of 10000 for the year and, in the time, 535 of 1000 for the milliseconds. Wider numbers
    // would shift the columns that follow.
    EXPECT_EQ(FormatMonitorDate(wild), "35.35.5535 ");
    EXPECT_EQ(FormatMonitorTime(wild), "35:35:35:535 ");
    EXPECT_EQ(FormatMonitorDate({2025, 1, 2, 7, 0, 0, 0, 0}), "07.01.2025 ");
}

TEST(MonitorTimeKeys, TheKeyOrdersStampsAcrossTheTurnOfTheYear)
{
    const std::int64_t newYearsEve = MonitorTimeKey({2024, 12, 2, 31, 23, 59, 59, 999});
    const std::int64_t newYear = MonitorTimeKey({2025, 1, 3, 1, 0, 0, 0, 0});
    EXPECT_LT(newYearsEve, newYear);
    // The earlier stamp has the larger day and the later one the larger month, so the month has to
    // weigh more than the day.
    EXPECT_LT(MonitorTimeKey({2025, 1, 5, 31, 12, 0, 0, 0}), MonitorTimeKey({2025, 2, 6, 1, 0, 0, 0, 0}));
    // Within a day the key counts milliseconds: one second and one millisecond make 1001.
    EXPECT_EQ(MonitorTimeKey({2025, 1, 3, 1, 0, 0, 1, 1}) - MonitorTimeKey({2025, 1, 3, 1, 0, 0, 0, 0}), 1001);
}

TEST(MonitorEntryGrowth, TheFirstRecordMakesRoomFor200000AndTheLastFreeElementGrowsIt)
{
    MonitorEntryList list;
    const MonitorRecord record{};
    ASSERT_TRUE(list.Append(record));
    EXPECT_EQ(list.Capacity(), 200000u);
    // Stops one short of the full room. The next append takes the last free element and grows the
    // room by 40000 in the same call.
    while (list.Count() < 199999)
        ASSERT_TRUE(list.Append(record));
    EXPECT_EQ(list.Capacity(), 200000u) << "the 199999th fits";
    list[5].record.repeatCount = 2;
    ASSERT_TRUE(list.Append(record));
    EXPECT_EQ(list.Capacity(), 240000u) << "the 200000th grows the array";
    EXPECT_EQ(list[5].record.repeatCount, 2) << "held entries are copied";
    list.Clear();
    // Clearing drops the entries but keeps the room, so a refill up to that size needs no growth.
    EXPECT_EQ(list.Capacity(), 240000u);
    // Growth goes in whole steps of 40000 until the wanted number fits: 240000, 280000, then
    // 320000 for 300000.
    EXPECT_EQ(MonitorEntryList::GrownCapacity(240000, 300000), 320000u);

    // A list sized for a known number of entries takes that first step, then the usual ones.
    MonitorEntryList sized(3);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(sized.Append(record));
    EXPECT_EQ(sized.Capacity(), 3u);
    ASSERT_TRUE(sized.Append(record));
    EXPECT_EQ(sized.Capacity(), 3u + MonitorEntryList::kCapacityStep);
}

// A click comes after the press that unselected every line, or alone (a Ctrl press keeps them).
class MonitorClickTest : public MonitorLinesTest, public testing::WithParamInterface<bool> {
protected:
    void Click(int line)
    {
        // With the parameter true the press comes first and clears the selection, though not the
        // conversation held from an earlier click.
        if (GetParam())
            monitor.DeselectAll();
        monitor.SelectConversation(line);
    }
};

TEST_P(MonitorClickTest, AClickHoldsTheConversationBothWaysAndASecondLetsItGo)
{
    monitor.options |= MonitorOption::kCommands;
    for (const char* hex : {kOtherTelegram, kAckTelegram, "0C 04 00 00 0D 01 01 00", kCommandTelegram})
        monitor.AddRecord(Record(hex));
    ASSERT_EQ(monitor.LineCount(), 4);
    Click(1);
    EXPECT_EQ(SelectedLines(monitor), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(monitor.conversation.command, 0x01);
    monitor.AddRecord(Record(kAckTelegram));
    EXPECT_TRUE(monitor.Selected(monitor.LineCount())) << "new lines of the held conversation come selected";
    monitor.SelectLine(2, false);
    EXPECT_FALSE(monitor.Selected(2)) << "a line set on its own after the click keeps its setting";

    Click(2);
    EXPECT_EQ(SelectedLines(monitor), (std::vector<bool>(5, false)));
    EXPECT_EQ(monitor.conversation.sourceSegment, -1);
}

TEST_P(MonitorClickTest, WhenEveryLineBelongsToTheConversationOnlyTheClickedCommandStaysSelected)
{
    monitor.options |= MonitorOption::kCommands;
    for (const char* hex : {kOtherTelegram, kCommandTelegram, kOtherTelegram, kAckTelegram})
        monitor.AddRecord(Record(hex));
    ASSERT_EQ(monitor.LineCount(), 4);
    Click(3);
    EXPECT_EQ(SelectedLines(monitor), (std::vector<bool>{true, false, true, false}));
}

TEST_P(MonitorClickTest, ALineSelectedBeforeTheClickStaysSelectedOnlyWithoutThePress)
{
    monitor.options |= MonitorOption::kCommands;
    for (const char* hex : {kOtherTelegram, kAckTelegram, "0C 04 00 00 0D 01 01 00"})
        monitor.AddRecord(Record(hex));
    monitor.SelectLine(3, true);
    Click(1);
    EXPECT_EQ(SelectedLines(monitor), (std::vector<bool>{true, true, !GetParam()}));
}

// Bool gives false and true, so each TEST_P of the class runs once as a click alone and once with
// the press before it.
INSTANTIATE_TEST_SUITE_P(PressFirst, MonitorClickTest, testing::Bool());

TEST_F(MonitorLinesTest, HundredsOfClicksKeepTheSelectionOfTheLastAsTheLinesComeAndGo)
{
    monitor.options |= MonitorOption::kCommands;
    monitor.SetLineCap(6);
    const char* const conversations[] = {kOtherTelegram, "0C 04 00 00 0D 01 01 00"};
    // A line of the other conversation has to be there from the start. Otherwise all lines of the
    // first round would belong to the clicked one, the selection would narrow to its command and
    // leave the acknowledgement out, and the comparison with Matches would fail.
    monitor.AddRecord(Record(conversations[1]));
    for (int click = 0; click < 300; ++click) {
        // Each round adds two lines to the first one, so the third round already passes the cap of
        // 6. From then on the oldest lines go while selections are made, and a selection tied to a
        // shifted line number would show here.
        monitor.AddRecord(Record(conversations[click % 2]));
        monitor.AddRecord(Record(kAckTelegram));
        monitor.DeselectAll();
        // The pressed line goes on on its own, then the click holds its conversation.
        const int pressed = monitor.LineCount() - 1;
        monitor.SelectLine(pressed, true);
        monitor.SelectConversation(pressed);
        ASSERT_TRUE(monitor.Selected(pressed)) << click;
        for (int line = 1; line <= monitor.LineCount(); ++line)
            ASSERT_EQ(monitor.Selected(line), monitor.conversation.Matches(monitor.EntryOfLine(line)->address))
                << click << " line " << line;
        // Lets go without a second click, so the next round begins with no conversation held.
        monitor.conversation = MonitorConversation{};
    }
}

TEST_F(MonitorLinesTest, MergedRecordsTakeTheirPlaceByTimeEntriesFirstOnEqualTimesAndShowNotLive)
{
    // This is the default 0x2217 without the bit 0x0200.
    monitor.options = 0x2017;   // no alternating background, so only the not-live mark differs
    monitor.AddRecord(Repeated(Record(kOtherTelegram, At(2, 0)), 3));
    monitor.AddRecord(Record(kOtherTelegram, At(4, 0)));
    const std::vector<MonitorRecord> read = {Record(kErrorTelegram, At(1, 0)), Record(kErrorTelegram, At(2, 0)),
                                             Record(kErrorTelegram, At(5, 0))};
    monitor.MergeRecords(read);
    ASSERT_TRUE(TakeRebuiltLinesWhenDone(monitor));

    ASSERT_EQ(monitor.entries.Count(), 5u);
    // Both second-2 records have the same stamp. The one that was already an entry comes first,
    // the one read in follows it, which expectedRead shows as false and then true.
    const int expectedSeconds[] = {1, 2, 2, 4, 5};
    const bool expectedRead[] = {true, false, true, false, true};
    for (std::size_t i = 0; i < 5; ++i) {
        const MonitorEntry& entry = monitor.entries[i];
        EXPECT_EQ(entry.record.time.second, expectedSeconds[i]) << i;
        EXPECT_EQ((entry.flags & MonitorEntryFlag::kNotLive) != 0, expectedRead[i]) << i;
    }
    // The repeat count of 3 identifies the original entry and shows that merging carried it over
    // whole.
    EXPECT_EQ(monitor.entries[1].record.repeatCount, 3);
    ASSERT_EQ(monitor.LineCount(), 5);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Codes(monitor.LineText(static_cast<int>(i) + 1)).find("@B36") != std::string::npos, expectedRead[i]) << i;
}

TEST(MonitorEntryGrowth, AtItsLimitTheListDropsTheOldestAndKeepsOrderWhenTheLimitMoves)
{
    // The list starts with room for 4 and a limit of 5. Eight appends therefore pass through one
    // growth and three drops, which leaves seconds 3 to 7.
    MonitorEntryList list(4, 5);
    const auto record = [](int second) { return MonitorRecordFromHex("0A 00 00 00 0B 00", At(second, 0)); };
    const auto seconds = [&list] {
        std::vector<int> held;
        for (std::size_t i = 0; i < list.Count(); ++i)
            held.push_back(list[i].record.time.second);
        return held;
    };
    for (int second = 0; second < 8; ++second)
        ASSERT_TRUE(list.Append(record(second)));
    EXPECT_EQ(seconds(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(list.Capacity(), 5u) << "room never grows past the limit";
    // Serials count appended entries from 0 and go on through drops, so the first one held tells
    // how many have gone.
    EXPECT_EQ(list.FirstSerial(), 3u);

    // Raised while the ring has wrapped: the order holds and the new room is used.
    list.SetLimit(7);
    for (int second = 8; second < 11; ++second)
        ASSERT_TRUE(list.Append(record(second)));
    // Five held and three new make eight for a limit of 7, so just second 3 goes.
    EXPECT_EQ(seconds(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    // Lowered: the oldest go at once and the room shrinks to the limit.
    list.SetLimit(2);
    EXPECT_EQ(seconds(), (std::vector<int>{9, 10}));
    EXPECT_EQ(list.Capacity(), 2u);
    EXPECT_EQ(list.FirstSerial(), 9u);
    list.Clear();
    // Eleven records, serials 0 to 10, have been appended. Starting over at 0 would let a line
    // that remembers an old serial point at a new entry.
    EXPECT_EQ(list.FirstSerial(), 11u) << "serials go on after a clear";
}

// Entries numbered by their repeat count, so order and loss show across the room's blocks.
void AppendNumbered(MonitorEntryList& list, std::size_t from, std::size_t to)
{
    for (std::size_t n = from; n < to; ++n) {
        MonitorRecord record{};
        // The repeat count has 16 bits, so the numbers have to stay below 65536. Beyond that they
        // wrap, and HoldsNumberedRun, which compares with the full number, would report a loss.
        record.repeatCount = static_cast<std::uint16_t>(n);
        ASSERT_TRUE(list.Append(record));
    }
}

bool HoldsNumberedRun(const MonitorEntryList& list, std::size_t first)
{
    // An empty list passes, so this proves order but says nothing about the count.
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (list[i].record.repeatCount != first + i)
            return false;
    return true;
}

TEST(MonitorEntryGrowth, ALowerLimitKeepsTheNewestInPlaceAndGivesWholeBlocksBack)
{
    constexpr std::size_t kBlock = MonitorEntryList::kBlockEntries;
    MonitorEntryList list;
    AppendNumbered(list, 0, 3 * kBlock);
    const std::size_t blocksBefore = list.Blocks();
    const MonitorEntry* newest = &list[list.Count() - 1];
    // The pointers are taken before the limit falls. They can be compared afterwards because the
    // kept entries stay in their blocks while only the older ones go.
    const MonitorEntry* keptOldest = &list[list.Count() - 100];

    list.SetLimit(100);
    ASSERT_EQ(list.Count(), 100u);
    EXPECT_EQ(&list[99], newest) << "the kept entries are not copied";
    EXPECT_EQ(&list[0], keptOldest);
    EXPECT_TRUE(HoldsNumberedRun(list, 3 * kBlock - 100));
    EXPECT_EQ(list.Capacity(), 100u);
    EXPECT_LT(list.Blocks(), blocksBefore);
    // A hundred entries may lie across a block edge, which needs two blocks at most.
    EXPECT_LE(list.Blocks(), 2u) << "room beyond the limit is given back";
}

TEST(MonitorEntryGrowth, AtTheLimitTheRingRunsThroughItsBlocksWithoutMoreRoom)
{
    constexpr std::size_t kBlock = MonitorEntryList::kBlockEntries;
    // The limits lie just below, on and above a block edge, where the ring wraps differently
    // against its blocks.
    for (const std::size_t limit : {kBlock - 1, kBlock, kBlock + 10, 2 * kBlock + 1}) {
        MonitorEntryList list(limit, limit);
        AppendNumbered(list, 0, limit + 3 * kBlock + 7);
        EXPECT_EQ(list.Count(), limit) << limit;
        EXPECT_EQ(list.Capacity(), limit) << limit;
        // The division rounds up to the blocks that the limit fills, and one more is allowed
        // because the oldest entry may sit in the middle of a block. A limit of kBlock + 10 gives
        // 2 and one more, so 3.
        EXPECT_LE(list.Blocks(), (limit + kBlock - 1) / kBlock + 1) << limit;
        EXPECT_EQ(list.FirstSerial(), 3 * kBlock + 7) << limit;
        EXPECT_TRUE(HoldsNumberedRun(list, 3 * kBlock + 7)) << limit;
    }
}

TEST(MonitorLineList, LinesDroppedFromTheFrontLeaveTheRestInPlaceAndInOrderAcrossBlockEdges)
{
    constexpr std::size_t kBlock = 4096;
    const auto line = [](std::size_t n) { return MonitorLine{static_cast<std::uint32_t>(n), static_cast<std::int32_t>(n % 7)}; };
    const auto holdsRun = [](const MonitorLineList& lines, std::size_t first) {
        std::size_t n = first;
        // Walking the list and indexing it have to reach the same element, not just an equal one.
        // The number moves on inside the last comparison, which is reached only when serial and
        // count are right.
        for (const MonitorLine& shown : lines)
            if (shown.serial != n || shown.count != static_cast<std::int32_t>(n % 7) || &shown != &lines[n++ - first])
                return false;
        return n - first == lines.size();
    };
    // Drops that end inside a block, on its edge, one past it, across several blocks, and all.
    for (const std::size_t drop : {std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 5, 4 * kBlock}) {
        MonitorLineList lines;
        std::size_t next = 0;
        for (; next < 4 * kBlock; ++next)
            lines.push_back(line(next));
        const MonitorLine* newest = &lines.back();
        // When all lines are dropped there is no first kept one, and indexing at drop would reach
        // past the end.
        const MonitorLine* firstKept = drop < lines.size() ? &lines[drop] : nullptr;

        lines.DropFront(drop);
        ASSERT_EQ(lines.size(), 4 * kBlock - drop) << drop;
        EXPECT_TRUE(holdsRun(lines, drop)) << drop;
        if (firstKept != nullptr) {
            EXPECT_EQ(&lines[0], firstKept) << "the kept lines are not copied, " << drop;
            EXPECT_EQ(&lines.back(), newest) << drop;
        }
        // 4 - drop / kBlock is the number of blocks that still hold lines, and the bound allows
        // one beyond it. For a drop of 4097 three blocks hold lines and four are allowed.
        EXPECT_LE(lines.Blocks(), 4 - drop / kBlock + 1) << "emptied blocks go, " << drop;

        // Growing again takes the block the oldest left before asking for more, and keeps order.
        const std::size_t blocksAfterDrop = lines.Blocks();
        // The end is worked out once at the start, because next itself moves in the loop.
        for (const std::size_t end = next + kBlock; next < end; ++next)
            lines.push_back(line(next));
        EXPECT_TRUE(holdsRun(lines, drop)) << drop;
        EXPECT_LE(lines.Blocks(), blocksAfterDrop + 1) << drop;
        lines.DropFront(2);
        EXPECT_TRUE(holdsRun(lines, drop + 2)) << drop;
    }
}

TEST(MonitorLineList, BlocksEmptiedAtTheFrontCanBeHandedOnInsteadOfFreed)
{
    constexpr std::size_t kBlock = 4096;
    MonitorLineList lines;
    for (std::uint32_t n = 0; n < 5 * kBlock; ++n)
        lines.push_back({n});
    MonitorDroppedBlocks dropped;
    // 12289 lines go, which empties three of the five blocks and takes one line from the fourth.
    // One emptied block is kept back, two are handed on, and Blocks counts the two that hold
    // lines.
    lines.DropFront(3 * kBlock + 1, &dropped);
    EXPECT_EQ(dropped.size(), 2u) << "the first emptied block stays for the next lines";
    EXPECT_EQ(lines.Blocks(), 2u);
    EXPECT_EQ(lines[0].serial, 3 * kBlock + 1);
    EXPECT_EQ(lines.back().serial, 5 * kBlock - 1);

    MonitorEntryList entries;
    AppendNumbered(entries, 0, 3 * MonitorEntryList::kBlockEntries);
    // The same collection takes blocks from both kinds of list and is added to, not replaced.
    entries.SetLimit(100, &dropped);
    EXPECT_GT(dropped.size(), 2u) << "the entries' emptied blocks and spare room join them";
    EXPECT_TRUE(HoldsNumberedRun(entries, 3 * MonitorEntryList::kBlockEntries - 100));
}

TEST(MonitorLineList, ClearedOrMovedFromListsStartEmptyAndGrowAgain)
{
    MonitorLineList lines;
    for (std::uint32_t n = 0; n < 5000; ++n)
        lines.push_back({n});
    // 4100 is four past the first block's edge, so the list that is moved begins inside a block.
    // Its start has to go with it, or taken[0] would be another line.
    lines.DropFront(4100);
    MonitorLineList taken = std::move(lines);
    EXPECT_EQ(taken.size(), 900u);
    EXPECT_EQ(taken[0].serial, 4100u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.Blocks(), 0u);
    lines.push_back({7});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].serial, 7u);
    EXPECT_EQ(lines.Blocks(), 1u) << "a moved-from list starts at its first block again";

    taken.clear();
    EXPECT_TRUE(taken.empty());
    // Unlike the entry list, which keeps its room, a cleared line list holds no blocks.
    EXPECT_EQ(taken.Blocks(), 0u);
    taken.push_back({9});
    taken.DropFront(5);
    EXPECT_TRUE(taken.empty()) << "a drop of more than is held takes them all";
}

TEST_F(MonitorLinesTest, AtTheCapTheOldestLinesGoWithTheirEntriesAndSummariesWithTheirRun)
{
    monitor.options |= MonitorOption::kSumHidden;
    // The cap counts entries. A hidden record takes a place under it even when several share one
    // summary line.
    monitor.SetLineCap(4);
    monitor.AddRecord(Record(kCommandTelegram, At(0, 0)));   // hidden: a summary line
    monitor.AddRecord(Record(kCommandTelegram, At(1, 0)));
    for (int second = 2; second < 5; ++second)
        monitor.AddRecord(Record(kAckTelegram, At(second, 0)));
    // Five entries through a cap of four: the first hidden one went, the summary stays with the second.
    ASSERT_EQ(monitor.entries.Count(), 4u);
    ASSERT_EQ(monitor.LineCount(), 4);
    EXPECT_EQ(monitor.EntryOfLine(1), nullptr);
    monitor.AddRecord(Record(kAckTelegram, At(5, 0)));
    EXPECT_EQ(monitor.TakeLinesDropped(), 1u) << "the summary went with the last entry of its run";
    ASSERT_EQ(monitor.LineCount(), 4);
    EXPECT_TRUE(monitor.LineText(1).find("12:00:02:000") != std::string::npos) << monitor.LineText(1);
    EXPECT_TRUE(monitor.LineText(4).find("12:00:05:000") != std::string::npos) << monitor.LineText(4);

    // Lowering the cap drops at once; a rebuild shows the same lines.
    monitor.SetLineCap(2);
    // The count starts over with each call: the summary taken above is not in it, only the lines
    // of seconds 2 and 3.
    EXPECT_EQ(monitor.TakeLinesDropped(), 2u);
    const std::vector<std::string> kept = Texts(monitor);
    ASSERT_EQ(kept.size(), 2u);
    monitor.ApplyFilter();
    EXPECT_EQ(Texts(monitor), kept);
}

TEST_F(MonitorLinesTest, ARebuildOnItsThreadShowsTheOldLinesUntilTakenThenTheRecordsThatWaited)
{
    monitor.SetLineCap(5000);
    // The stamps are one millisecond apart, from 0.000 to 3.999, and every second telegram is
    // hidden by the options, which leaves 2000 lines.
    for (int i = 0; i < 4000; ++i)
        monitor.AddRecord(Record(i % 2 == 0 ? kAckTelegram : kCommandTelegram, At(i / 1000, i % 1000)));
    ASSERT_EQ(monitor.LineCount(), 2000);
    monitor.options |= MonitorOption::kCommands;
    monitor.StartRebuild();
    EXPECT_TRUE(monitor.Rebuilding());
    // New records wait for the rebuild; the filter may change meanwhile, the rebuild keeps its own.
    monitor.AddDroppedLine(7);
    for (int i = 0; i < 1500; ++i)
        monitor.AddRecord(Record(kCommandTelegram, At(5, i % 1000)));
    monitor.filters.Add({kFilterHide, kSideModule, 0, 10, kSideAny, 0, 0});
    EXPECT_EQ(monitor.LineCount(), 2000) << "the old lines stay meanwhile";
    EXPECT_EQ(monitor.entries.Count(), 4000u) << "the entries stay as the rebuild found them";
    monitor.filters.Add({kFilterRemove, kSideModule, 0, 10, kSideAny, 0, 0});
    ASSERT_TRUE(TakeRebuiltLinesWhenDone(monitor));
    // The 4000 rebuilt lines, then the dropped line and the waiting records: their entries
    // pushed the oldest 500 over the cap.
    EXPECT_EQ(monitor.entries.Count(), 5000u);
    EXPECT_EQ(monitor.TakeLinesDropped(), 500u);
    // 4000 entries and 1500 waiting ones are 500 over the cap, so 3500 rebuilt lines remain. The
    // dropped line has no entry and does not count towards the cap, which is why there are 5001
    // lines for 5000 entries.
    ASSERT_EQ(monitor.LineCount(), 3500 + 1 + 1500);
    EXPECT_EQ(monitor.EntryOfLine(3501), nullptr);
    EXPECT_NE(monitor.LineText(3501).find("7"), std::string::npos) << monitor.LineText(3501);
    EXPECT_NE(monitor.LineText(5001).find("12:00:05:499"), std::string::npos) << monitor.LineText(5001);
    monitor.ApplyFilter();
    // A rebuild works from the entries, so the dropped line without one is gone afterwards.
    EXPECT_EQ(monitor.LineCount(), 5000) << "a rebuild at once on the calling thread";
    EXPECT_EQ(monitor.counters.total, 5000);
}

TEST_F(MonitorLinesTest, ChangingTheEntriesStopsARunningRebuildFirst)
{
    for (int i = 0; i < 3000; ++i)
        monitor.AddRecord(Record(kAckTelegram, At(i / 1000, i % 1000)));
    monitor.StartRebuild();
    monitor.AddRecord(Record(kAckTelegram, At(9, 0)));
    // A lower cap: the rebuild starts over on the entries that stay, the waiting record added first.
    monitor.SetLineCap(1000);
    EXPECT_TRUE(monitor.Rebuilding());
    // The cut to the new cap is done when SetLineCap returns; only the lines still have to come
    // from the thread.
    EXPECT_EQ(monitor.entries.Count(), 1000u);
    ASSERT_TRUE(TakeRebuiltLinesWhenDone(monitor));
    ASSERT_EQ(monitor.LineCount(), 1000);
    EXPECT_NE(monitor.LineText(1000).find("12:00:09:000"), std::string::npos) << monitor.LineText(1000);

    // Clearing drops the rebuild and what waited for it.
    monitor.StartRebuild();
    monitor.AddRecord(Record(kAckTelegram, At(9, 1)));
    monitor.Clear();
    EXPECT_FALSE(monitor.Rebuilding());
    // With nothing running there is nothing to wait for and the answer is true, so a polling loop
    // ends after a clear as well.
    EXPECT_TRUE(monitor.TakeRebuiltLines());
    EXPECT_EQ(monitor.LineCount(), 0);
    EXPECT_EQ(monitor.entries.Count(), 0u);
}

TEST_F(MonitorLinesTest, AMergeOnItsThreadKeepsTheOldEntriesShownAndIsNeverLostToAChangeMeanwhile)
{
    for (int i = 0; i < 3000; ++i)
        monitor.AddRecord(Record(kAckTelegram, At(i / 1000, i % 1000)));
    const std::vector<MonitorRecord> read = {Record(kErrorTelegram, At(0, 500)), Record(kErrorTelegram, At(2, 500))};
    monitor.MergeRecords(read);
    monitor.AddRecord(Record(kAckTelegram, At(9, 0)));
    EXPECT_EQ(monitor.entries.Count(), 3000u) << "the entries the old lines show stay meanwhile";
    EXPECT_EQ(monitor.LineCount(), 3000);
    EXPECT_EQ(monitor.EntryOfLine(502)->record.time.millisecond, 501);

    // A filter change waits for the merge, then rebuilds the merged entries with the waiting record.
    monitor.StartRebuild();
    // 3000 entries, two merged and one that waited. They are in place as soon as StartRebuild
    // returns, before the lines are taken.
    EXPECT_EQ(monitor.entries.Count(), 3003u);
    ASSERT_TRUE(TakeRebuiltLinesWhenDone(monitor));
    ASSERT_EQ(monitor.LineCount(), 3003);
    EXPECT_EQ((monitor.EntryOfLine(502)->flags & MonitorEntryFlag::kNotLive), MonitorEntryFlag::kNotLive);
    EXPECT_NE(monitor.LineText(3003).find("12:00:09:000"), std::string::npos) << monitor.LineText(3003);

    // A lower cap waits for it too; only a load or a clear drops it.
    monitor.MergeRecords(read);
    monitor.SetLineCap(1000);
    ASSERT_TRUE(TakeRebuiltLinesWhenDone(monitor));
    EXPECT_EQ(monitor.entries.Count(), 1000u);
    EXPECT_EQ(monitor.LineCount(), 1000);
    monitor.MergeRecords(read);
    MonitorEntryList loaded;
    ASSERT_TRUE(loaded.Append(Record(kAckTelegram, At(7, 0))));
    // Loading replaces all entries, so a merge into the old ones has no use left and is dropped
    // with its records. The single loaded entry shows that nothing was added afterwards.
    monitor.TakeEntries(std::move(loaded));
    EXPECT_FALSE(monitor.Rebuilding());
    EXPECT_EQ(monitor.entries.Count(), 1u);
    monitor.MergeRecords(read);
    monitor.Clear();
    EXPECT_TRUE(monitor.TakeRebuiltLines());
    EXPECT_EQ(monitor.entries.Count(), 0u);
    EXPECT_EQ(monitor.LineCount(), 0);
}

TEST_F(MonitorLinesTest, WhileASaveReadsTheLinesRecordsWaitAndAnyOtherChangeWaitsForTheSaveToEnd)
{
    for (int i = 0; i < 30000; ++i)
        monitor.AddRecord(Record(kAckTelegram, At(i / 1000 % 60, i % 1000)));
    const std::filesystem::path path = MakeTestFolder("monitorsave") / "lines.txt";
    const std::vector<std::string> before = Texts(monitor);
    monitor.StartSave(path.string(), "", static_cast<std::size_t>(monitor.LineCount()),
                      [this](std::size_t item, std::string& out) {
                          // The save counts its items from 0 and lines count from 1. The function
                          // reads the monitor while the save runs, so the lines may not change
                          // until it ends.
                          out += monitor.UnmarkedLineText(static_cast<int>(item) + 1) + "\n";
                      });
    EXPECT_TRUE(monitor.Saving());
    monitor.AddRecord(Record(kErrorTelegram, At(59, 999)));
    monitor.AddDroppedLine(3);
    EXPECT_EQ(monitor.LineCount(), 30000) << "the lines stay as the save found them";
    // A change waits for the save; its outcome is kept for the one who started it.
    monitor.SetLineCap(100000);
    EXPECT_FALSE(monitor.Saving());
    EXPECT_EQ(monitor.FinishSave(), MonitorRecordingWriter::Outcome::kWritten);
    ASSERT_EQ(monitor.LineCount(), 30002) << "the waiting record and dropped line have their lines";
    EXPECT_NE(monitor.LineText(30002).find("3"), std::string::npos) << monitor.LineText(30002);
    // The expected text comes from the lines held before the save began, so the two that waited
    // must not appear in the file.
    std::string expected;
    for (const std::string& text : before)
        expected += text + "\n";
    EXPECT_EQ(ReadFileText(path), expected) << "the unmarked texts carry the same codes as the lines";
}

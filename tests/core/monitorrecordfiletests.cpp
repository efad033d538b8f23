// monitorrecordfiletests.cpp — recording files without widgets: scrambling, names, whole records, text and CSV exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "telegramtexts/monitor/monitorfilter.h"
#include "telegramtexts/monitor/monitorlines.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "tests/support/languagefixture.h"
#include "tests/support/monitorrecords.h"

namespace {

// Checks the recording helpers on data held in memory. The exports take a line count and a
// callback that returns a line's text by number, so the tests pass either a fixed list through
// TextsOf or a live MonitorLines. The CSV tests drop the three mark bytes, split at CR LF and then
// at the semicolon. A separator at the very end therefore shows up as one extra empty piece, and
// the expected sizes count it.
std::vector<std::string> SplitAt(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Distinct letters show which columns an export keeps: with date and hex all six appear, without
// them D and H drop out and "T;S;Z;X" remains.
const MonitorCsvHeadings kHeadings{"D", "T", "H", "S", "Z", "X"};

// The exports' view of a list of ready line texts.
MonitorLineTexts TextsOf(const std::vector<std::string>& lines)
{
    return [&lines](int line) { return lines[static_cast<std::size_t>(line - 1)]; };
}

}  // namespace

TEST(MonitorRecordFile, ScramblingChangesEveryStoredByteAndUndoesItself)
{
    const MonitorRecord plain = Repeated(MonitorRecordFromHex("0A 04 00 00 0B 70 01 00"), 2);
    MonitorRecord record = plain;
    ScrambleMonitorRecord(record);
    const auto* a = reinterpret_cast<const unsigned char*>(&plain);
    const auto* b = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = 0; i < kMonitorRecordBytes; ++i)
        EXPECT_NE(a[i], b[i]) << "byte " << i;
    EXPECT_EQ(record.repeatCount, 2) << "the repeat count is not stored, so not scrambled";
    // The same call scrambles and unscrambles, so a second pass must bring back the stored bytes.
    ScrambleMonitorRecord(record);
    EXPECT_EQ(std::memcmp(&plain, &record, kMonitorRecordBytes), 0);
}

TEST(MonitorRecordFile, NamesCarryTheLocalMinuteWithTwoDigitFields)
{
    // The third value does not reach the name, and the seconds are dropped rather than rounded:
    // 09:05:59.999 stays 09h05m.
    EXPECT_EQ(MakeDefaultRecordingName({2025, 1, 2, 7, 9, 5, 59, 999}), "BM_2025_01_07_09h05m.bmo");
    EXPECT_EQ(MakeDefaultRecordingName({2031, 12, 0, 31, 23, 59, 0, 0}), "BM_2031_12_31_23h59m.bmo");
}

TEST(MonitorRecordFile, OnlyWholeRecordsOf36BytesAreReadWithoutRepeatCounts)
{
    struct Case {
        std::size_t bytes;
        std::size_t records;
    };
    // A rest shorter than 36 bytes is dropped: 100 bytes give two records and leave 28 bytes over.
    for (const Case& c : {Case{0, 0}, Case{35, 0}, Case{36, 1}, Case{71, 1}, Case{100, 2}, Case{108, 3}}) {
        const std::string bytes(c.bytes, '\x5A');
        const std::vector<MonitorRecord> records = ReadMonitorRecords(bytes);
        EXPECT_EQ(records.size(), c.records) << c.bytes << " bytes";
        for (const MonitorRecord& record : records)
            EXPECT_EQ(record.repeatCount, 0) << c.bytes << " bytes";
    }
}

TEST(MonitorRecordFile, TheTextExportHasAByteOrderMarkLinesWithoutCodesAndCrLf)
{
    const std::vector<std::string> lines{"@C4@.12:00:00:000 a", "plain", "@B36@C58@.x"};
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, so the "12" would become part of \xBF.
    EXPECT_EQ(MonitorTextExport(3, TextsOf(lines)), "\xEF\xBB\xBF" "12:00:00:000 a\r\nplain\r\nx\r\n");
}

class MonitorCsvExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        SetOwnSegmentId(5);
        Settings().vekPlusId = 1;
    }
    // The own segment outlives a test, so it is set back to 0 for the tests that follow.
    void TearDown() override { SetOwnSegmentId(0); }
};

TEST_F(MonitorCsvExportTest, DateAndHexGiveSixCellsInTheHeadingAndInEveryRow)
{
    MonitorLines monitor;
    monitor.options = MonitorOption::kDefault | MonitorOption::kDate | MonitorOption::kHex;
    monitor.AddRecord(MonitorRecordFromHex("0A 04 00 00 0B 01 01 00"));
    monitor.AddRecord(Repeated(MonitorRecordFromHex("0A 00 00 00 0B 00"), 1));
    ASSERT_EQ(monitor.LineCount(), 2);
    // The export gets the same options the lines were built with, since they decide which columns
    // a line holds.
    const std::string csv = MonitorCsvExport(
        monitor.LineCount(), [&monitor](int line) { return monitor.LineText(line); }, monitor.options, kHeadings);
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
    std::vector<std::string> rows = SplitAt(csv.substr(3), "\r\n");
    // The heading, two records and the empty piece after the last CR LF make four.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back(), "");
    EXPECT_EQ(rows[0], "D;T;H;S;Z;X");
    for (std::size_t r = 1; r <= 2; ++r) {
        const std::vector<std::string> cells = SplitAt(rows[r], ";");
        // A record row ends in a semicolon, unlike the heading, so six cells split into seven
        // pieces.
        ASSERT_EQ(cells.size(), 7u) << rows[r];
        EXPECT_EQ(cells[6], "") << rows[r];
        EXPECT_EQ(cells[0], "07.01.2025") << rows[r];
        EXPECT_EQ(cells[1], "12:00:00:000") << rows[r];
        EXPECT_TRUE(cells[2].starts_with(" 0A 0")) << rows[r];
        // The fifth byte, 0B, is the target 11 and the first byte, 0A, is the source 10; the
        // padding blanks stay in the cells.
        EXPECT_EQ(cells[4], "       M 11") << rows[r];
        EXPECT_EQ(cells[3], "      M 10") << rows[r];
    }
}

TEST_F(MonitorCsvExportTest, CellsWithSeparatorsAreQuotedAndCutsKeepWholeCharacters)
{
    // Time, source, target, then the text; the time cell's end falls inside the "ä".
    const std::string time = "12:00:00:0\xC3\xA4";   // 12 bytes, the last character split by the cut
    // Eleven bytes stand before the "ä", so a cut after twelve falls between its two bytes. The
    // expected row holds neither half, and the arrow between source and target is gone too.
    const std::string line = "@.12:00:00:00\xC3\xA4S 1   M 10 \xE2\x86\x92 S 1   M 11  say \"a;b\"";
    const std::vector<std::string> lines{line, "@.short"};
    const std::vector<std::string> rows =
        SplitAt(MonitorCsvExport(2, TextsOf(lines), MonitorOption::kDefault, kHeadings).substr(3), "\r\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "T;S;Z;X");
    // The text holds a semicolon and quotes, so the cell is wrapped in quotes and its inner quotes
    // are doubled.
    EXPECT_EQ(rows[1], "12:00:00:00;S 1   M 10;S 1   M 11;\"say \"\"a;b\"\"\";") << time;
    // A line that ends inside the time cell still fills its row: the time, three empty cells and
    // the closing semicolon.
    EXPECT_EQ(rows[2], "short;;;;");
}

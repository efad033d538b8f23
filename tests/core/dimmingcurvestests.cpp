// dimmingcurvestests.cpp — the built-in dimming curves and the curve files: layout, round trip and what the reader refuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/dimmingcurves.h"
#include "tests/support/filesteprecorder.h"
#include "tests/support/testfolders.h"

namespace {

// These tests pin the built-in dimming curves and the curve file format: a count word, then one
// 32-bit word per point. One helper reads a file back as raw bytes, so the written layout is
// checked without the reader. The other builds files word by word, so the reader meets counts,
// sizes and levels that the writer need not produce. Each test that touches files works in a test
// folder, and a failed save or a refused read must leave the earlier file or curve as it was.
std::vector<std::uint8_t> CurveFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts out each word lowest byte first, whatever the byte order of the machine: 26 becomes 1A 00
// 00 00. The cast to unsigned comes before the shift, so a negative level travels as its two's
// complement, -5 as FB FF FF FF.
void WriteCurveFileBytes(const std::filesystem::path& path, const std::vector<std::int32_t>& words)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::int32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            out.put(static_cast<char>(static_cast<std::uint32_t>(word) >> shift & 0xFF));
}

}  // namespace

TEST(DimmingCurves, LinearIsTheRoundedLineAndUnknownKindsFallBackToIt)
{
    const DimmingCurve& linear = BuiltInDimmingCurve(kLinearDimmingCurve);
    // Each step is 255 / 25 = 10.2, so point 1 is 10, point 3 is 30.6 rounded to 31, and the last
    // point, 25, is exactly 255.
    for (int i = 0; i < kCurvePoints; ++i)
        EXPECT_EQ(linear[static_cast<std::size_t>(i)], std::lround(i * 255.0 / 25)) << "point " << i;
    for (int kind : {int{kUserDimmingCurve}, int{kFileDimmingCurve}, 9, -1})
        EXPECT_EQ(BuiltInDimmingCurve(kind), linear) << kind;
    // The linear curve has 10 at this point, so 4 and 20 also prove that these two kinds do not
    // fall back to it.
    EXPECT_EQ(BuiltInDimmingCurve(kHalogenDimmingCurve)[1], 4);
    EXPECT_EQ(BuiltInDimmingCurve(kLedDimmingCurve)[1], 20);
}

TEST(DimmingCurves, FileHoldsTheCountAndEveryPointAsLittleEndianWordsAndReadsBackEqual)
{
    const std::filesystem::path folder = MakeTestFolder("curves");
    const std::string path = (folder / "linear.dat").string();
    const DimmingCurve& linear = BuiltInDimmingCurve(kLinearDimmingCurve);
    const std::vector<int> points(linear.begin(), linear.end());
    ASSERT_EQ(WriteDimmingCurveFile(path, points), 0);

    const std::vector<std::uint8_t> bytes = CurveFileBytes(path);
    // One count word and 26 points of four bytes each: 4 + 26 * 4 = 108.
    ASSERT_EQ(bytes.size(), 108u);
    // The count 26 (0x1A), point 0 with level 0, and point 1 with level 10 (0x0A).
    const std::vector<std::uint8_t> head = {0x1A, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12), head);

    DimmingCurve read{};
    ASSERT_EQ(ReadDimmingCurveFile(path, read), 0);
    EXPECT_EQ(read, linear);
}

// A save that fails keeps the curve file the user had.
TEST(DimmingCurves, AFailedSaveKeepsTheEarlierFile)
{
    const std::filesystem::path folder = MakeTestFolder("curves");
    const std::string path = (folder / "mine.dat").string();
    const DimmingCurve& linear = BuiltInDimmingCurve(kLinearDimmingCurve);
    const std::vector<int> points(linear.begin(), linear.end());
    ASSERT_EQ(WriteDimmingCurveFile(path, points), 0);
    const std::vector<std::uint8_t> before = CurveFileBytes(path);
    for (const char* step : {"write", "fsync", "rename"}) {
        SCOPED_TRACE(step);
        FileStepRecorder recorder;
        recorder.failing = step;
        // The refused curve has as many points as the saved one, so both files would be equally
        // long; only the comparison of the bytes shows whether the old one survived.
        EXPECT_NE(WriteDimmingCurveFile(path, std::vector<int>(points.size(), 7)), 0);
        EXPECT_EQ(CurveFileBytes(path), before);
    }
}

TEST(DimmingCurves, ReaderTakesOnlyAWholeCurveOfTwentySixPointsAndLimitsItsLevels)
{
    const std::filesystem::path folder = MakeTestFolder("curvefiles");
    // One count word and 26 points; word n + 1 holds point n, so the 300 and the -5 set below are
    // points 0 and 1.
    std::vector<std::int32_t> good(27, 100);
    good[0] = kCurvePoints;
    good[1] = 300;
    good[2] = -5;
    WriteCurveFileBytes(folder / "limits.dat", good);
    DimmingCurve read{};
    ASSERT_EQ(ReadDimmingCurveFile((folder / "limits.dat").string(), read), 0);
    EXPECT_EQ(read[0], 255);
    EXPECT_EQ(read[1], 0);
    EXPECT_EQ(read[2], 100);

    struct Case {
        const char* name;
        std::vector<std::int32_t> words;
    };
    std::vector<std::int32_t> longer = good;
    longer.push_back(0);                       // 112 bytes
    // The size stays at the right 108 bytes, so only the check of the count can refuse this one.
    std::vector<std::int32_t> otherCount = good;
    otherCount[0] = 25;
    // The count still says 26, but only 25 points follow: 26 words, 104 bytes.
    const std::vector<std::int32_t> shorter(good.begin(), good.end() - 1);
    for (const Case& c : {Case{"112 bytes", longer}, Case{"count 25", otherCount}, Case{"104 bytes", shorter},
                          Case{"empty", {}}}) {
        const std::filesystem::path path = folder / "refused.dat";
        WriteCurveFileBytes(path, c.words);
        DimmingCurve kept{};
        // A reader that stored points before it had checked the whole file would leave 255, the
        // limited 300, in the first point instead of this 7.
        kept.fill(7);
        EXPECT_EQ(ReadDimmingCurveFile(path.string(), kept), EINVAL) << c.name;
        EXPECT_EQ(kept[0], 7) << c.name << ": a refused file changes nothing";
    }
    // A missing file keeps its own error code, apart from the EINVAL of a file with the wrong
    // content.
    EXPECT_EQ(ReadDimmingCurveFile((folder / "missing.dat").string(), read), ENOENT);
    EXPECT_NE(WriteDimmingCurveFile((folder / "no" / "such.dat").string(), std::vector<int>(26, 0)), 0);
}

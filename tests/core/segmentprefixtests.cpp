// segmentprefixtests.cpp — the segment prefix of module names.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "database/allmoduledata.h"
#include "tests/support/languagefixture.h"
#include "common/languagetext.h"
#include "common/ownsegment.h"
#include "common/segmentprefix.h"

namespace {

// Called from several threads at once, as the live model is.
struct FakeModel : SegmentPrefixModel {
    std::atomic<int> segments = 1;
    mutable std::atomic<bool> lastWithoutLock = false;
    int CountSegments(bool withoutLock) const override
    {
        lastWithoutLock = withoutLock;
        return segments;
    }
};

struct InstalledModel {
    explicit InstalledModel(const SegmentPrefixModel& m) : previous(SetSegmentPrefixModel(&m))
    {
        SetOwnSegmentId(5);
    }
    ~InstalledModel()
    {
        SetSegmentPrefixModel(previous);
        SetOwnSegmentId(0);
    }
    const SegmentPrefixModel* previous;
};

TEST(SegmentPrefix, EmptyForOneSegmentUnlessForced)
{
    FakeModel model;
    InstalledModel installed(model);
    EXPECT_EQ(FormatSegmentPrefix(5, false, 0, false), "");
    EXPECT_EQ(FormatSegmentPrefix(5, true, 0, false), "S5 ");
    EXPECT_EQ(FormatSegmentPrefix(5, true, 1, false), "Seg 5 ");
    // The bus address 0 of the own segment shows as the id the tree shows.
    EXPECT_EQ(FormatSegmentPrefix(0, true, 0, false), "S5 ");
    EXPECT_EQ(FormatSegmentPrefix(7, true, 1, true), "Seg 7 ");
    EXPECT_TRUE(model.lastWithoutLock);
}

TEST(SegmentPrefix, LanguageStyleNamesTheOwnSegment)
{
    UseFixtureLanguageTexts();
    FakeModel model;
    model.segments = 2;
    InstalledModel installed(model);
    EXPECT_EQ(FormatSegmentPrefix(5, false, 2, false), "T318 ");
    EXPECT_EQ(FormatSegmentPrefix(9, false, 2, false), "T281 9 ");

    // At most 29 bytes, cut between characters: 15 two-byte letters keep 14.
    std::string letters;
    for (int i = 0; i < 15; ++i)
        letters += "\xD0\xA1";
    const std::string saved = LanguageText[281];
    LanguageText[281] = letters;
    EXPECT_EQ(FormatSegmentPrefix(9, false, 2, false), letters.substr(0, 28));
    LanguageText[281] = saved;
}

TEST(SegmentPrefix, ShownWithSeveralSegmentsAndWithoutModel)
{
    {
        FakeModel model;
        model.segments = 2;
        InstalledModel installed(model);
        EXPECT_EQ(FormatSegmentPrefix(12, false, 0, false), "S12 ");
    }
    const SegmentPrefixModel* previous = SetSegmentPrefixModel(nullptr);
    EXPECT_EQ(FormatSegmentPrefix(12, false, 0, false), "");
    SetSegmentPrefixModel(previous);
}

// Module names of the live project get the prefix once it holds a second segment; a caller that
// holds the model lock counts without taking it again.
TEST(SegmentPrefix, CountsTheSegmentsOfTheLiveProject)
{
    AllModuleData& model = LiveModel();
    model.Clear();
    ASSERT_TRUE(model.CreateSegment(6, 255));
    EXPECT_EQ(FormatSegmentPrefix(6, false, 0, false), "");
    ASSERT_TRUE(model.CreateSegment(9, 255));
    EXPECT_EQ(FormatSegmentPrefix(9, false, 0, false), "S9 ");
    {
        auto lock = model.Lock();
        EXPECT_EQ(FormatSegmentPrefix(6, false, 0, true), "S6 ");
    }
    model.Clear();
    EXPECT_EQ(FormatSegmentPrefix(9, false, 0, false), "");
}

// Each call owns its text: concurrent callers never see each other's segment.
TEST(SegmentPrefix, ConcurrentCallersKeepTheirOwnText)
{
    FakeModel model;
    model.segments = 3;
    InstalledModel installed(model);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            const std::string expected = "S" + std::to_string(10 + t) + " ";
            for (int i = 0; i < 2000; ++i)
                wrong[static_cast<std::size_t>(t)] += FormatSegmentPrefix(10 + t, false, 0, false) != expected;
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace

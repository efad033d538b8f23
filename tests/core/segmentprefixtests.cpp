// segmentprefixtests.cpp — the segment prefix of module names.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "languagefixture.h"
#include "ownsegment.h"
#include "segmentprefix.h"

namespace {

struct FakeModel : SegmentPrefixModel {
    int segments = 1;
    mutable bool lastWithoutLock = false;
    int CountSegments(bool withoutLock) const override
    {
        lastWithoutLock = withoutLock;
        return segments;
    }
};

struct InstalledModel {
    explicit InstalledModel(const SegmentPrefixModel& m)
    {
        SetSegmentPrefixModel(&m);
        SetOwnSegmentId(5);
    }
    ~InstalledModel()
    {
        SetSegmentPrefixModel(nullptr);
        SetOwnSegmentId(0);
    }
};

TEST(SegmentPrefix, EmptyForOneSegmentUnlessForced)
{
    FakeModel model;
    InstalledModel installed(model);
    EXPECT_EQ(FormatSegmentPrefix(5, false, 0, false), "");
    EXPECT_EQ(FormatSegmentPrefix(5, true, 0, false), "S5 ");
    EXPECT_EQ(FormatSegmentPrefix(5, true, 1, false), "Seg 0 ");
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
}

TEST(SegmentPrefix, ShownWithSeveralSegmentsAndWithoutModel)
{
    {
        FakeModel model;
        model.segments = 2;
        InstalledModel installed(model);
        EXPECT_EQ(FormatSegmentPrefix(12, false, 0, false), "S12 ");
    }
    EXPECT_EQ(FormatSegmentPrefix(12, false, 0, false), "");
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

// steplistingtests.cpp — the dimming-step survey: how the count of old modules picks the proposal and which modules are listed.
#include <gtest/gtest.h>

#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/access/parameteraccess.h"
#include "database/queries/steplisting.h"
#include "tests/support/modelfixture.h"

namespace {

// Fills the shared live model with a chosen mix of old and new modules in one segment, then checks
// what ListStepModes counts, proposes and lists. The fixture empties that model around each test,
// and AddModules adds to whatever is in it, so a test that needs a second mix has to clear it
// first.
constexpr int kStepSegment = 7;

class StepListingTest : public ::testing::Test {
protected:
    void SetUp() override { LiveModel().Clear(); }
    void TearDown() override { LiveModel().Clear(); }
    // `old` modules before firmware 0x160504, the others newer; every other new one on 200 steps.
    void AddModules(int old, int all)
    {
        for (int i = 0; i < all; ++i) {
            // Ids start at 5, so 200 modules occupy 5 to 204 and index 1 is module 6.
            const int id = 5 + i;
            AddKnownModule(LiveModel(), kStepSegment, id, 11, i < old ? 0x150101 : 0x1E0B18);
            SetModuleFlags(LiveModel(), kStepSegment, id, ModuleFlag::kPresent);
            if (i >= old && i % 2 == 0)
                SetConfigBit14(LiveModel(), kStepSegment, id, 0);
        }
        SetSegmentFlags(LiveModel(), kStepSegment, SegmentFlag::kAnswered);
    }
};

TEST_F(StepListingTest, TheShareOfOldModulesPicksTheProposal)
{
    struct Case {
        int old;
        int all;
        int mode;
    };
    // The cases bracket two limits. Ten old modules are many even at 10 of 200 (5%), while 9 of 46
    // are few. By share, 2 of 10 (20%) is many and 2 of 11 (about 18%) is few.
    const Case cases[] = {{0, 40, kStepListNoOld}, {3, 40, kStepListFewOld}, {10, 200, kStepListManyOld},
                          {9, 46, kStepListFewOld}, {2, 11, kStepListFewOld}, {2, 10, kStepListManyOld}};
    for (const Case& c : cases) {
        LiveModel().Clear();
        AddModules(c.old, c.all);
        const StepListing listing = ListStepModes(LiveModel());
        EXPECT_EQ(listing.counted, c.all);
        EXPECT_EQ(listing.old, c.old);
        EXPECT_EQ(listing.mode, c.mode) << c.old << " old of " << c.all;
    }
}

TEST_F(StepListingTest, ModesListTheModulesOnTheOtherStepsAndNeverAnUnreadWord)
{
    AddModules(3, 40);
    // Old modules and every odd new one stay on 50 steps: 3 + 19 of them.
    EXPECT_EQ(ListStepModes(LiveModel()).lines.size(), 22u);
    // Module 6 is one of the three old ones listed, so losing its known status takes the list from
    // 22 to 21 lines.
    ClearItemStatusBits(LiveModel(), kStepSegment, 6, Item::kConfigWord, ItemStatus::kKnown);
    const StepListing listing = ListStepModes(LiveModel());
    EXPECT_EQ(listing.lines.size(), 21u);
    EXPECT_EQ(listing.counted, 40) << "an unread word still counts";
    EXPECT_EQ(listing.lines.front().substr(0, 9), "S  7 M  5");

    LiveModel().Clear();
    AddModules(10, 200);
    // Of the 190 new modules, indexes 10 to 199, the even half was set to 200 steps, which gives
    // 95.
    EXPECT_EQ(ListStepModes(LiveModel()).lines.size(), 95u) << "mode 1 lists the modules on 200 steps";
}

}  // namespace

// livetextmodeltests.cpp — the live project behind the telegram texts: module and group names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "database/allmoduledata.h"
#include "telegramtexts/monitor/monitoraddresscolumn.h"
#include "telegramtexts/textmodel.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"

namespace {

// Segment 5 with coupler 6 in the live project, emptied again after the test.
class LiveTextModel : public ::testing::Test {
protected:
    // The live model is global, so it is cleared before it is filled as well as afterwards. The
    // comments are stored at the coupler under 253, with the group number as the second key. The
    // lock is taken after the module has been added.
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        LiveModel().Clear();
        LiveModel().CreateSegment(5, 6);
        ModuleData& coupler = AddKnownModule(LiveModel(), 5, 6, 33, 0x210101);
        auto lock = LiveModel().Lock();
        ASSERT_TRUE(coupler.SetCommentById(253, 9, "Licht", true));
        ASSERT_TRUE(coupler.SetCommentById(253, 1, "Erste", true));
    }
    void TearDown() override { LiveModel().Clear(); }
};

// Sets just the first six bytes of the telegram and formats the wide form of the column.
std::string WideColumn(std::array<std::uint8_t, 6> head)
{
    Telegram t;
    std::copy(head.begin(), head.end(), t.bytes.begin());
    char out[350];
    FormatMonitorAddressColumn(out, sizeof out, t, true);
    return out;
}

}  // namespace

TEST_F(LiveTextModel, GroupNamesComeFromTheCouplersCommentStore)
{
    const TextModel& model = CurrentTextModel();
    EXPECT_EQ(model.GroupName(5, 9), "Licht");
    EXPECT_EQ(model.GroupName(5, 0), "Erste") << "group 0 reads as group 1";
    EXPECT_EQ(model.GroupName(5, 10), "");
    EXPECT_EQ(model.GroupName(7, 9), "") << "no such segment";

    const std::string own = "      VEK+" + std::string(23, ' ');
    // The fourth byte gives the segment and the fifth the group, whose name is looked up in the
    // live model. Group 10 has no comment, so blanks stand in place of the name.
    EXPECT_EQ(WideColumn({1, 0x46, 0, 5, 9, 0x25}), own + "→ S 5   G 9   Licht" + std::string(17, ' '));
    EXPECT_EQ(WideColumn({1, 0x46, 0, 5, 10, 0x25}), own + "→ S 5   G 10  " + std::string(21, ' '));
}

// platformtests.cpp — user folders, local time and path texts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/localtime.h"
#include "platform/pathtext.h"
#include "tests/support/testfolders.h"
#include "platform/userfolders.h"

// Checks the user folders against the test environment, the local clock with a fixed time set and
// released, and path joining and splitting where '/' and '\' both count.
TEST(UserFolders, FollowTheEnvironment)
{
    EXPECT_EQ(AppDataBaseFolder(), TestRootFolder() / "appdata");
    EXPECT_EQ(DocumentsBaseFolder(), TestRootFolder() / "profile" / "Documents");
    EXPECT_EQ(CurrentUserName(), "tester");
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder()));
}

TEST(LocalTimeClock, FixedTimeIsReturnedUntilReleased)
{
    LocalTime fixed{2024, 3, 2, 5, 7, 8, 9, 10};
    SetFixedLocalTime(fixed);
    EXPECT_EQ(GetLocalTime(), fixed);
    // An empty optional hands the clock back to real time; left fixed, it would stay so for later
    // tests.
    SetFixedLocalTime(std::nullopt);
    EXPECT_GE(GetLocalTime().year, 2024);
}

TEST(PathText, JoinAndSplitAtEitherSeparator)
{
    EXPECT_EQ(JoinPath("a/b", "c.kve"), "a/b/c.kve");
    EXPECT_EQ(JoinPath("a\\b\\", "c.kve"), "a\\b\\c.kve");
    EXPECT_EQ(JoinPath("", "c"), "c");
    // Index 6 is the last '\', behind the '/' at 4.
    EXPECT_EQ(LastPathSeparator("C:\\x/y\\z"), 6u);
    EXPECT_EQ(LastPathSeparator("plain"), std::string::npos);
}

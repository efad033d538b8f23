// checkedmutextests.cpp — a second lock by the holder aborts and names both places, in the checked builds.
#include <gtest/gtest.h>

#include "database/allmoduledata.h"

#ifdef KIV_LOCK_CHECK
TEST(CheckedMutexDeathTest, ASecondLockOfTheModelByItsHolderAbortsNamingBothPlaces)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AllModuleData model;
    EXPECT_DEATH(
        {
            auto held = model.Lock();
            model.ModuleExists(5, 11);
        },
        "locked a second time by the thread that holds it(.|\n)*first lock:(.|\n)*second lock:");
}

TEST(CheckedMutexTest, TheHolderCannotTryTheLockAgainAndOthersWaitTheirTurn)
{
    AllModuleData model;
    auto held = model.Lock();
    EXPECT_FALSE(model.TryLock().owns_lock());
    held.unlock();
    EXPECT_TRUE(model.TryLock().owns_lock());
}
#endif

// testmain.cpp — runs every test with the user's folders pointed at a fresh temporary folder.
#include <gtest/gtest.h>

#include "tests/support/testfolders.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    UseTemporaryUserFolders();
    const int result = RUN_ALL_TESTS();
    RemoveTemporaryUserFolders();
    return result;
}

// testmain.cpp — runs every test with the user's folders pointed at a fresh temporary folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/formattexts.h"
#include "tests/support/modellinks.h"
#include "tests/support/testfolders.h"

namespace {

// Every formatted language text must be called with exactly the arguments the table lists, so
// the shipped texts, which follow the table, always fit the call.
void FailCallOffTable(int textNo, std::span<const FormatArg> args)
{
    const std::vector<FormatArg> listed = FormatTextArguments(textNo);
    if (!std::ranges::equal(listed, args))
        ADD_FAILURE() << "text " << textNo << " is formatted with " << args.size()
                      << " arguments that differ from its entry in the format text table";
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    UseTemporaryUserFolders();
    SetFormatCallCheck(FailCallOffTable);
    // The live project answers the telegram texts and the bus takes the model's requests, as in
    // the program.
    InstallLiveModelLinks();
    const int result = RUN_ALL_TESTS();
    RemoveTemporaryUserFolders();
    return result;
}

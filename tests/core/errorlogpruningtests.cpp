// errorlogpruningtests.cpp — age of error log entries, byte-order mark, unreadable stamps and untouched files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/errorlogpruning.h"
#include "tests/support/filetext.h"
#include "tests/support/testfolders.h"

namespace {

// 20 March 2026, 10:30. The day is the fourth field, after the weekday, so the ages of the stamps
// below are measured from the 20, not from the 0.
constexpr LocalTime kToday{2026, 3, 0, 20, 10, 30, 0, 0};

}  // namespace

TEST(ErrorLogPruning, KeepsRecentAndUnreadableLinesAndAMarkOnlyWhenPresent)
{
    struct Case {
        const char* name;
        int retention;
        // Both strings are whole file contents. The mark is a literal of its own because a hex
        // escape takes in the hex digits that follow it: written together with "03.02.2026", the
        // last escape would swallow the 03.
        std::string before;
        std::string after;
    } cases[] = {
        {"with mark", 30, "\xEF\xBB\xBF" "03.02.2026 08:00:00 old\n20.03.2026 08:00:00 new\n",
         "\xEF\xBB\xBF" "20.03.2026 08:00:00 new\n"},
        {"without mark the first line is a line", 30, "20.03.2026 08:00:00 new\n03.02.2026 08:00:00 old\n",
         "20.03.2026 08:00:00 new\n"},
        {"unreadable stamp stays", 30, "continued text\n03.02.2026 08:00:00 old\n", "continued text\n"},
        {"exactly the retention stays", 30, "20.02.2026 08:00:00 thirty days\n", "20.02.2026 08:00:00 thirty days\n"},
        {"line breaks kept as written", 30, "20.03.2026 08:00:00 a\r\n01.01.2020 08:00:00 b\r\n",
         "20.03.2026 08:00:00 a\r\n"},
        {"a last line without an ending stays without one", 30, "01.01.2020 08:00:00 old\n20.03.2026 08:0",
         "20.03.2026 08:0"},
        {"nothing to prune leaves the bytes as they were", 30, "20.03.2026 08:00:00 new", "20.03.2026 08:00:00 new"},
        {"retention 0 touches nothing", 0, "01.01.2020 08:00:00 old", "01.01.2020 08:00:00 old"},
        {"a negative retention touches nothing", -1, "01.01.2020 08:00:00 old", "01.01.2020 08:00:00 old"},
    };
    const std::filesystem::path folder = MakeTestFolder("pruning");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path log = folder / "LogError.txt";
        WriteFileText(log, c.before);
        // Success is also expected where nothing is pruned, as with retention 0 and -1, which keep
        // even a line from 2020.
        EXPECT_TRUE(PruneErrorLog(log.string(), c.retention, kToday));
        EXPECT_EQ(ReadFileText(log), c.after);
        // The temporary file beside the log must be gone after the call, whether or not lines were
        // dropped.
        EXPECT_FALSE(std::filesystem::exists(folder / "LogError.txt.tmp"));
    }
    // A missing log counts as success, and the call must not create it.
    EXPECT_TRUE(PruneErrorLog((folder / "missing.txt").string(), 30, kToday));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.txt"));
}

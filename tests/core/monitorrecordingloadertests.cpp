// monitorrecordingloadertests.cpp — a recording read on the loader's own thread: every record, the newest under the limit, cancel and a short file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "telegramtexts/monitor/monitorrecordfile.h"
#include "telegramtexts/monitor/monitorrecordingloader.h"
#include "tests/support/filejobgate.h"
#include "tests/support/monitorrecords.h"
#include "tests/support/testfolders.h"

namespace {

// Loads a file of numbered records on a background thread and compares what arrives with the same
// numbered records built afresh. Start launches the work, Result gives the final outcome even when
// asked straight after Start, and TakeEntries then hands over the list. The cancel test holds the
// thread after its first block with a gate, so that progress can be checked at a known point.
constexpr std::size_t kRecords = 40000;   // three blocks of the loader

class MonitorRecordingLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = MakeTestFolder("loader") / "run.bmo";
        WriteMonitorRecordingFile(path, kRecords);
    }

    // Waits for the loader's thread, bounded.
    static void WaitUntilFinished(const MonitorRecordingLoader& loader)
    {
        // After thirty seconds the wait ends without an error, so the caller has to check the
        // outcome itself. The steady clock keeps the bound independent of changes to the system
        // time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!loader.Finished() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    std::filesystem::path path;
};

// Compares the whole structure, so the repeat count, which is not stored in the file, has to match
// as well.
bool SameRecord(const MonitorRecord& a, const MonitorRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(MonitorRecordingLoaderTest, EveryRecordArrivesInOrderUnscrambledAndNotLive)
{
    MonitorRecordingLoader loader;
    // Scrambling undoes itself, so the function that scrambles a record is also the one that
    // restores it on loading.
    loader.Start(path.string(), kRecords, MonitorEntryList::kNoLimit, ScrambleMonitorRecord);
    WaitUntilFinished(loader);
    ASSERT_EQ(loader.Result(), MonitorRecordingLoader::Outcome::kLoaded);
    EXPECT_EQ(loader.ItemsDone(), kRecords);
    const MonitorEntryList entries = loader.TakeEntries();
    ASSERT_EQ(entries.Count(), kRecords);
    // Besides both ends, 16383 and 16384 are the last record of the first block and the first of
    // the second, where a slip between blocks would show.
    for (std::size_t n : {std::size_t{0}, std::size_t{16383}, std::size_t{16384}, kRecords - 1}) {
        EXPECT_TRUE(SameRecord(entries[n].record, NumberedMonitorRecord(n))) << n;
        EXPECT_EQ(entries[n].flags, MonitorEntryFlag::kNotLive) << n;
    }
}

TEST_F(MonitorRecordingLoaderTest, UnderALimitOnlyTheNewestRecordsAreRead)
{
    MonitorRecordingLoader loader;
    loader.Start(path.string(), kRecords, 1000, ScrambleMonitorRecord);
    ASSERT_EQ(loader.Result(), MonitorRecordingLoader::Outcome::kLoaded);
    // Progress counts only the records under the limit, not the 40000 in the file.
    EXPECT_EQ(loader.ItemsToDo(), 1000u);
    const MonitorEntryList entries = loader.TakeEntries();
    ASSERT_EQ(entries.Count(), 1000u);
    EXPECT_EQ(entries.Limit(), 1000u);
    // With 1000 of 40000 records kept, the first entry is record 39000 and the last is 39999,
    // still oldest first.
    EXPECT_TRUE(SameRecord(entries[0].record, NumberedMonitorRecord(kRecords - 1000)));
    EXPECT_TRUE(SameRecord(entries[999].record, NumberedMonitorRecord(kRecords - 1)));
}

TEST_F(MonitorRecordingLoaderTest, CancelBetweenBlocksEndsTheThreadWithoutTheRest)
{
    MonitorRecordingLoader loader;
    // The gate has to exist before Start, or the thread could run past its first block before
    // anything holds it.
    FileJobGate gate;
    loader.Start(path.string(), kRecords, MonitorEntryList::kNoLimit, ScrambleMonitorRecord);
    ASSERT_TRUE(gate.WaitForFirstBlock());
    EXPECT_FALSE(loader.Finished());
    EXPECT_EQ(loader.ItemsDone(), 16384u);
    // Cancel comes before the gate opens; the other way round, the thread could finish the file
    // first and report it as loaded.
    loader.Cancel();
    gate.Open();
    EXPECT_EQ(loader.Result(), MonitorRecordingLoader::Outcome::kCancelled);
    EXPECT_TRUE(loader.Finished());
}

TEST_F(MonitorRecordingLoaderTest, AFileShorterThanItsCountIsUnreadableAndADestroyedLoaderStopsItsThread)
{
    {
        MonitorRecordingLoader loader;
        // One record more is asked for than the file holds, and the whole load fails instead of
        // giving a shorter list.
        loader.Start(path.string(), kRecords + 1, MonitorEntryList::kNoLimit, ScrambleMonitorRecord);
        EXPECT_EQ(loader.Result(), MonitorRecordingLoader::Outcome::kUnreadable);
    }
    MonitorRecordingLoader running;
    running.Start(path.string(), kRecords, MonitorEntryList::kNoLimit, ScrambleMonitorRecord);
    // Its destructor cancels and waits; the sanitizers see any thread left behind.
}

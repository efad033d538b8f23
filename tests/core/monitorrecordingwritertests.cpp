// monitorrecordingwritertests.cpp — a save made on the writer's own thread: the bytes block by block, cancel and a file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "telegramtexts/monitor/monitorrecordingwriter.h"
#include "tests/support/filejobgate.h"
#include "tests/support/filetext.h"
#include "tests/support/testfolders.h"

namespace {

constexpr std::size_t kItems = 40000;   // three blocks of the writer

void AppendNumber(std::size_t item, std::string& out) { out += std::to_string(item) + "\n"; }

std::string ExpectedText()
{
    std::string text = "head\n";
    for (std::size_t item = 0; item < kItems; ++item)
        AppendNumber(item, text);
    return text;
}

class MonitorRecordingWriterTest : public ::testing::Test {
protected:
    void SetUp() override { path = MakeTestFolder("writer") / "run.txt"; }

    std::filesystem::path path;
};

}  // namespace

TEST_F(MonitorRecordingWriterTest, TheHeadAndEveryItemArriveInOrder)
{
    MonitorRecordingWriter writer;
    writer.Start(path.string(), "head\n", kItems, AppendNumber);
    ASSERT_EQ(writer.Result(), MonitorRecordingWriter::Outcome::kWritten);
    EXPECT_EQ(writer.ItemsDone(), kItems);
    EXPECT_EQ(ReadFileText(path), ExpectedText());
    // The writer serves again; no item leaves the head alone.
    writer.Start(path.string(), "head\n", 0, AppendNumber);
    ASSERT_EQ(writer.Result(), MonitorRecordingWriter::Outcome::kWritten);
    EXPECT_EQ(ReadFileText(path), "head\n");
}

TEST_F(MonitorRecordingWriterTest, CancelBetweenBlocksLeavesTheFileThatWasThere)
{
    WriteFileText(path, "before");
    MonitorRecordingWriter writer;
    FileJobGate gate;
    writer.Start(path.string(), "head\n", kItems, AppendNumber);
    ASSERT_TRUE(gate.WaitForFirstBlock());
    EXPECT_FALSE(writer.Finished());
    EXPECT_EQ(writer.ItemsDone(), 16384u);
    writer.Cancel();
    gate.Open();
    EXPECT_EQ(writer.Result(), MonitorRecordingWriter::Outcome::kCancelled);
    EXPECT_EQ(ReadFileText(path), "before");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST_F(MonitorRecordingWriterTest, AFolderThatIsMissingIsUnwritableWithTheSystemsReason)
{
    MonitorRecordingWriter writer;
    writer.Start((path.parent_path() / "missing" / "run.txt").string(), "head\n", kItems, AppendNumber);
    EXPECT_EQ(writer.Result(), MonitorRecordingWriter::Outcome::kUnwritable);
    EXPECT_NE(writer.Error(), 0);
    MonitorRecordingWriter running;
    running.Start(path.string(), "head\n", kItems, AppendNumber);
    // Its destructor cancels and waits; the sanitizers see any thread left behind.
}

// busmonitorrecordingtests.cpp — the bus monitor's recording files in the assembled window: save and load, exports, names, the live recording, the start argument and the feedback copy.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include "database/projectfiles/kivprojects.h"
#include "platform/localtime.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "tests/support/shownlinetexts.h"
#include "tests/support/filesteprecorder.h"
#include "tests/support/filetext.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/busmonitorfixture.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/busmonitor/monitorrecording.h"
#include "ui/programstart.h"
#include "ui/busmonitor/recordingfolders.h"

namespace {

// Drives the bus monitor's saving, loading, exporting and live recording through its assembled
// window and checks the files on disk. The fixture fixes the clock, empties the shared live
// recording state and gives the tests a folder, so proposed names and file sizes can be foretold.
// Telegrams go in as hex through Feed, a save or a live recording turns them into bytes, and a
// load brings them back into the entry list. Where a file chooser or message would open, a
// RecordingUi must exist first: its chosenFiles are the answers, its chooserStarts and shown tell
// what was asked and reported.
constexpr LocalTime kRecordingClock{2025, 1, 2, 7, 9, 5, 30, 0};
// Follows from the clock above, whose fields run year, month, weekday, day, hour, minute: 2025, 1,
// 2, 7, 9, 5 gives 2025_01_07_09h05m, and the weekday 2 does not appear.
constexpr const char* kClockName = "BM_2025_01_07_09h05m.bmo";

class BusMonitorRecordingTest : public BusMonitorTest {
protected:
    // The base builds the window first. The live recording state outlives a test, so a running
    // recording is ended before its state is replaced by an empty one.
    void SetUp() override
    {
        BusMonitorTest::SetUp();
        SetFixedLocalTime(kRecordingClock);
        EndLiveRecording();
        LiveMonitorRecording() = MonitorRecordingState{};
        folder = MakeTestFolder("recordings");
    }
    // Undoes the shared state in the project path, clock and live recording before the base takes
    // its own part down; an empty optional lets the real clock run again.
    void TearDown() override
    {
        EndLiveRecording();
        LiveMonitorRecording() = MonitorRecordingState{};
        SetProjectPath("");
        SetFixedLocalTime(std::nullopt);
        BusMonitorTest::TearDown();
    }

    // Three records at two different times. The tests count on the number: a full save is 3 *
    // kMonitorRecordBytes long.
    void FeedThree()
    {
        Feed({"0A 04 00 00 0B 01 01 00", "0B 00 00 00 0A 00"}, kMonitorTestNoon);
        Feed({"0A 04 00 00 0B 64 01 00"}, LocalTime{2025, 1, 2, 7, 12, 0, 1, 500});
    }

    std::string Path(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

// Compares the raw bytes of the whole record, its time and any padding included, so two records
// with equal telegrams but different times do not match.
bool SameRecord(const MonitorRecord& a, const MonitorRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(BusMonitorRecordingTest, SavingAndLoadingGiveTheSameRecordsShownAsNotLive)
{
    FeedThree();
    // A reference to the monitor's own list: it follows the Clear and the load below, which is why
    // the records are first copied into fed.
    const MonitorEntryList& entries = monitor->Lines().entries;
    std::vector<MonitorRecord> fed;
    for (std::size_t i = 0; i < entries.Count(); ++i)
        fed.push_back(entries[i].record);
    ASSERT_TRUE(monitor->SaveRecording(Path("a.bmo")));
    const std::string bytes = ReadFileText(folder / "a.bmo");
    ASSERT_EQ(bytes.size(), 3 * kMonitorRecordBytes);
    EXPECT_NE(std::memcmp(bytes.data(), &fed[0], kMonitorRecordBytes), 0) << "stored scrambled";
    // Saving must scramble a copy. Done in place, it would spoil the records the monitor still
    // shows.
    EXPECT_TRUE(SameRecord(entries[0].record, fed[0])) << "the list stays in the clear";

    monitor->Clear();
    ASSERT_TRUE(monitor->LoadRecording(Path("a.bmo")));
    // Stops the test on a wrong count, since the loop below indexes the list by the size of fed.
    ASSERT_EQ(entries.Count(), fed.size());
    for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_TRUE(SameRecord(entries[i].record, fed[i])) << i;
        EXPECT_EQ(entries[i].flags & MonitorEntryFlag::kNotLive, MonitorEntryFlag::kNotLive) << i;
    }
    ASSERT_GT(monitor->Lines().LineCount(), 0);
    for (const std::string& line : ShownLineTexts(monitor->Lines()))
        EXPECT_NE(line.find("@B36"), std::string::npos) << line;
    EXPECT_STREQ(monitor->FileLabel()->label(), "a.bmo");
    // The name shows whole, in a row of its own where the icons leave it no room: the tooltip
    // tells its folder.
    EXPECT_EQ(std::string(monitor->FileLabel()->tooltip()) + "/a.bmo", Path("a.bmo"));

    monitor->Clear();
    EXPECT_STREQ(monitor->FileLabel()->label(), "");
    EXPECT_EQ(monitor->FileLabel()->w(), 10);
}

TEST_F(BusMonitorRecordingTest, ANameWithoutRoomBesideTheIconsTakesARowAboveThemWrappedAtItsBlanks)
{
    const std::string longPath = "/rec/Busmonitor 2026-12-16 04-05-11 hall east wing of the old building.bmo";
    const Fl_Widget& list = *monitor->Browser();
    const Fl_Widget& icons = *monitor->ToolBar();
    const Fl_Widget& counters = *monitor->CounterButton();
    // Kept as a number, because list is a reference and its height changes as soon as the label
    // takes its row.
    const int listEnd = list.y() + list.h();
    monitor->SetFileLabel(longPath);
    const Fl_Box& label = *monitor->FileLabel();
    EXPECT_LE(label.y() + label.h(), icons.y()) << "above the icons";
    EXPECT_LE(label.x() + label.w(), counters.x()) << "clear of the counters";
    EXPECT_EQ(list.y() + list.h(), label.y()) << "the list gives the row up";
    fl_font(label.labelfont(), label.labelsize());
    // fl_measure reads width as the wrapping limit and writes the measured width back, using the
    // font set just before. A word too long for the box would come back wider than label.w().
    int width = label.w();
    int height = 0;
    fl_measure(label.label(), width, height, 0);
    EXPECT_LE(width, label.w()) << "wrapped at its blanks, every word is shown";
    EXPECT_LE(height, label.h());
    EXPECT_EQ(std::string(label.tooltip()), "/rec");

    monitor->SetFileLabel("");
    EXPECT_EQ(list.y() + list.h(), listEnd) << "without a name the list takes the row back";
}

TEST_F(BusMonitorRecordingTest, TheLineCounterShowsItsWholeCountBesideAndAboveTheIcons)
{
    const Fl_Button& counters = *monitor->CounterButton();
    for (const std::string& path : {std::string(), std::string("/rec/Busmonitor 2026-12-16 04-05-11 hall east wing.bmo")}) {
        monitor->SetFileLabel(path);
        // Set directly, as no test could feed that many lines: ten digits, just below the largest
        // signed 32-bit number.
        monitor->Lines().counters.total = 2'147'483'604;
        monitor->ShowCounters();
        // A width of 0 going in means no wrapping, so the count is measured on a single line.
        int width = 0;
        int height = 0;
        counters.measure_label(width, height);
        EXPECT_STREQ(counters.label(), "(2147483604)");
        EXPECT_LE(width, counters.w()) << "with the file label \"" << path << '"';
        EXPECT_LE(counters.x() + counters.w(), monitor->x() + monitor->w());
        EXPECT_GE(counters.x(), monitor->FileLabel()->x() + monitor->FileLabel()->w());
    }
    monitor->Clear();
}

TEST_F(BusMonitorRecordingTest, FilesLoadInWholeRecordsAndOnlyExactExportNamesExport)
{
    FeedThree();
    ASSERT_TRUE(monitor->SaveRecording(Path("three.bmo")));
    const std::string three = ReadFileText(folder / "three.bmo");
    // The entry count expected below is 2: 100 bytes hold two whole records and a piece of a
    // third, which is dropped.
    WriteFileText(folder / "hundred.bmo", three.substr(0, 100));
    WriteFileText(folder / "empty.bmo", "");
    // Has the length of three whole records, so it is refused for its content and not for its
    // size.
    WriteFileText(folder / "notes.bmo", std::string(3 * kMonitorRecordBytes, 'x'));

    struct LoadCase {
        const char* name;
        bool loads;
        std::size_t entries;
        const char* reason;   // the message's details when the file does not load
    };
    // The order matters. The first file leaves two entries, and each failed load must keep them.
    // The last load replaces them, giving 3 and not 5, and leaves the list that the save cases
    // below compare with the bytes in three.
    for (const LoadCase& c : {LoadCase{"hundred.bmo", true, 2, ""}, LoadCase{"empty.bmo", false, 2, "T2399"},
                              LoadCase{"missing.bmo", false, 2, "T183"}, LoadCase{"notes.bmo", false, 2, "T2754"},
                              LoadCase{"three.bmo", true, 3, ""}}) {
        // Made anew for each case, so shown holds the messages of this load alone.
        RecordingUi ui;
        EXPECT_EQ(monitor->LoadRecording(Path(c.name)), c.loads) << c.name;
        EXPECT_EQ(monitor->Lines().entries.Count(), c.entries) << c.name;
        ASSERT_EQ(ui.shown.size(), c.loads ? 0U : 1U) << c.name;
        if (!c.loads) {
            EXPECT_EQ(ui.shown[0].text, "T2396 " + Path(c.name)) << c.name;
            EXPECT_EQ(ui.shown[0].details, c.reason) << c.name;
        }
    }

    struct SaveCase {
        const char* asked;
        const char* written;
        const char* starts;
    };
    // An ending other than exactly .txt or .csv becomes .bmo: x.TXT has it replaced, y has it
    // added. The exports start with the UTF-8 byte order mark; the empty start fits any file, as
    // recordings are compared whole.
    for (const SaveCase& c : {SaveCase{"x.TXT", "x.bmo", ""}, SaveCase{"y", "y.bmo", ""},
                              SaveCase{"z.txt", "z.txt", "\xEF\xBB\xBF"}, SaveCase{"w.csv", "w.csv", "\xEF\xBB\xBF"}}) {
        ASSERT_TRUE(monitor->SaveRecording(Path(c.asked))) << c.asked;
        const std::string written = ReadFileText(folder / c.written);
        EXPECT_TRUE(written.starts_with(c.starts)) << c.asked;
        if (std::string(c.written).ends_with(".bmo")) {
            // Equal bytes also show that scrambling the same records gives the same result each
            // time, and that the not-live mark set by loading does not reach the file.
            EXPECT_EQ(written, three) << c.asked;
        } else {
            EXPECT_TRUE(written.ends_with("\r\n")) << c.asked;
            // The browser's formatting codes belong to the shown lines and must not get into an
            // export.
            EXPECT_EQ(written.find("@."), std::string::npos) << c.asked;
        }
    }
}

TEST_F(BusMonitorRecordingTest, TheSaveButtonProposesTheMonitorFolderOfTheProjectAndACancelWritesNothing)
{
    RecordingUi ui;
    SetProjectPath((folder / "house.kve").string());
    FeedThree();
    // The answers are used in order: the first press is cancelled, the second picks a file.
    ui.chosenFiles = {std::nullopt, Path("picked.txt")};
    Press(monitor->SaveButton());
    Press(monitor->SaveButton());
    ASSERT_EQ(ui.chooserStarts.size(), 2u);
    EXPECT_EQ(ui.chooserStarts[0], (folder / "Monitor" / kClockName).string());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Monitor"));
    EXPECT_TRUE(std::filesystem::exists(folder / "picked.txt"));

    // Opening starts in the same folder and loads what was picked, as a recording.
    ui.chosenFiles = {Path("three")};
    ASSERT_TRUE(monitor->SaveRecording(Path("three.bmo")));
    monitor->Clear();
    // The chosen name has no ending although the file is three.bmo, so loading has to add it. The
    // list was cleared, so the three entries come from the file.
    Press(monitor->OpenButton());
    ASSERT_EQ(ui.chooserStarts.size(), 3u);
    EXPECT_EQ(ui.chooserStarts[2], (folder / "Monitor").string());
    EXPECT_EQ(monitor->Lines().entries.Count(), 3u);
    EXPECT_TRUE(monitor->OpenButton()->active());
}

TEST_F(BusMonitorRecordingTest, WithoutAProjectRecordingsGoToTheProjectsFolderAndLiveOnesToItsMonitorFolder)
{
    std::string projects;
    ASSERT_TRUE(GetProjectsFolder(projects));
    // Without a project the two places differ: a saved recording is proposed in the projects
    // folder itself, a live one goes into Monitor below it.
    EXPECT_EQ(MakeRecordingFileName(), projects + "/" + kClockName);
    EXPECT_EQ(MonitorLiveFolder(), projects + "/Monitor");
}

TEST_F(BusMonitorRecordingTest, ASecondLiveStartOffersTheSameFileWhichGrowsARecordAtATime)
{
    RecordingUi ui;
    SetProjectPath((folder / "house.kve").string());
    ui.chosenFiles = {Path("live.TXT")};
    ASSERT_TRUE(monitor->StartLiveRecording(true));
    EXPECT_EQ(ui.chooserStarts[0], (folder / "Monitor" / kClockName).string());
    EXPECT_EQ(LiveMonitorRecording().path, Path("live.bmo"));
    Feed({"0A 04 00 00 0B 01 01 00"});
    EXPECT_EQ(std::filesystem::file_size(folder / "live.bmo"), kMonitorRecordBytes);

    // Passing false switches the recording off; the false that comes back is the new state, not an
    // error. The path stays stored for the next start.
    EXPECT_FALSE(monitor->StartLiveRecording(false));
    Feed({"0A 04 00 00 0B 01 01 00"});
    EXPECT_EQ(std::filesystem::file_size(folder / "live.bmo"), kMonitorRecordBytes) << "off: nothing appended";

    ui.chosenFiles = {Path("live.bmo")};
    ASSERT_TRUE(monitor->StartLiveRecording(true));
    EXPECT_EQ(ui.chooserStarts[1], Path("live.bmo"));
    Feed({"0A 04 00 00 0B 01 01 00", "0B 00 00 00 0A 00"});
    // One record from the first run plus two from this one: starting again on the same file
    // appends to it, and the telegram fed while off is missing.
    EXPECT_EQ(std::filesystem::file_size(folder / "live.bmo"), 3 * kMonitorRecordBytes);

    // What was recorded live loads back as the records that were fed.
    monitor->Clear();
    ASSERT_TRUE(monitor->LoadRecording(Path("live.bmo")));
    EXPECT_TRUE(SameRecord(monitor->Lines().entries[2].record, MonitorRecordFromHex("0B 00 00 00 0A 00")));
}

// A write that fails ends the recording at once; the file keeps the whole records it had, so a
// half record never shifts the ones behind it.
TEST_F(BusMonitorRecordingTest, AFailedLiveWriteEndsTheRecordingAndKeepsWholeRecords)
{
    RecordingUi ui;
    SetProjectPath((folder / "house.kve").string());
    ui.chosenFiles = {Path("live.bmo")};
    ASSERT_TRUE(monitor->StartLiveRecording(true));
    Feed({"0A 04 00 00 0B 01 01 00"});
    {
        // Writes fail only inside this block. The feed after it could write again, so an unchanged
        // file size shows that the recording really stopped.
        FileStepRecorder recorder;
        recorder.failing = "write";
        recorder.failWith = ENOSPC;
        Feed({"0A 04 00 00 0B 01 01 00", "0B 00 00 00 0A 00"});
    }
    EXPECT_FALSE(LiveMonitorRecording().live);
    EXPECT_EQ(std::filesystem::file_size(folder / "live.bmo"), kMonitorRecordBytes);
    Feed({"0A 04 00 00 0B 01 01 00"});
    EXPECT_EQ(std::filesystem::file_size(folder / "live.bmo"), kMonitorRecordBytes) << "stopped: nothing appended";
}

// A save that fails on its way keeps the recording or export that was there.
TEST_F(BusMonitorRecordingTest, AFailedSaveKeepsTheEarlierFile)
{
    RecordingUi ui;
    FeedThree();
    for (const char* name : {"old.bmo", "old.txt", "old.csv"}) {
        SCOPED_TRACE(name);
        WriteFileText(Path(name), "earlier");
        // Created after the earlier file is written, so that only the save meets the failing
        // rename.
        FileStepRecorder recorder;
        recorder.failing = "rename";
        EXPECT_FALSE(monitor->SaveRecording(Path(name)));
        EXPECT_EQ(ReadFileText(Path(name)), "earlier");
    }
}

TEST_F(BusMonitorRecordingTest, ARecordingGivenAtStartOpensAndTheFeedbackArchiveKeepsTheList)
{
    FeedThree();
    ASSERT_TRUE(FeedbackDialogHooks().saveBusMonitor(Path("BusMonitor.bmo")));
    EXPECT_EQ(std::filesystem::file_size(folder / "BusMonitor.bmo"), 3 * kMonitorRecordBytes);
    monitor->Clear();
    EXPECT_FALSE(FeedbackDialogHooks().saveBusMonitor(Path("empty.bmo"))) << "an empty list writes nothing";
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.bmo"));

    // The upper-case ending must still be taken as a recording at start, unlike the export
    // endings, which count only in lower case.
    std::filesystem::rename(folder / "BusMonitor.bmo", folder / "rec.BMO");
    EXPECT_TRUE(OpenStartArgument(Path("rec.BMO")));
    EXPECT_EQ(monitor->Lines().entries.Count(), 3u);
    EXPECT_STREQ(monitor->FileLabel()->label(), "rec.BMO");
}

TEST_F(BusMonitorRecordingTest, TheLiveRecordingButtonDoesNothingOffline)
{
    RecordingUi ui;
    // An answer lies ready, so a press that got as far as the chooser would start a recording and
    // be noticed.
    ui.chosenFiles = {Path("live.bmo")};
    Press(monitor->LiveRecordingButton());
    EXPECT_TRUE(ui.chooserStarts.empty());
    EXPECT_FALSE(LiveMonitorRecording().live);
    EXPECT_EQ(monitor->LiveRecordingButton()->iconPair, kIconDiskRecord);
}

// assembledmonitortests.cpp — the bus monitor of the assembled program with many lines: the line cap, a filter change on a thread and a search in slices while the tick runs, a large recording loaded with progress and cancel.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <functional>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivprogressbar.h"
#include "telegramtexts/monitor/monitorcolumns.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "telegramtexts/monitor/monitorrecordingloader.h"
#include "tests/support/filejobgate.h"
#include "tests/support/filetext.h"
#include "tests/support/monitorrecords.h"
#include "tests/support/shownlinetexts.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/busmonitor/busmonitorsearch.h"
#include "ui/busmonitor/recordingprogresswindow.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/uitexts.h"

namespace {

class AssembledMonitorTest : public AssembledProgram {
protected:
    void TearDown() override
    {
        AssembledProgram::TearDown();
        // A fresh home folder's settings file does not hold the cap: the next test starts with the default.
        Settings().busMonitorLineCap = SettingsIniFile::kDefaultBusMonitorLineCap;
    }

    BusMonitor& Monitor() { return *window->busMonitor; }

    // Runs the event loop until done() holds, at most `seconds`.
    template <typename Done>
    static bool WaitUntil(Done done, double seconds = 60)
    {
        for (int turn = 0; turn < static_cast<int>(seconds / 0.01) && !done(); ++turn)
            Fl::wait(0.01);
        return done();
    }

    // Fills the monitor with `count` numbered acknowledgements straight from the bus side's
    // road, as the tick hands them over.
    void FeedNumbered(std::size_t from, std::size_t count)
    {
        for (std::size_t n = from; n < from + count; ++n)
            Monitor().AddLiveRecord(NumberedMonitorRecord(n));
    }

    static std::string TimeOf(std::size_t n) { return FormatMonitorTime(NumberedMonitorRecord(n).time); }
};

}  // namespace

// The program's own status polling reads as its query, in both languages; the module's report
// of the same code keeps its text.
TEST_F(AssembledMonitorTest, TheProgramsOwnStatusPollingReadsAsAQuery)
{
    // Language, the request's text, the report's text, the mark a report must not carry.
    const std::tuple<const char*, const char*, const char*, const char*> words[] = {
        {"ENG", "Query: Restart", "Restart", "Query"}, {"GER", "Abfrage: Neustart", "Neustart", "Abfrage"}};
    for (const auto& [language, request, report, prefix] : words) {
        SCOPED_TRACE(language);
        Start({"--no-start-dialog"}, language);
        Monitor().AddLiveRecord(MonitorRecordFromHex("01 04 00 00 14 6E FF 00"));   // the program (bus id 1) asks module 20
        Monitor().AddLiveRecord(MonitorRecordFromHex("14 04 00 00 0A 6E FF 00"));   // module 20 reports to module 10
        const std::vector<std::string> lines = ShownLineTexts(Monitor().Lines());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[0].ends_with(request)) << lines[0];
        EXPECT_TRUE(lines[1].ends_with(report)) << lines[1];
        EXPECT_EQ(lines[1].find(prefix), std::string::npos) << lines[1];
        TearDown();
        SetUp();
    }
}

TEST_F(AssembledMonitorTest, TheLineCapSetInTheSettingsHoldsAndTheOldestLinesGo)
{
    Start();
    EXPECT_EQ(Monitor().Lines().entries.Limit(), static_cast<std::size_t>(SettingsIniFile::kDefaultBusMonitorLineCap));
    ModalRobot robot({[](Fl_Window& dialog) {
                          auto* field = dynamic_cast<KIVInput*>(FindByLabel(dialog, LangText(Text::kBusMonitorLines)));
                          ASSERT_NE(field, nullptr);
                          field->value("");
                          field->take_focus();
                          TypeText(&dialog, "1000");
                      },
                      CloseBox()});
    FeedNumbered(0, 1200);
    ASSERT_EQ(Monitor().Lines().LineCount(), 1200);
    PickMenu(Text::kSettingsProgramSettings);
    ASSERT_TRUE(robot.Done());
    EXPECT_EQ(Settings().busMonitorLineCap, 1000);
    // The lowered cap takes at once, and holds for every record after it.
    EXPECT_EQ(Monitor().Lines().LineCount(), 1000);
    FeedNumbered(1200, 500);
    const std::vector<std::string> lines = ShownLineTexts(Monitor().Lines());
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(Monitor().Lines().entries.Count(), 1000u);
    EXPECT_NE(lines.front().find(TimeOf(700)), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find(TimeOf(1699)), std::string::npos) << lines.back();
    EXPECT_EQ(Monitor().Browser()->size(), 1000);
}

TEST_F(AssembledMonitorTest, AFilterChangeOnManyLinesRunsOnAThreadWhileTheTickGoesOnAndShowsTheRightLinesAfter)
{
    Start();
    // As many as the default cap keeps: an hour at 9600 baud.
    constexpr auto kLines = static_cast<std::size_t>(SettingsIniFile::kDefaultBusMonitorLineCap);
    FeedNumbered(0, kLines);
    ASSERT_EQ(Monitor().Lines().LineCount(), static_cast<int>(kLines));
    // Hide module 10's telegrams: every line goes, then the record fed below comes back.
    Monitor().FilterWindow()->AddFilterEntry({kFilterHide, kSideModule, 0, 10, kSideAny, 0, 0});
    Monitor().ApplyFilter();
    ASSERT_TRUE(Monitor().Lines().Rebuilding()) << "the lines are rebuilt on a thread of their own";
    EXPECT_EQ(Monitor().Lines().LineCount(), static_cast<int>(kLines)) << "the old lines stay meanwhile";

    // A record from module 12 through the mailbox: only the tick takes it out.
    BusMoniMailbox.TryPush(MonitorRecordFromHex("0C 00 00 00 0D 00", NumberedMonitorRecord(kLines).time));
    // Looked at on every turn of the loop while the rebuild runs.
    struct Look {
        BusMonitor* monitor;
        bool tickedWhileRebuilding = false;
    } look{&Monitor()};
    const auto check = [](void* data) {
        auto* seen = static_cast<Look*>(data);
        if (seen->monitor->Lines().Rebuilding() && BusMoniMailbox.Count() == 0)
            seen->tickedWhileRebuilding = true;
    };
    Fl::add_check(check, &look);
    const bool rebuilt = WaitUntil([&] { return !Monitor().Lines().Rebuilding(); });
    Fl::remove_check(check, &look);
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(look.tickedWhileRebuilding);
    const std::vector<std::string> lines = ShownLineTexts(Monitor().Lines());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("M 12"), std::string::npos) << lines[0];
    EXPECT_EQ(Monitor().Browser()->size(), 1);

    // The filter taken out again: every line back, the newest last; the cap let the oldest go.
    Monitor().FilterWindow()->AddFilterEntry({kFilterRemove, kSideModule, 0, 10, kSideAny, 0, 0});
    Monitor().ApplyFilter();
    ASSERT_TRUE(WaitUntil([&] { return !Monitor().Lines().Rebuilding(); }));
    ASSERT_EQ(Monitor().Lines().LineCount(), static_cast<int>(kLines));
    EXPECT_NE(Monitor().Lines().LineText(1).find(TimeOf(1)), std::string::npos);
    EXPECT_NE(Monitor().Lines().LineText(static_cast<int>(kLines) - 1).find(TimeOf(kLines - 1)), std::string::npos);
    EXPECT_NE(Monitor().Lines().LineText(static_cast<int>(kLines)).find("M 12"), std::string::npos);
}

TEST_F(AssembledMonitorTest, AfterARebuildOnItsThreadTheListDrawsTheLinesItScrolledTo)
{
    Start();
    // Every tenth telegram from module 10, the others from module 12.
    constexpr std::size_t kLines = 20000;
    for (std::size_t n = 0; n < kLines; ++n)
        Monitor().AddLiveRecord(n % 10 == 0 ? NumberedMonitorRecord(n)
                                            : MonitorRecordFromHex("0C 00 00 00 0D 00", NumberedMonitorRecord(n).time));
    BusMonitorBrowser& list = *Monitor().Browser();
    list.ScrollToEnd();
    Fl::flush();
    Fl::event_clicks(0);
    Mouse(window, FL_PUSH, list.x() + 40, list.y() + 40);
    Mouse(window, FL_RELEASE, list.x() + 40, list.y() + 40);
    ASSERT_GT(list.CurrentLine(), list.topline());
    // Hiding module 10: the list's top line before the rebuild lies past its end after it, and
    // the line of the same time lies well below the list's middle.
    Monitor().FilterWindow()->AddFilterEntry({kFilterHide, kSideModule, 0, 10, kSideAny, 0, 0});
    Monitor().ApplyFilter();
    ASSERT_TRUE(WaitUntil([&] { return !Monitor().Lines().Rebuilding(); }));
    Fl::flush();
    ASSERT_EQ(list.size(), static_cast<int>(kLines - kLines / 10));
    EXPECT_EQ(list.CurrentLine(), 0) << "the current line went with the old lines";
    const int top = list.topline();
    EXPECT_GT(top, list.size() - 100) << "the view keeps the time it showed at its top";
    // A click on the first row in view takes the line the view says is at its top.
    Fl::event_clicks(0);
    Mouse(window, FL_PUSH, list.x() + 40, list.y() + 5);
    Mouse(window, FL_RELEASE, list.x() + 40, list.y() + 5);
    EXPECT_EQ(list.CurrentLine(), top);
}

// Lines dropped at the cap leave the view on the lines it showed, as a lowered cap and the live
// feed drop them: the scroll bar tells the view's place, a click takes the line drawn at the top,
// the scroll bar's top shows the first line, and a drop that takes the top line shows the first.
TEST_F(AssembledMonitorTest, LinesDroppedAtTheCapLeaveTheViewOnTheLinesItShowed)
{
    Start();
    FeedNumbered(0, 3000);
    BusMonitorBrowser& list = *Monitor().Browser();
    const auto clickTopRow = [&] {
        Fl::event_clicks(0);
        Mouse(window, FL_PUSH, list.x() + 40, list.y() + 5);
        Mouse(window, FL_RELEASE, list.x() + 40, list.y() + 5);
        return list.CurrentLine();
    };
    const auto expectTop = [&](int line, std::size_t record) {
        Fl::flush();
        EXPECT_EQ(list.topline(), line);
        EXPECT_NE(Monitor().Lines().LineText(line).find(TimeOf(record)), std::string::npos);
        EXPECT_EQ(list.scrollbar.value(), (line - 1) * list.scrollbar.linesize());
        EXPECT_EQ(clickTopRow(), line);
    };
    list.ScrollToLine(2001);
    Fl::flush();
    Settings().busMonitorLineCap = 2500;
    Monitor().TakeLineCapSetting();
    ASSERT_EQ(list.size(), 2500);
    expectTop(1501, 2000);
    FeedNumbered(3000, 100);
    expectTop(1401, 2000);

    list.scrollbar.value(0);
    list.scrollbar.do_callback();
    expectTop(1, 600);
    Settings().busMonitorLineCap = 2000;
    Monitor().TakeLineCapSetting();
    ASSERT_EQ(list.size(), 2000);
    expectTop(1, 1100);

    // Near the first line again after lines went: a drag above the list scrolls up to it, not
    // down to where the lines that went would have been.
    list.ScrollToLine(201);
    Fl::flush();
    FeedNumbered(3100, 100);
    list.ScrollToLine(3);
    expectTop(3, 1202);
    Fl::event_clicks(0);
    Mouse(window, FL_PUSH, list.x() + 40, list.y() + 5);
    Mouse(window, FL_DRAG, list.x() + 40, list.y() - 3 * list.scrollbar.linesize());
    Mouse(window, FL_RELEASE, list.x() + 40, list.y() - 3 * list.scrollbar.linesize());
    Fl::flush();
    EXPECT_EQ(list.topline(), 1);
    EXPECT_EQ(list.CurrentLine(), 1);
}

namespace {

// Looks at the progress window from the event loop until `act` says it is done with it.
struct ProgressWindowWatch {
    std::function<bool(RecordingProgressWindow&)> act;
    int turns = 0;

    static void Poll(void* self)
    {
        auto* watch = static_cast<ProgressWindowWatch*>(self);
        RecordingProgressWindow* shown = OpenRecordingProgressWindow();
        if ((shown != nullptr && watch->act(*shown)) || ++watch->turns > 2000)
            return;
        Fl::repeat_timeout(0.01, Poll, self);
    }
};

}  // namespace

TEST_F(AssembledMonitorTest, ASearchOnManyLinesRunsInSlicesAndItsHitsFollowTheLinesThatGoAtTheCap)
{
    Start();
    constexpr std::size_t kLines = 60000;
    Settings().busMonitorLineCap = static_cast<int>(kLines);
    Monitor().TakeLineCapSetting();
    FeedNumbered(0, kLines);
    BusMonitorSearch& search = *Monitor().SearchWindow();
    // The second 1 of the first minute: records 1000 to 1999, the time's digits standing alone.
    const std::string second = TimeOf(1000).substr(0, 8);
    search.input->value(second.c_str());
    search.Search();
    ASSERT_TRUE(search.Searching()) << "a slice holds the window for a few milliseconds only";

    // Records that come meanwhile push the oldest 500 lines out at the cap.
    FeedNumbered(kLines, 500);
    ASSERT_TRUE(WaitUntil([&] { return !search.Searching(); }));
    const std::vector<int>& hits = search.Hits();
    ASSERT_EQ(hits.size(), 1000u);
    EXPECT_EQ(hits.front(), 501);
    EXPECT_EQ(hits.back(), 1500);
    for (const int line : hits)
        ASSERT_NE(Monitor().Lines().LineText(line).find(second), std::string::npos) << line;
    EXPECT_EQ(search.CurrentHit(), 0);
    search.ClearHits();
}

TEST_F(AssembledMonitorTest, ALargeRecordingLoadsWithProgressCancelLeavesTheMonitorAndAFinishedLoadShowsEveryRecord)
{
    Start();
    constexpr std::size_t kRecords = 40000;   // three blocks: the load shows its window
    const std::filesystem::path file = MakeTestFolder("recording") / "large.bmo";
    WriteMonitorRecordingFile(file, kRecords);
    FeedNumbered(0, 3);
    const std::vector<std::string> before = ShownLineTexts(Monitor().Lines());

    // Held after the first block: the window shows how far it came; cancel ends the load.
    {
        FileJobGate gate;
        std::string progress;
        int percent = -1;
        ProgressWindowWatch watch{[&](RecordingProgressWindow& shown) {
            if (shown.progressText->label() == nullptr || shown.bar->percent == 0)
                return false;
            progress = shown.progressText->label();
            percent = shown.bar->percent;
            shown.cancelButton->do_callback();
            gate.Open();
            return true;
        }};
        Fl::add_timeout(0.01, ProgressWindowWatch::Poll, &watch);
        EXPECT_FALSE(Monitor().LoadRecording(file.string()));
        Fl::remove_timeout(ProgressWindowWatch::Poll, &watch);
        gate.Open();
        EXPECT_EQ(progress, FormatLangText(Text::kReadOfTelegrams, 16384, static_cast<int>(kRecords)));
        EXPECT_EQ(percent, 40);
    }
    EXPECT_EQ(OpenRecordingProgressWindow(), nullptr);
    EXPECT_EQ(Monitor().Lines().entries.Count(), 3u);
    EXPECT_EQ(ShownLineTexts(Monitor().Lines()), before) << "cancel leaves the monitor as it was";
    const char* fileLabel = Monitor().FileLabel()->label();
    EXPECT_TRUE(fileLabel == nullptr || *fileLabel == '\0') << fileLabel;

    // Left to finish: every record, in order, not live.
    bool windowSeen = false;
    ProgressWindowWatch watch{[&](RecordingProgressWindow&) { return windowSeen = true; }};
    Fl::add_timeout(0.0, ProgressWindowWatch::Poll, &watch);
    ASSERT_TRUE(Monitor().LoadRecording(file.string()));
    Fl::remove_timeout(ProgressWindowWatch::Poll, &watch);
    EXPECT_TRUE(windowSeen);
    ASSERT_TRUE(WaitUntil([&] { return !Monitor().Lines().Rebuilding(); }));
    EXPECT_EQ(Monitor().Lines().entries.Count(), kRecords);
    const std::vector<std::string> lines = ShownLineTexts(Monitor().Lines());
    ASSERT_EQ(lines.size(), kRecords);
    for (std::size_t n : {std::size_t{0}, std::size_t{16384}, kRecords - 1}) {
        EXPECT_NE(lines[n].find(TimeOf(n)), std::string::npos) << n << " " << lines[n];
        EXPECT_NE(lines[n].find("@B36"), std::string::npos) << n << " " << lines[n];
    }
    EXPECT_STREQ(Monitor().FileLabel()->label(), "large.bmo");
}

TEST_F(AssembledMonitorTest, ALargeSaveRunsWithProgressWhileTheTickGoesOnAndCancelLeavesTheFileThatWasThere)
{
    Start();
    constexpr std::size_t kLines = 40000;   // three blocks: the save shows its window
    FeedNumbered(0, kLines);
    const std::filesystem::path file = MakeTestFolder("recording") / "large.txt";
    WriteFileText(file, "before");

    // Held after the first block: the tick takes a record out of the mailbox, which waits for
    // the save; cancel ends the save.
    {
        FileJobGate gate;
        std::string progress;
        bool tickedWhileSaving = false;
        ProgressWindowWatch watch{[&](RecordingProgressWindow& shown) {
            if (shown.progressText->label() == nullptr || shown.bar->percent == 0)
                return false;
            BusMoniMailbox.TryPush(MonitorRecordFromHex("0C 00 00 00 0D 00", NumberedMonitorRecord(kLines).time));
            progress = shown.progressText->label();
            return true;
        }};
        ProgressWindowWatch cancel{[&](RecordingProgressWindow& shown) {
            if (progress.empty() || BusMoniMailbox.Count() != 0)
                return false;
            tickedWhileSaving = Monitor().Lines().LineCount() == static_cast<int>(kLines);
            shown.cancelButton->do_callback();
            gate.Open();
            return true;
        }};
        Fl::add_timeout(0.01, ProgressWindowWatch::Poll, &watch);
        Fl::add_timeout(0.01, ProgressWindowWatch::Poll, &cancel);
        EXPECT_FALSE(Monitor().SaveRecording(file.string()));
        Fl::remove_timeout(ProgressWindowWatch::Poll, &watch);
        Fl::remove_timeout(ProgressWindowWatch::Poll, &cancel);
        gate.Open();
        EXPECT_EQ(progress, FormatLangText(Text::kWrittenOfLines, 16384, static_cast<int>(kLines)));
        EXPECT_TRUE(tickedWhileSaving) << "the tick went on and the record waited for the save";
    }
    EXPECT_EQ(OpenRecordingProgressWindow(), nullptr);
    EXPECT_EQ(ReadFileText(file), "before");
    ASSERT_EQ(Monitor().Lines().LineCount(), static_cast<int>(kLines) + 1) << "the record that waited has its line";
    EXPECT_NE(Monitor().Lines().LineText(static_cast<int>(kLines) + 1).find("M 12"), std::string::npos);

    // Left to finish: every line, as the text export writes them.
    ASSERT_TRUE(Monitor().SaveRecording(file.string()));
    const MonitorLineTexts lineText = [&](int line) { return Monitor().Lines().LineText(line); };
    EXPECT_EQ(ReadFileText(file), MonitorTextExport(Monitor().Lines().LineCount(), lineText));
}

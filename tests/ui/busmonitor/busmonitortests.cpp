// busmonitortests.cpp — the bus monitor of the assembled main window: records through "BusMoni", the filter window, pause, wheel, font, clearing, and live coupler traffic.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Output.H>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "buscommunication/busconnection.h"
#include "buscommunication/requestentry.h"
#include "buscommunication/requestqueue.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivbuttonshortcut.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/kivtoolbar.h"
#include "tests/support/shownlinetexts.h"
#include "tests/sim/couplerinterface.h"
#include "tests/sim/ptycoupler.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/modellinks.h"
#include "tests/support/monitorrecords.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/busmonitorfixture.h"
#include "tests/ui/onlinemainwindow.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/kit/helpwindow.h"
#include "ui/mainwindow.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

namespace {

// Between modules 10 and 11 of the own segment.
constexpr const char* kAckHex = "0A 00 00 00 0B 00";
// The sixth byte decides the class the first test sees: 64 gives an error line coloured @C1@, 70 a
// command that gets no line until its option is on, 01 an ordinary line without a colour code.
constexpr const char* kErrorHex = "0A 04 00 00 0B 64 01 00";
constexpr const char* kCommandHex = "0A 04 00 00 0B 70 01 00";
constexpr const char* kOtherHex = "0A 04 00 00 0B 01 01 00";

// Indices into the filter window's optionButtons, so they depend on the order of the buttons
// there.
constexpr std::size_t kCommandsButton = 8;
constexpr std::size_t kDateButton = 6;
constexpr std::size_t kHexButton = 9;
constexpr std::size_t kSumHiddenButton = 10;

}  // namespace

// Each record stays stored even when it has no line, so changing an option can rebuild the lines
// from all records fed so far. The counts below follow from that.
TEST_F(BusMonitorTest, RecordsFromTheMailboxBecomeLinesColouredByClassWithHiddenRunsSummed)
{
    Feed({kErrorHex, kAckHex, kCommandHex, kOtherHex});
    ASSERT_EQ(monitor->Browser()->size(), 3);
    EXPECT_EQ(Line(1).substr(0, 5), "@C1@.");
    EXPECT_EQ(Line(2).substr(0, 6), "@C58@.");
    EXPECT_TRUE(Line(3).starts_with("12:00:00:000 ")) << "an ordinary telegram has no colour code";
    EXPECT_STREQ(monitor->CounterButton()->label(), "(3)");

    SetOption(kSumHiddenButton, true);
    // The whole flag word is compared, so an option that changed along with this one would fail
    // here too.
    EXPECT_EQ(Settings().busMonitorFilterFlags, 0x2617);
    ASSERT_EQ(monitor->Browser()->size(), 4) << "the rebuild sums the hidden command";
    Feed({kCommandHex, kCommandHex, kCommandHex, kCommandHex, kCommandHex});
    ASSERT_EQ(monitor->Browser()->size(), 5);
    EXPECT_EQ(Line(5), "@C15@. [ T406      5 ]");
    Feed({kAckHex});
    Feed({kCommandHex});
    ASSERT_EQ(monitor->Browser()->size(), 7);
    EXPECT_EQ(Line(7), "@C15@. [ T406      1 ]");

    // Commands shown: the rebuild has no hidden run left.
    SetOption(kCommandsButton, true);
    // One line per record: 4 from the first feed, 5 commands, the acknowledge and the last command
    // make 11.
    EXPECT_EQ(monitor->Browser()->size(), 11);
    EXPECT_EQ(Line(monitor->Lines().LineCount()).find("T406"), std::string::npos);
}

// PushOrCount() stores a record while there is room and otherwise just counts it. The refresh then
// takes out the stored records first and the count last, which gives the order of the two lines.
TEST_F(BusMonitorTest, RecordsThatFoundTheMailboxFullBecomeOneLineAfterThoseQueuedBeforeThem)
{
    SetOption(kSumHiddenButton, true);
    // The screen stood still while the bus went on: a full mailbox of hidden commands, then
    // seven records that did not fit.
    const int capacity = BusMoniMailbox.Capacity();
    // The first 1000 records fill the mailbox and the last 7 are only counted. Nothing may refresh
    // the window inside this loop, or room would come free and the count would be wrong.
    for (int i = 0; i < capacity + 7; ++i)
        BusMoniMailbox.PushOrCount(MonitorRecordFromHex(kCommandHex, kMonitorTestNoon));
    RefreshMainWindow();
    ASSERT_EQ(monitor->Browser()->size(), 2);
    EXPECT_EQ(Line(1), "@C15@. [ T406   1000 ]");
    EXPECT_EQ(Line(2), "@C1@. [ T2388 7 ]");
    // The seven lost records have a line but no entry, as their bytes were never stored.
    EXPECT_EQ(monitor->Lines().entries.Count(), static_cast<std::size_t>(capacity));

    // The count was taken: the next records follow without a second line, and a hidden one
    // starts a summary of its own instead of overwriting the count.
    Feed({kCommandHex, kAckHex});
    // Four lines: the old summary, the lost count, a new summary of 1 and the acknowledge. The
    // count line ends a hidden run just as a visible record does.
    ASSERT_EQ(monitor->Browser()->size(), 4);
    EXPECT_EQ(Line(2), "@C1@. [ T2388 7 ]");
    EXPECT_EQ(Line(3), "@C15@. [ T406      1 ]");
    EXPECT_EQ(Line(4).substr(0, 6), "@C58@.");
}

TEST_F(BusMonitorTest, TheHexColumnMarksTheProgramsOwnTelegramsAndColumnsToggleBackByteForByte)
{
    Feed({"01 04 CD 00 0A 6E FE 00", kAckHex, kErrorHex});
    std::vector<std::string> before;
    for (int i = 1; i <= 3; ++i)
        before.push_back(Line(i));
    SetOption(kHexButton, true);
    // Positions are bytes, not characters. The time "12:00:00:000 " takes 13, then come 3 for the
    // arrow, 25 for the blank and the telegram, 36 blanks and 5 for the bar with its blanks: 69.
    EXPECT_EQ(Line(1).substr(13, 69), "\u2192 01 04 CD 00 0A  6E-FE 00" + std::string(36, ' ') + " \u2502 ");
    // The acknowledge starts with "@C58@.", 6 bytes, so its hex column begins at 6 + 13 = 19. A
    // figure space stands where the arrow would be; both take 3 bytes in UTF-8, so the columns
    // stay aligned.
    EXPECT_EQ(Line(2).substr(19, 3), "\u2007");
    SetOption(6, true);   // the date
    SetOption(1, true);   // module names
    EXPECT_EQ(Line(1).substr(0, 11), "07.01.2025 ");
    // The columns go off in another order than they came on; the result must not depend on it.
    for (std::size_t button : {6u, 1u, 9u})
        SetOption(button, false);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Line(i), before[static_cast<std::size_t>(i - 1)]) << i;
}

TEST_F(BusMonitorTest, TheHorizontalScrollRangeFollowsTheColumnsShown)
{
    Feed({kOtherHex, kAckHex});
    BusMonitorBrowser& list = *monitor->Browser();
    // The list is made narrow so that even the lines without a date are too wide for it.
    list.resize(list.x(), list.y(), 200, list.h());
    const auto scrollRange = [&] {
        Pump();
        // A hidden scrollbar counts as 0, so the check for more than 0 also proves that the bar is
        // shown.
        return list.hscrollbar.visible() ? list.hscrollbar.maximum() : 0.0;
    };
    const double narrow = scrollRange();
    ASSERT_GT(narrow, 0) << "the lines are wider than the list";
    SetOption(kDateButton, true);
    const double wide = scrollRange();
    EXPECT_GT(wide, narrow);
    SetOption(kDateButton, false);
    // Equality matters here: a browser that only remembered the widest line so far would stay at
    // the wide range after the date is gone.
    EXPECT_EQ(scrollRange(), narrow) << "the range is the width of the lines shown now";
}

TEST_F(BusMonitorTest, TheFilterFormAddsAndRemovesEntriesAndTheLinesFollow)
{
    BusMonitorFilter& filter = *monitor->FilterWindow();
    // Setting an FLTK input or browser from code does not run its callback, so the test calls
    // do_callback() wherever the form has to react as it would to the user.
    filter.kindChoice->SelectValue(4);
    filter.sourceKindChoice->SelectValue(3);
    filter.sourceKindChoice->do_callback();
    EXPECT_STREQ(filter.sourceSegmentInput->value(), "0") << "a module side starts in segment 0";
    EXPECT_TRUE(filter.sourceModuleInput->active());
    filter.sourceModuleInput->value("5");
    filter.targetKindChoice->SelectValue(4);
    filter.targetKindChoice->do_callback();
    filter.targetSegmentInput->value("3");
    filter.targetModuleInput->value("263");   // typed numbers keep their low 8 bits
    filter.targetModuleInput->do_callback();
    // Segment 0 was entered for the source, but the preview shows S5, the own segment's number. On
    // the target side 263 becomes 7, as 263 - 256 = 7.
    EXPECT_STREQ(filter.preview->value(), "T31 S5 M5 -> S3 G7");
    filter.sourceKindChoice->SelectValue(1);
    filter.sourceKindChoice->do_callback();
    EXPECT_FALSE(filter.sourceSegmentInput->active());
    EXPECT_FALSE(filter.sourceModuleInput->active());

    // The sources are modules 10, 20 (hex 14) and 10 again, so a filter on sender 10 must leave
    // two of the three lines.
    Feed({kOtherHex, "14 04 00 00 0B 01 01 00", kErrorHex});
    ASSERT_EQ(monitor->Browser()->size(), 3);
    // Show only what module 10 sends: the other source disappears.
    filter.kindChoice->SelectValue(3);
    filter.sourceKindChoice->SelectValue(3);
    filter.sourceKindChoice->do_callback();
    filter.sourceModuleInput->value("10");
    filter.targetKindChoice->SelectValue(0);
    filter.targetKindChoice->do_callback();
    filter.targetSegmentInput->value("");
    filter.targetModuleInput->value("");
    filter.addButton->do_callback();
    ASSERT_EQ(monitor->Lines().filters.Count(), 1u);
    // The fields are the filter kind, then side kind, segment and module for the source, and the
    // same three for the target. The emptied target inputs are stored as 0.
    EXPECT_EQ(monitor->Lines().filters[0], (MonitorFilterEntry{3, 3, 0, 10, 0, 0, 0}));
    EXPECT_EQ(filter.entryList->size(), 1);
    EXPECT_EQ(monitor->Browser()->size(), 2);
    EXPECT_EQ(monitor->FilterButton()->iconPair, kIconFilterOn);
    EXPECT_EQ(filter.kindChoice->GetSelectedValue(), 3) << "the form is set back";
    EXPECT_STREQ(filter.sourceModuleInput->value(), "");

    // Choosing the line shows its entry; "-" removes it and every line comes back.
    filter.entryList->value(1);
    filter.entryList->do_callback();
    EXPECT_STREQ(filter.sourceModuleInput->value(), "10");
    EXPECT_STREQ(filter.preview->value(), "T29 S5 M10");
    // Removing works on the entry chosen in the list, so the line has to be selected first. The
    // icon goes back too, because no entry is left.
    filter.removeButton->do_callback();
    EXPECT_EQ(monitor->Lines().filters.Count(), 0u);
    EXPECT_EQ(monitor->Browser()->size(), 3);
    EXPECT_EQ(monitor->FilterButton()->iconPair, kIconFilter);
    EXPECT_EQ(filter.sourceKindChoice->GetSelectedValue(), 1);

    // The tool bar's filter button waits until the window is hidden again.
    Fl::add_timeout(0.05, [](void* w) { static_cast<Fl_Window*>(w)->hide(); }, &filter);
    monitor->FilterButton()->value(1);
    // The callback returns only after the timeout queued above has hidden the window. Without that
    // timeout, or with it queued later, the test would hang here.
    monitor->FilterButton()->do_callback();
    EXPECT_FALSE(filter.shown());
    monitor->FilterButton()->value(0);
}

TEST_F(BusMonitorTest, ATriggerPausesOnceTheWheelPausesAndResumesAtTheEndAndThePauseButtonActsOnThePress)
{
    KIVIconButton& pause = *monitor->PauseButton();
    monitor->FilterWindow()->AddFilterEntry({kFilterTrigger, kSideModule, 0, 10, kSideAny, 0, 0});
    monitor->ApplyFilter();
    // The acknowledge comes from module 10 and so meets the trigger: the monitor pauses and
    // selects the line that caused it.
    Feed({kAckHex});
    EXPECT_TRUE(monitor->Paused());
    EXPECT_EQ(pause.iconPair, kIconNoEntry);
    EXPECT_STREQ(pause.tooltip(), "T9");
    EXPECT_TRUE(monitor->Lines().Selected(monitor->Lines().LineCount()));
    // The trigger acts only while the monitor runs. A second match during the pause still adds its
    // line but does not select it.
    Feed({kAckHex});
    EXPECT_FALSE(monitor->Lines().Selected(monitor->Lines().LineCount())) << "later matches while paused change nothing";

    // The press toggles, the release does not.
    pause.value(1);
    // The callback runs for the press and for the release, and the button's value tells them
    // apart: 1 toggles the pause, 0 is ignored.
    pause.do_callback();
    EXPECT_FALSE(monitor->Paused());
    EXPECT_STREQ(pause.tooltip(), "T8");
    pause.value(0);
    pause.do_callback();
    EXPECT_FALSE(monitor->Paused());

    monitor->FilterWindow()->AddFilterEntry({kFilterRemove, kSideModule, 0, 10, kSideAny, 0, 0});
    monitor->ApplyFilter();
    // Enough lines that the first and the last cannot both be in view, which the wheel checks
    // below need.
    for (int i = 0; i < 200; ++i)
        Feed({kAckHex});
    monitor->Browser()->ScrollToEnd();
    BusMonitorBrowser& list = *monitor->Browser();
    const int x = list.x() + 40;
    const int y = list.y() + 40;
    // FLTK takes a negative e_dy as a turn up, away from the newest line. That alone pauses the
    // monitor, even from the end of the list.
    Fl::e_dy = -1;
    Mouse(window.get(), FL_MOUSEWHEEL, x, y);
    EXPECT_TRUE(monitor->Paused());
    EXPECT_EQ(pause.iconPair, kIconNoEntry);
    // One pixel just inside the list's left edge, read back as red, green and blue.
    const std::vector<unsigned char> frame = WindowPixels(*window, list.x() + 1, list.y() + 40, 1, 1);
    EXPECT_EQ(frame, (std::vector<unsigned char>{0, 145, 255})) << "the paused frame";

    // Turning down resumes only if the last line is in view, so the same event is sent once from
    // the top and once from the end.
    list.ScrollToLine(1);
    Fl::e_dy = 1;
    Mouse(window.get(), FL_MOUSEWHEEL, x, y);
    EXPECT_TRUE(monitor->Paused()) << "the last line is not in view";
    list.ScrollToEnd();
    Mouse(window.get(), FL_MOUSEWHEEL, x, y);
    EXPECT_FALSE(monitor->Paused());
    EXPECT_EQ(pause.iconPair, kIconFollow);
    // e_dy is global in FLTK and would otherwise carry over into later tests.
    Fl::e_dy = 0;
}

TEST_F(BusMonitorTest, TheEntryArrayMakesRoomFor200000AndGrowsAtThe200000thRecord)
{
    // The records go straight to the monitor, not through the mailbox, which holds only 1000.
    // Hidden commands add an entry each but no line.
    const MonitorRecord hidden = MonitorRecordFromHex(kCommandHex);
    monitor->AddLiveRecord(hidden);
    EXPECT_EQ(monitor->Lines().entries.Capacity(), 200000u);
    while (monitor->Lines().entries.Count() < 199999)
        monitor->AddLiveRecord(hidden);
    EXPECT_EQ(monitor->Lines().entries.Capacity(), 200000u);
    // The array grows when it becomes full, not when a record no longer fits: record 200000 would
    // still have had a place, yet the capacity already goes up by 40000.
    monitor->AddLiveRecord(hidden);
    EXPECT_EQ(monitor->Lines().entries.Count(), 200000u);
    EXPECT_EQ(monitor->Lines().entries.Capacity(), 240000u);
}

TEST_F(BusMonitorTest, TheFontSizeStaysWithin3And30AndSurvivesARestart)
{
    KIVToolBar& bar = *monitor->ToolBar();
    // Smaller, larger and help end the tool bar.
    auto* smaller = static_cast<Fl_Button*>(bar.child(bar.children() - 3));
    // The buttons are found by their distance from the end of the tool bar, so a button added
    // behind them would shift these indices.
    auto* larger = static_cast<Fl_Button*>(bar.child(bar.children() - 2));
    for (int i = 0; i < 15; ++i)
        Press(smaller);
    EXPECT_EQ(monitor->Browser()->textsize(), 3);
    // A fresh object reads the file again, which proves that the size was written on the press and
    // not only kept in memory.
    SettingsIniFile stored;
    stored.Read();
    EXPECT_EQ(stored.busMonitorFontSize, 3);
    // In steps of one, 3 reaches 30 after 27 presses; the presses after that must change nothing.
    for (int i = 0; i < 30; ++i)
        Press(larger);
    EXPECT_EQ(monitor->Browser()->textsize(), 30);
    stored.Read();
    EXPECT_EQ(stored.busMonitorFontSize, 30);
}

TEST_F(BusMonitorTest, TheHelpButtonOpensTheMonitorsPage)
{
    Press(static_cast<Fl_Button*>(monitor->ToolBar()->child(monitor->ToolBar()->children() - 1)));
    ASSERT_NE(ShownHelpView(), nullptr);
    // filename() points into the help view's own storage, so the text is copied before the window
    // is closed.
    const std::string opened = ShownHelpView()->filename();
    CloseHelpWindow();
    EXPECT_TRUE(opened.ends_with("/Bus_Monitor2.htm")) << opened;
}

TEST_F(BusMonitorTest, ClearingAndClosingTheProjectEmptyTheMonitorAndLeaveItRunning)
{
    Feed({kAckHex, kErrorHex});
    // Pause and file name are set by hand so that clearing has something to reset.
    monitor->SetPaused(true);
    monitor->FileLabel()->copy_label("rec.bmo");
    Press(static_cast<Fl_Button*>(monitor->ToolBar()->child(0)));
    EXPECT_EQ(monitor->Browser()->size(), 0);
    EXPECT_EQ(monitor->Lines().entries.Count(), 0u);
    EXPECT_FALSE(monitor->Paused());
    EXPECT_STREQ(monitor->PauseButton()->tooltip(), "T8");
    EXPECT_STREQ(monitor->FileLabel()->label(), "");
    EXPECT_STREQ(monitor->CounterButton()->label(), "(0)");

    // New records after clearing show that the monitor still takes them; closing the project then
    // has lines to empty.
    Feed({kAckHex, kErrorHex});
    ASSERT_EQ(monitor->Browser()->size(), 2);
    CloseProject();
    EXPECT_EQ(monitor->Browser()->size(), 0);
}

TEST_F(BusMonitorTest, TheFilterWindowStandsWhereItWasLeftOrElseMidScreen)
{
    // Its middle at the screen's middle, so the whole window is on the screen.
    const Fl_Window& filter = *monitor->FilterWindow();
    EXPECT_EQ(filter.x(), (Fl::w() - filter.w()) / 2);
    EXPECT_EQ(filter.y(), (Fl::h() - filter.h()) / 2);
    // A place left on a larger screen is moved back fully onto this one.
    Settings().busMonitorFilter = {0, 0, Fl::w() - 20, Fl::h() - 20, 400, 512, 0};
    {
        // The monitor reads the stored place while it is built, so the settings must be set
        // before. A window starting 20 pixels from the right and bottom edges would hang over
        // both.
        BusMonitor beyond(0, 0, 300, 400);
        const Fl_Window& moved = *beyond.FilterWindow();
        EXPECT_LE(moved.x() + moved.w(), Fl::w());
        EXPECT_LE(moved.y() + moved.h(), Fl::h());
    }
    // The third and fourth values are x and y. This place fits on the screen and must be kept
    // exactly.
    Settings().busMonitorFilter = {0, 0, 40, 50, 400, 512, 0};
    BusMonitor placed(0, 0, 300, 400);
    EXPECT_EQ(placed.FilterWindow()->x(), 40);
    EXPECT_EQ(placed.FilterWindow()->y(), 50);
}

TEST_F(BusMonitorTest, F8HidesAndShowsThePanel)
{
    KIVTabs& panels = *window->rightTabs;
    PressKey(window.get(), FL_F + 8, "");
    EXPECT_FALSE(monitor->visible());
    PressKey(window.get(), FL_F + 8, "");
    // find() returns children() for a widget that is not in the group, so this proves both that
    // the panel is back and that it is the last tab.
    EXPECT_EQ(panels.find(monitor), panels.children() - 1);
    EXPECT_TRUE(monitor->visible());
}

namespace {

// Online over the simulated coupler, with the program's tick and seams.
using BusMonitorOnlineTest = OnlineMainWindowTest;

}  // namespace

TEST_F(BusMonitorOnlineTest, TrafficOverTheCouplerBecomesLines)
{
    PtyCoupler coupler("TFZ2", "123");
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    // The telegram is injected only once the session is online, as the program must be reading
    // from the coupler by then.
    ASSERT_TRUE(Eventually(IsSessionOnline));
    BusMonitor& monitor = *window->busMonitor;
    const Telegram frame = MakeRequest(30, kLengthBits8, 0, kLinkOwnId, {0x01, 0x01, 0x02});
    coupler.Inject(std::span(frame.bytes.data(), 8));
    const auto shows = [&] {
        for (const std::string& line : ShownLineTexts(monitor.Lines()))
            if (line.find("M 30") != std::string::npos)
                return true;
        return false;
    };
    // The telegram arrives on another thread, so each turn refreshes the window to take over what
    // has come in. The wait ends after 200 turns of 25 ms, about 5 seconds.
    for (int i = 0; i < 200 && !shows(); ++i) {
        RefreshMainWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(shows());
}

TEST_F(BusMonitorOnlineTest, ARepeatedTelegramShowsItsRepeatInItsLine)
{
    PtyCoupler coupler("TFZ2", "123");
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    ASSERT_TRUE(Eventually(IsSessionOnline));
    BusMonitor& monitor = *window->busMonitor;
    // The read must have a line of its own, and the repeat mark stands at the end of the hex
    // column, so both options are needed before anything is sent.
    for (std::size_t option : {kCommandsButton, kHexButton}) {
        Fl_Check_Button* check = monitor.FilterWindow()->optionButtons[option];
        check->value(1);
        check->do_callback();
    }

    // Module 30 is not on the bus: the coupler only echoes the read, so the queue sends it again
    // once its answer time has run out on the link's clock.
    constexpr std::uint8_t kSilentModule = 30;
    // Byte 4 is the target module and byte 5 the command.
    const auto isRead = [](const Telegram& t) { return t.bytes[4] == kSilentModule && t.bytes[5] == 0x6E; };
    GlobalRequestQueue().Append(
        MakeRequest(kLinkOwnId, kLengthBits8 | kHeaderAnswerWanted, 0, kSilentModule, {0x6E, 0xF8, 0x00}),
        MatchMode::kDataByte6Sub, 0, 0, 0);
    const auto readsSent = [&] { return std::ranges::count_if(coupler.Frames(), isRead); };
    // The clock moves only once the read went out, and slowly enough for a busy session thread
    // to see each step: running ahead would let the request's whole lifetime pass unseen.
    for (int turn = 0; turn < 1000 && readsSent() < 2; ++turn) {
        // The clock steps at most every tenth turn, so at least 20 ms of real time lie between two
        // steps. Once the second read is out it stands still, which keeps a third from following.
        if (readsSent() == 1 && turn % 10 == 0)
            clock.Advance(101);
        CurrentSession()->Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(readsSent(), 2);

    // Only now does the tick take the records: each line still shows the count its telegram
    // went out with, "│" first and "┼" once repeated, not the queue's count of this moment.
    const auto readMarks = [&] {
        std::vector<std::string> marks;
        for (int n = 1; n <= monitor.Lines().LineCount(); ++n) {
            const MonitorEntry* entry = monitor.Lines().EntryOfLine(n);
            // A line need not have an entry, so the pointer is tested before its telegram is read.
            if (entry == nullptr || !isRead(entry->record.telegram))
                continue;
            const std::string line = monitor.Lines().LineText(n);
            // The third mark is not expected; it is looked for so that a line wrongly showing it
            // turns up in the result and fails the comparison.
            for (const char* mark : {" \u2502 ", " \u253C ", " \u256A "})
                if (line.find(mark) != std::string::npos)
                    marks.emplace_back(mark);
        }
        return marks;
    };
    for (int turn = 0; turn < 200 && readMarks().size() < 2; ++turn) {
        RefreshMainWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(readMarks(), (std::vector<std::string>{" \u2502 ", " \u253C "}));
}

TEST_F(BusMonitorTest, ALeftClickOnALineSelectsItsConversationInBothDirections)
{
    // The first two records run between modules 10 and 11, the third between 12 and 13 (hex 0C and
    // 0D), so it must stay unselected.
    Feed({kOtherHex, kAckHex, "0C 04 00 00 0D 01 01 00"});
    ASSERT_EQ(monitor->Lines().LineCount(), 3);
    ClickFirstLine();
    const auto selected = [&](int line) { return monitor->Lines().Selected(line); };
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(selected(2));
    EXPECT_FALSE(selected(3));
}

TEST_F(BusMonitorTest, AClickOnAnotherConversationLetsGoOfTheLinesSelectedBefore)
{
    Feed({kOtherHex, kAckHex, "0C 04 00 00 0D 01 01 00"});
    monitor->Lines().SelectConversation(3);
    const auto selected = [&](int line) { return monitor->Lines().Selected(line); };
    ASSERT_TRUE(selected(3));
    ClickFirstLine();
    EXPECT_EQ(monitor->Browser()->CurrentLine(), 1);
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(selected(2));
    EXPECT_FALSE(selected(3));
}

TEST_F(BusMonitorTest, TheLineMenuFiltersTheClickedSideAndShowsTheFilterWindow)
{
    Feed({kOtherHex, "0C 04 00 00 0D 01 01 00"});
    // The menu item works on the current line, so the click has to come first.
    ClickFirstLine();
    BusMonitorBrowser& list = *monitor->Browser();
    ASSERT_EQ(list.CurrentLine(), 1);
    EXPECT_FALSE(monitor->ClickedOnTarget(list.x() + 2));
    EXPECT_TRUE(monitor->ClickedOnTarget(list.x() + 1000)) << "right of the whole line";

    Fl::add_timeout(0.0, [](void* filter) { static_cast<Fl_Window*>(filter)->hide(); }, monitor->FilterWindow());
    // Running the item shows the filter window and waits for it, which is why the timeout that
    // hides it is queued before. The second argument picks the target side, here module 11.
    monitor->RunLineMenuItem(3, true);   // hide everything to and from module 11
    ASSERT_EQ(monitor->Lines().filters.Count(), 2u);
    // A filter entry joins its two sides, so "to and from" needs two: one with module 11 as
    // source, one with it as target.
    EXPECT_EQ(monitor->Lines().filters[0], (MonitorFilterEntry{kFilterHide, kSideModule, 0, 11, kSideAny, 0, 0}));
    EXPECT_EQ(monitor->Lines().filters[1], (MonitorFilterEntry{kFilterHide, kSideAny, 0, 0, kSideModule, 0, 11}));
    EXPECT_EQ(monitor->FilterButton()->iconPair, kIconFilterOn);
    for (const std::string& line : ShownLineTexts(monitor->Lines()))
        EXPECT_EQ(line.find("M 11"), std::string::npos) << line;
}

namespace {

// Closes the popup menu with Escape once it holds the grab; counts the waits in `count`.
void CloseOpenPopup(void* count)
{
    int& waits = *static_cast<int*>(count);
    // An open FLTK menu holds the grab. Without one the callback tries again every 0.02 seconds;
    // after 250 tries, about 5 seconds, it gives up with the count at 250, which the test takes as
    // a failure.
    if (Fl::grab() == nullptr && ++waits < 250) {
        Fl::repeat_timeout(0.02, CloseOpenPopup, count);
        return;
    }
    // Fl::handle() passes on only the event type; the widgets read the key from these globals, so
    // they are filled in first.
    Fl::e_keysym = FL_Escape;
    Fl::e_text = const_cast<char*>("\x1b");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, Fl::grab() != nullptr ? Fl::grab() : Fl::first_window());
}

}  // namespace

// The line menu asks the project whether the clicked module is in it; that must not take the
// model lock twice (it hung the program for good).
TEST_F(BusMonitorTest, TheLineMenuOverAModuleOfTheProjectOpensAndCloses)
{
    // Module 11 is the target of the line clicked below, so the menu finds the clicked module in
    // the project.
    AddKnownModule(LiveModel(), 5, 11, 1, 0x160119);
    Feed({kOtherHex});
    ClickFirstLine();
    BusMonitorBrowser& list = *monitor->Browser();
    ASSERT_EQ(list.CurrentLine(), 1);

    int waits = 0;
    // ShowLinePopup() does not return while the menu is open, so the callback that closes it must
    // be queued first. The counter outlives it, as the callback does not queue itself again after
    // sending Escape.
    Fl::add_timeout(0.02, CloseOpenPopup, &waits);
    monitor->ShowLinePopup(list.x() + 1000, FirstLineY());
    EXPECT_LT(waits, 250) << "the line menu never opened";
}

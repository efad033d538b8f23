// busmonitor.cpp — the bus monitor panel: the live feed, clearing, pausing, the font size and the panel's own events.
#include "ui/busmonitor/busmonitor.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "buscommunication/busconnection.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "kivelements/iconset.h"
#include "kivelements/kivtoolbar.h"
#include "kivelements/panelevents.h"
#include "telegramtexts/modulefeaturetable.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/busmonitor/busmonitorsearch.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/busmonitor/monitorhelppage.h"
#include "ui/kit/helpcommand.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/kit/messageboxes.h"

namespace {

// Shows bus telegrams as a growing list that follows its end until it is paused. Records reach the
// main window's panel through the feed functions and go into lines_, the store of entries, lines,
// filters and counters that the list, filter and search windows share by reference. After a change
// there the panel tells the list and the search what moved, then updates the counters and the
// scroll position. A filter change rebuilds the lines, at once for a short list and otherwise on a
// thread whose end a timeout looks for. Tools and list are laid out afresh when the panel's size
// or the counters' width demands it.
constexpr int kMonitorPanelTop = 30;
constexpr int kEmptyFileLabelWidth = 10;
constexpr int kFileLabelGap = 4;   // between the file label and the counters
constexpr int kToolRow = 26;       // the height of a row of icons
constexpr int kCounterWidth = 100;
constexpr int kLeastCounterWidth = 40;
constexpr int kCounterMargin = 6;
constexpr int kMonitorSmallestFont = 3;
constexpr int kMonitorLargestFont = 30;
constexpr int kMonitorSelectionColour = 92;
// A list this short is rebuilt at once, in about a tenth of a millisecond.
constexpr std::size_t kEntriesRebuiltAtOnce = 2048;
constexpr double kRebuildLookEvery = 0.01;

// The tool bar's buttons call back on every change of value, so once when pressed and again when
// let go. The value is nonzero only while the button is down, which makes a click act once, on the
// press.
bool MonitorButtonPressed(Fl_Widget* button) { return static_cast<Fl_Button*>(button)->value() != 0; }

}  // namespace

BusMonitor::BusMonitor(int x, int, int w, int h) : Fl_Group(x, kMonitorPanelTop, w, h)
{
    copy_label(LangText(Text::kBusMonitor).c_str());
    ModuleFeatures().Reset();
    lines_.options = static_cast<std::uint32_t>(Settings().busMonitorFilterFlags);
    lines_.SetLineCap(static_cast<std::size_t>(Settings().busMonitorLineCap));
    lines_.MakeRebuildThread();
    browser_ = new BusMonitorBrowser(x, 35, w, h - 31, lines_);
    // Widgets join the current group when they are made, and this panel became that group in its
    // base constructor. Clearing it keeps the filter and search windows from becoming children of
    // the panel; afterwards the panel is made current again for the tools.
    Fl_Group::current(nullptr);
    filter_ = std::make_unique<BusMonitorFilter>(lines_, *browser_, [this] { ApplyFilter(); });
    search_ = std::make_unique<BusMonitorSearch>(lines_, *browser_, [this] { SetPaused(true); });
    Fl_Group::current(this);

    browser_->box(FL_THIN_DOWN_BOX);
    browser_->color(FL_BACKGROUND2_COLOR);
    browser_->selection_color(kMonitorSelectionColour);
    browser_->textfont(FL_COURIER);
    // A stored size outside the range takes the nearest bound: 0 becomes 3 and 50 becomes 30.
    browser_->textsize(std::clamp(Settings().busMonitorFontSize, kMonitorSmallestFont, kMonitorLargestFont));
    browser_->onRightClick = [this](int pointerX, int pointerY) { ShowLinePopup(pointerX, pointerY); };
    browser_->onDoubleClick = [this](int line) { OpenSenderView(line); };
    resizable(browser_);
    CheckFont();

    toolBar_ = new KIVToolBar(x, h + 4, 182, 26);
    toolBar_->buttonWhen = FL_WHEN_CHANGED;
    toolBar_->AddButton(kIconWasteBin, LangText(Text::kClearList).c_str(), cb_clear, this);
    openButton_ = toolBar_->AddButton(kIconOpenFolder, LangText(Text::kOpenRecording).c_str(), cb_open, this);
    saveButton_ = toolBar_->AddButton(kIconDisk, LangText(Text::kSaveList).c_str(), cb_save, this);
    liveButton_ = toolBar_->AddButton(kIconDiskRecord, LangText(Text::kStartOrStopLiveRecording).c_str(), cb_liveRecording, this);
    filterButton_ = toolBar_->AddButton(kIconFilter, LangText(Text::kMonitorFilterTooltip).c_str(), cb_filter, this);
    searchButton_ = toolBar_->AddButton(kIconMagnifier, LangText(Text::kSearch).c_str(), cb_search, this);
    pauseButton_ = toolBar_->AddButton(kIconFollow, LangText(Text::kPauseOrResumeScrolling).c_str(), cb_pause, this);
    couplerButton_ = toolBar_->AddButton(kIconRecord, LangText(Text::kCouplerRecording_71).c_str(), cb_couplerRecording, this);
    toolBar_->AddButton(kIconSmallT, LangText(Text::kSmallerFont).c_str(), cb_smallerFont, this);
    toolBar_->AddButton(kIconLargeT, LangText(Text::kLargerFont).c_str(), cb_largerFont, this);
    toolBar_->AddButton(kIconHelp, LangText(Text::kHelp).c_str(), cb_help, this);
    toolBar_->end();

    // At the panel's right edge; the tooltip holds every count.
    counterButton_ = new Fl_Button(x + w - 4 - kCounterWidth, h + 4, kCounterWidth, kToolRow);
    counterButton_->box(FL_NO_BOX);
    counterButton_->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    fileLabel_ = new Fl_Box(x, h + 4, kEmptyFileLabelWidth, kToolRow);
    fileLabel_->box(FL_NO_BOX);
    fileLabel_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP | FL_ALIGN_WRAP);
    end();
    // Reads the sizes of the tool bar, the counter button and the file label, so it can run only
    // once all three exist.
    LayOutTools();
    lines_.counters.Reset();
    ShowCounters();
}

BusMonitor::~BusMonitor()
{
    // Both timeouts hold a pointer to this panel; one still pending would call into a destroyed
    // object.
    Fl::remove_timeout(cb_liveBlink, this);
    Fl::remove_timeout(cb_rebuildLook, this);
}

void BusMonitor::CheckFont()
{
    if (fl_display == nullptr)
        return;
    // fl_measure uses the font set last, so the list's font is selected first. A measured height
    // of exactly 2 is taken as the sign that the font is missing.
    fl_font(browser_->textfont(), browser_->textsize());
    int width = 0;
    int height = 0;
    fl_measure("TestTeqt!", width, height, 0);
    if (height != 2)
        return;
    FILE_LOG->warn("MonitorFontMissing {}", browser_->textfont());
    ShowMessageBox(kInformationBox, LangText(Text::kFontNotFound));
}

void BusMonitor::ShowCounters()
{
    counterButton_->copy_label(lines_.counters.Label().c_str());
    counterButton_->copy_tooltip(lines_.counters.Tooltip().c_str());
    counterButton_->redraw();
    // Laid out again only when the label has outgrown its button. A label that gets shorter keeps
    // the width, so the row does not move with each new count.
    if (CounterWidth() > counterButton_->w())
        LayOutTools();
}

// The width the label needs, with a margin and a lower limit: a label 20 wide gives 40, one 90
// wide gives 96. Without an open display nothing can be measured, and the standard width of 100 is
// returned.
int BusMonitor::CounterWidth() const
{
    if (fl_display == nullptr)
        return kCounterWidth;
    int width = 0;
    int height = 0;
    counterButton_->measure_label(width, height);
    return std::max(kLeastCounterWidth, width + kCounterMargin);
}

// Changes the flag and the button's look but does not scroll: a caller that resumes moves the list
// to its end itself. The whole panel is redrawn because draw() puts the pause frame over the list.
void BusMonitor::SetPaused(bool paused)
{
    lines_.paused = paused;
    pauseButton_->iconPair = paused ? kIconNoEntry : kIconFollow;
    pauseButton_->image(GetThemedIcon(pauseButton_->iconPair));
    pauseButton_->copy_tooltip(LangText(paused ? Text::kResumeScrolling : Text::kPauseOrResumeScrolling).c_str());
    pauseButton_->redraw();
    redraw();
}

// A trigger found in the lines stops the list at its present end: paused first, so that records
// arriving later no longer move the view.
void BusMonitor::TakeTrigger()
{
    if (!lines_.TakeTrigger())
        return;
    SetPaused(true);
    browser_->ScrollToEnd();
}

void BusMonitor::FollowEndIfLive()
{
    // An open search window holds the view still, as does a pause or a lost connection; the list
    // is then only repainted where it stands.
    if (!lines_.paused && IsConnected() && !search_->shown())
        browser_->ScrollToEnd();
    else
        browser_->redraw();
}

void BusMonitor::AddLiveRecord(const MonitorRecord& record)
{
    if (lines_.AddRecord(record))
        ShowAddedLines();
}

void BusMonitor::ShowAddedLines()
{
    // Lines lost at the cap are reported first, so that the list and the search can correct their
    // line positions before anything below scrolls.
    TakeLinesDropped();
    TakeTrigger();
    if (lines_.TakeCountersChanged())
        ShowCounters();
    FollowEndIfLive();
}

void BusMonitor::AddDroppedRecords(std::uint64_t count)
{
    lines_.AddDroppedLine(count);
    FollowEndIfLive();
}

void BusMonitor::Clear()
{
    lines_.Clear();
    browser_->LinesChanged();
    SetPaused(false);
    browser_->ScrollToEnd();
    ShowCounters();
    SetFileLabel("");
}

void BusMonitor::ShowFilterButtonLook()
{
    filterButton_->iconPair = lines_.filters.Count() > 0 ? kIconFilterOn : kIconFilter;
    filterButton_->image(GetThemedIcon(filterButton_->iconPair));
    filterButton_->redraw();
}

void BusMonitor::ApplyFilter()
{
    ShowFilterButtonLook();
    // Taken from the old lines, since the top line's number means nothing once they are replaced.
    // ShowRebuiltLines goes back to this anchor through ScrollLine().
    lines_.ComputeScrollAnchor(browser_->topline(), !lines_.paused && IsConnected());
    // Up to 2048 entries are rebuilt within this call; with 2049 the work goes to the thread, and
    // this method returns before the new lines are there.
    if (lines_.entries.Count() <= kEntriesRebuiltAtOnce) {
        lines_.ApplyFilter();
        ShowRebuiltLines();
        return;
    }
    lines_.StartRebuild();
    LookForRebuiltLines();
}

void BusMonitor::LookForRebuiltLines()
{
    // A further filter change during a rebuild finds the timeout already waiting, so there is
    // never more than one chain of looks for this panel.
    if (!Fl::has_timeout(cb_rebuildLook, this))
        Fl::add_timeout(kRebuildLookEvery, cb_rebuildLook, this);
}

// The rebuild runs on a thread of its own: the window looks for its end a hundred times a
// second, the old lines shown meanwhile.
void BusMonitor::cb_rebuildLook(void* self)
{
    auto* monitor = static_cast<BusMonitor*>(self);
    if (!monitor->lines_.Rebuilding())
        return;   // stopped: cleared or replaced meanwhile
    // False means that the thread is still at work, so another look is scheduled. Once the lines
    // are taken no timeout is renewed, and the chain ends.
    if (!monitor->lines_.TakeRebuiltLines()) {
        Fl::repeat_timeout(kRebuildLookEvery, cb_rebuildLook, self);
        return;
    }
    monitor->ShowRebuiltLines();
}

void BusMonitor::ShowRebuiltLines()
{
    if (ReturnUnmergedRecords())
        return;
    // The list and the search take up the new lines before the scrolling below, which works with
    // the new line numbers.
    browser_->LinesRebuilt();
    search_->LinesReplaced();
    TakeTrigger();
    // The counters are shown in any case; the mark is taken only to clear it, or the next live
    // record would show them once more.
    lines_.TakeCountersChanged();
    ShowCounters();
    if (!lines_.paused && IsConnected())
        browser_->ScrollToEnd();
    else
        browser_->ScrollToLine(lines_.ScrollLine());
}

void BusMonitor::TakeLineCapSetting()
{
    lines_.SetLineCap(static_cast<std::size_t>(Settings().busMonitorLineCap));
    // A smaller cap can cost lines at once, so the list and the search hear of it here and not
    // only with the next record.
    TakeLinesDropped();
}

void BusMonitor::TakeLinesDropped()
{
    const int dropped = static_cast<int>(lines_.TakeLinesDropped());
    browser_->LinesDropped(dropped);
    search_->LinesDropped(dropped);
}

int BusMonitor::ShowFilterWindow()
{
    filter_->ShowAndWait();
    return static_cast<int>(lines_.filters.Count());
}

void BusMonitor::ChangeFontSize(int step)
{
    const int size = std::clamp(browser_->textsize() + step, kMonitorSmallestFont, kMonitorLargestFont);
    Settings().busMonitorFontSize = size;
    Settings().Write();
    browser_->textsize(size);
    // Another font size changes how many lines fit, so a running list is brought back to its end,
    // while a paused one is left where it is.
    if (!lines_.paused)
        browser_->ScrollToEnd();
}

void BusMonitor::cb_clear(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button))
        static_cast<BusMonitor*>(self)->Clear();
}

void BusMonitor::cb_open(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button))
        static_cast<BusMonitor*>(self)->ChooseAndLoadRecording();
}

void BusMonitor::cb_save(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button))
        static_cast<BusMonitor*>(self)->SaveRecording();
}

void BusMonitor::cb_liveRecording(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button) && IsConnected())
        static_cast<BusMonitor*>(self)->ToggleLiveRecording();
}

void BusMonitor::cb_filter(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button))
        static_cast<BusMonitor*>(self)->ShowFilterWindow();
}

void BusMonitor::cb_search(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button))
        static_cast<BusMonitor*>(self)->search_->ShowAndWait();
}

void BusMonitor::cb_pause(Fl_Widget* button, void* self)
{
    if (!MonitorButtonPressed(button))
        return;
    auto* monitor = static_cast<BusMonitor*>(self);
    monitor->SetPaused(!monitor->lines_.paused);
    // The flag already holds the new state here: on resuming, the list jumps to its end past the
    // lines that came in during the pause.
    if (!monitor->lines_.paused)
        monitor->browser_->ScrollToEnd();
}

void BusMonitor::cb_smallerFont(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button))
        static_cast<BusMonitor*>(self)->ChangeFontSize(-1);
}

void BusMonitor::cb_largerFont(Fl_Widget* button, void* self)
{
    if (MonitorButtonPressed(button))
        static_cast<BusMonitor*>(self)->ChangeFontSize(1);
}

void BusMonitor::cb_help(Fl_Widget* button, void*)
{
    if (MonitorButtonPressed(button))
        ShowHelpPage(kMonitorHelpPage);
}

bool BusMonitor::AnswersHelpKey(int event) const
{
    // The key can arrive as a keyboard event or, if no widget took it, as a shortcut, so both are
    // accepted.
    if ((event != FL_KEYBOARD && event != FL_SHORTCUT) || Fl::event_key() != FL_F + 1)
        return false;
    // Before the main menu's F1, which knows the views only, docked or in a window of its own.
    const Fl_Widget* focus = Fl::focus();
    // inside() is true for the panel itself and for widgets at any depth in it. With the focus
    // elsewhere F1 is left to others.
    return focus != nullptr && focus->inside(this);
}

int BusMonitor::handle(int event)
{
    if (AnswersHelpKey(event)) {
        ShowHelpPage(kMonitorHelpPage);
        return 1;
    }
    const int taken = PanelEdgeAndDragEvent(*this, event, toolBar_->y() - 26, x());
    // Zero or more is the final answer, and the children do not see the event; a negative value
    // means that the event was not an edge or a drag matter.
    if (taken >= 0)
        return taken;
    // Turning the wheel up pauses a running list, and turning it down resumes a paused one. The
    // last line is looked for before this step has scrolled, so the list resumes only on a step
    // made with its end already in view.
    if (event == FL_MOUSEWHEEL) {
        // The wheel still scrolls the list: the children see it after this.
        if (Fl::event_dy() < 0 && !lines_.paused) {
            SetPaused(true);
        } else if (Fl::event_dy() > 0 && lines_.paused && browser_->LastLineShown()) {
            SetPaused(false);
            browser_->ScrollToEnd();
        }
    }
    return Fl_Group::handle(event);
}

void BusMonitor::LayOutTools()
{
    const int right = x() + w() - 4;
    const int bottom = y() + h();
    const int browserTop = browser_->y();
    // Comes before the other measurements: it sets the icons in as many rows as the width needs,
    // and both their end and the tool bar's top, read further down, depend on that.
    const int iconsEnd = toolBar_->WrapInto(x(), bottom, w());
    int nameWidth = 0;
    int nameHeight = 0;
    const bool named = fileLabel_->label() != nullptr && fileLabel_->label()[0] != '\0';
    if (named)
        fileLabel_->measure_label(nameWidth, nameHeight);
    // With x 0, w 600 and icons ending at 300, right is 596 and 292 remain. A counter needing 80
    // gets 100, its standard width. A name 150 wide then fits beside the icons, as 300 + 4 + 150 +
    // 4 = 458 is not above 496; one 200 wide reaches 508, so name and counters move to a row above
    // the tools.
    const int counterRoom = right - iconsEnd - kFileLabelGap;
    const int needed = std::min(CounterWidth(), w() - 2 * kFileLabelGap);
    const int counterWidth = std::clamp(counterRoom, needed, std::max(needed, kCounterWidth));
    const bool besideIcons = counterRoom >= needed &&
                             (!named || iconsEnd + kFileLabelGap + nameWidth + kFileLabelGap <= right - counterWidth);
    int toolsTop = toolBar_->y();
    bool cut = false;
    if (besideIcons) {
        const int lastRow = bottom - kToolRow;
        counterButton_->resize(right - counterWidth, lastRow, counterWidth, kToolRow);
        fileLabel_->resize(iconsEnd + kFileLabelGap, lastRow, std::max(kEmptyFileLabelWidth, nameWidth), kToolRow);
    } else {
        const int nameLeft = x() + kFileLabelGap;
        const int nameRoom = right - counterWidth - kFileLabelGap - nameLeft;
        int wrappedWidth = nameRoom;
        int wrappedHeight = 0;
        if (named) {
            // fl_measure wraps at the width passed in and returns the width really used. That
            // exceeds the room only when a single word is too long to wrap, which is what marks
            // the name as cut.
            fl_font(fileLabel_->labelfont(), fileLabel_->labelsize());
            fl_measure(fileLabel_->label(), wrappedWidth, wrappedHeight, 0);
        }
        cut = wrappedWidth > nameRoom;
        // The row grows with the wrapped name: a text 32 high makes it 36, and the list gives up
        // as much at its bottom.
        const int rowHeight = std::max(kToolRow, wrappedHeight + 4);
        toolsTop -= rowHeight;
        fileLabel_->resize(nameLeft, toolsTop, nameRoom, rowHeight);
        counterButton_->resize(right - counterWidth, toolsTop, counterWidth, kToolRow);
    }
    // The list keeps its top and takes the height left above the tools, which is never negative
    // even in a very low panel.
    browser_->resize(x(), browserTop, w(), std::max(0, toolsTop - browserTop));
    // A name cut at a word longer than its row is read whole in the tooltip.
    fileLabel_->copy_tooltip((cut ? filePath_ : fileFolder_).c_str());
    redraw();
}

void BusMonitor::resize(int x, int y, int w, int h)
{
    Fl_Group::resize(x, y, w, h);
    // The group has just scaled its children in proportion; this puts the tools back to their own
    // sizes and gives the list the rest.
    LayOutTools();
}

void BusMonitor::draw()
{
    Fl_Group::draw();
    if (!lines_.paused)
        return;
    // Two nested frames, each one pixel wide, mark the pause. They are drawn after the children,
    // or the list would paint over them; the second lies one pixel further in on each side, hence
    // widths of w - 17 and w - 19.
    const Fl_Widget& list = *browser_;
    fl_color(fl_rgb_color(0, 145, 255));
    fl_rect(list.x() + 1, list.y(), list.w() - 17, list.h() - 16);
    fl_color(fl_rgb_color(80, 179, 255));
    fl_rect(list.x() + 2, list.y() + 1, list.w() - 19, list.h() - 18);
}

BusMonitor* MainBusMonitor()
{
    MainWindowDoors* main = MainDoors();
    return main != nullptr ? main->Monitor() : nullptr;
}

void FeedMainBusMonitor(const MonitorRecord& record)
{
    // A record that arrives before the window has a monitor is dropped without a message.
    if (BusMonitor* monitor = MainBusMonitor())
        monitor->AddLiveRecord(record);
}

void FeedMainBusMonitorDrops(std::uint64_t count)
{
    if (BusMonitor* monitor = MainBusMonitor())
        monitor->AddDroppedRecords(count);
}

bool SaveMainBusMonitor(const std::string& path)
{
    BusMonitor* monitor = MainBusMonitor();
    // Without a monitor the answer is false and nothing is written.
    return monitor != nullptr && monitor->SaveRecording(path);
}

bool LoadIntoMainBusMonitor(const std::string& path)
{
    BusMonitor* monitor = MainBusMonitor();
    return monitor != nullptr && monitor->LoadRecording(path);
}

// busmonitorsearch.cpp — the search window of the bus monitor.
#include "ui/busmonitor/busmonitorsearch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "telegramtexts/monitor/monitorsearch.h"
#include "telegramtexts/monitor/monitorlines.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/busmonitor/monitorhelppage.h"
#include "ui/kit/helpcommand.h"

namespace {

constexpr int kSearchWindowWidth = 400;
constexpr int kSearchWindowHeight = 160;
constexpr double kSearchDelaySeconds = 0.5;
constexpr long kSearchBack = 0;
constexpr long kSearchForward = 1;
// The longest one slice of a search holds the window, and how many lines go between two looks
// at the clock.
constexpr auto kSearchSlice = std::chrono::milliseconds(4);
constexpr int kSearchLinesBetweenClockReads = 256;

}  // namespace

BusMonitorSearch::BusMonitorSearch(MonitorLines& lines, BusMonitorBrowser& browser, std::function<void()> pause)
    : Fl_Double_Window(kSearchWindowWidth, kSearchWindowHeight),
      lines_(lines),
      browser_(browser),
      pause_(std::move(pause))
{
    copy_label(LangText(Text::kSearchTelegrams).c_str());
    AddHelpKey(kMonitorHelpPage);
    const WindowGeometry& place = Settings().busMonitorSearch;
    // Each axis falls back on its own: a negative stored x puts the left edge at half the screen
    // width even where the stored y is used.
    position(place.x >= 0 ? place.x : Fl::w() / 2, place.y >= 0 ? place.y : Fl::h() / 2);

    auto* bar = new Fl_Box(0, 0, kSearchWindowWidth, 4);
    bar->box(FL_FLAT_BOX);
    bar->color(fl_rgb_color(255, 217, 0));
    input = new KIVInput(10, 32, 380, 18);
    input->box(FL_THIN_DOWN_BOX);
    input->hint = LangText(Text::kSearchText);
    input->when(FL_WHEN_CHANGED);
    input->callback(cb_input, this);
    result = new KIVLabel(17, 64, 380, 18, "");
    result->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    // One under the other: the German wording of the first is wider than half the window.
    matchCase = new Fl_Check_Button(20, 86, 370, 18);
    matchCase->copy_label(LangText(Text::kMatchCase).c_str());
    // Setting value() in FLTK does not run the callback, so ticking the options here starts no
    // search during construction.
    matchCase->value(1);
    matchCase->callback(cb_option, this);
    wholeWords = new Fl_Check_Button(20, 106, 370, 18);
    wholeWords->copy_label(LangText(Text::kWholeWordsOnly).c_str());
    wholeWords->value(1);
    wholeWords->callback(cb_option, this);
    backButton = new Fl_Button(160, 134, 30, 18, "<");
    backButton->copy_tooltip(LangText(Text::kFindPrevious).c_str());
    // The user data slot carries the direction, not the window; cb_step therefore reaches the
    // window through button->window().
    backButton->callback(cb_step, reinterpret_cast<void*>(kSearchBack));
    forwardButton = new Fl_Button(210, 134, 30, 18, ">");
    forwardButton->copy_tooltip(LangText(Text::kFindNext).c_str());
    forwardButton->shortcut(FL_Enter);
    forwardButton->callback(cb_step, reinterpret_cast<void*>(kSearchForward));
    end();
}

BusMonitorSearch::~BusMonitorSearch()
{
    // FLTK keeps the bare `this` pointer in its timeout and idle lists, so both entries must go
    // before the object does.
    Fl::remove_timeout(cb_searchTimer, this);
    Fl::remove_idle(cb_searchStep, this);
}

// Line numbers count from 1 while the vector counts from 0, hence the `line - 1` wherever a line
// is looked up after this test.
bool BusMonitorSearch::LineExists(int line) const
{
    return line >= 1 && line <= lines_.LineCount();
}

void BusMonitorSearch::ShowAndWait()
{
    show();
    input->take_focus();
    Search();
    // The timer and the idle slices run inside Fl::wait, so typing and long searches go on while
    // this call is blocked.
    while (shown())
        Fl::wait();
    // A timer or idle slice still pending would mark lines again after the window has gone, so
    // both are ended before the hits are cleared.
    Fl::remove_timeout(cb_searchTimer, this);
    StopSearch();
    result->copy_label("");
    ClearHits();
}

void BusMonitorSearch::ClearHits()
{
    if (!hits_.empty()) {
        lines_.ClearMarks(MonitorLineMark::kHit | MonitorLineMark::kCurrentHit);
        browser_.redraw();
    }
    hits_.clear();
    current_ = -1;
}

void BusMonitorSearch::MarkLine(int line, std::uint8_t marks)
{
    if (LineExists(line))
        lines_.lines[static_cast<std::size_t>(line - 1)].marks |= marks;
}

void BusMonitorSearch::Search()
{
    StopSearch();
    ClearHits();
    result->copy_label("");
    // Text and options are copied, so a search spread over many slices tests each line against the
    // same values while the user edits the input.
    text_ = input->value();
    if (text_.empty() || lines_.lines.empty())
        return;
    matchCase_ = matchCase->value() != 0;
    wholeWords_ = wholeWords->value() != 0;
    // A value above 0 is what Searching() reports as a running search.
    nextLine_ = 1;
    cursor(FL_CURSOR_WAIT);
    // The first slice runs within this call, so a short list is finished without any idle
    // callback.
    ContinueSearch();
}

void BusMonitorSearch::ContinueSearch()
{
    const bool done = SearchSlice();
    result->copy_label(FormatLangText(Text::kHits, static_cast<int>(hits_.size())).c_str());
    if (!done) {
        // Fl::add_idle does not look for an existing entry, and this point is reached after every
        // unfinished slice.
        if (!Fl::has_idle(cb_searchStep, this))
            Fl::add_idle(cb_searchStep, this);
        return;
    }
    // Ended before the first hit is shown, so Searching() is already false when ShowCurrentHit
    // calls pause_.
    StopSearch();
    if (hits_.empty())
        return;
    current_ = 0;
    ShowCurrentHit();
}

bool BusMonitorSearch::SearchSlice()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + kSearchSlice;
    const MonitorLines& lines = lines_;
    while (nextLine_ <= lines.LineCount()) {
        const int line = nextLine_++;
        if (MonitorLineHasText(lines.LineText(line), text_, matchCase_, wholeWords_)) {
            // Lines are scanned upwards, which keeps hits_ sorted; the binary search in
            // LinesDropped relies on that.
            hits_.push_back(line);
            MarkLine(line, MonitorLineMark::kHit);
        }
        if (line % kSearchLinesBetweenClockReads == 0 && Clock::now() >= until)
            return nextLine_ > lines.LineCount();
    }
    return true;
}

void BusMonitorSearch::StopSearch()
{
    Fl::remove_idle(cb_searchStep, this);
    // The cursor is reset only if a search was running, so nextLine_ must not be zeroed before
    // this test.
    if (nextLine_ > 0)
        cursor(FL_CURSOR_DEFAULT);
    nextLine_ = 0;
}

void BusMonitorSearch::cb_searchStep(void* self)
{
    auto* search = static_cast<BusMonitorSearch*>(self);
    if (search->Searching())
        search->ContinueSearch();
    else
        Fl::remove_idle(cb_searchStep, self);
}

void BusMonitorSearch::LinesReplaced()
{
    if (Searching())
        Search();
}

void BusMonitorSearch::LinesDropped(int count)
{
    if (count <= 0)
        return;
    // Counts the hits among the dropped lines. With hits 3, 10, 25 and count 10, two go and 25
    // becomes 15; a current index of 2 becomes 0, and an index whose own hit went is held at 0,
    // the first one left.
    const auto gone = std::ranges::upper_bound(hits_, count) - hits_.begin();
    hits_.erase(hits_.begin(), hits_.begin() + gone);
    for (int& line : hits_)
        line -= count;
    if (current_ >= 0)
        current_ = hits_.empty() ? -1 : std::max(0, current_ - static_cast<int>(gone));
    // The floor of 1 keeps the search running: with nextLine_ 5 and count 10, the plain difference
    // of -5 would read as no search.
    if (Searching())
        nextLine_ = std::max(1, nextLine_ - count);
}

void BusMonitorSearch::ShowCurrentHit()
{
    // Needs current_ to be a valid index into hits_; both callers set it just before.
    const int line = hits_[static_cast<std::size_t>(current_)];
    MarkLine(line, MonitorLineMark::kCurrentHit);
    if (!lines_.paused)
        pause_();
    browser_.ScrollLineToMiddle(line);
}

void BusMonitorSearch::Step(bool forward)
{
    // No current hit: none found, or the search still running.
    if (current_ < 0)
        return;
    // With three hits and current_ at 2, a step forward gives 3 and is refused; current_ and its
    // mark stay as they were.
    const int next = current_ + (forward ? 1 : -1);
    if (next < 0 || next >= static_cast<int>(hits_.size())) {
        Ui().ShowMessageBox(MessageKind::Information, LangText(Text::kNoFurtherHit), {});
        return;
    }
    const int line = hits_[static_cast<std::size_t>(current_)];
    // Only the current-hit bit is removed; the line keeps kHit and still counts as a hit.
    if (LineExists(line))
        lines_.lines[static_cast<std::size_t>(line - 1)].marks &= static_cast<std::uint8_t>(~MonitorLineMark::kCurrentHit);
    current_ = next;
    ShowCurrentHit();
}

void BusMonitorSearch::cb_input(Fl_Widget*, void* self)
{
    // Removing the pending timer first restarts the delay with each change, so the search begins
    // half a second after the last one.
    Fl::remove_timeout(cb_searchTimer, self);
    Fl::add_timeout(kSearchDelaySeconds, cb_searchTimer, self);
}

void BusMonitorSearch::cb_searchTimer(void* self) { static_cast<BusMonitorSearch*>(self)->Search(); }

void BusMonitorSearch::cb_option(Fl_Widget*, void* self) { static_cast<BusMonitorSearch*>(self)->Search(); }

void BusMonitorSearch::cb_step(Fl_Widget* button, void* direction)
{
    auto* search = static_cast<BusMonitorSearch*>(button->window());
    search->Step(reinterpret_cast<long>(direction) == kSearchForward);
}

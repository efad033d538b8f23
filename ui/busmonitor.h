// busmonitor.h — the bus monitor panel: every telegram seen on the bus as a line, with its tool bar, pause and font size.
#pragma once

#include <cstddef>
#include <memory>

#include <FL/Fl_Group.H>

#include "telegramtexts/monitorlines.h"

class Fl_Button;
class Fl_Box;
class BusMonitorBrowser;
class BusMonitorFilter;
class KIVIconButton;
class KIVToolBar;
struct MonitorRecord;

class BusMonitor : public Fl_Group {
public:
    // Placed at (x, 30) in the main window's right-hand area; y is not used. Builds the filter
    // window at its stored place, checks the list font and resets the counters.
    BusMonitor(int x, int y, int w, int h);
    ~BusMonitor() override;

    // The live feed: one record drained from "BusMoni" becomes an entry and its line; the
    // list follows the end while running, online and not searching. A record for which no
    // room can be made is dropped.
    void AddLiveRecord(const MonitorRecord& record);
    // No entries and no lines; running again; counters, hidden run and file label cleared.
    void Clear();
    bool ReserveEntries(std::size_t n) { return lines_.entries.Reserve(n); }
    // Rebuilds every line, keeping the top line in view unless the list follows the end.
    void ApplyFilter();
    // The column options changed: every line takes them in place.
    void RebuildLineColumns();
    // Shows the filter window and returns, with the number of held filter entries, once it is hidden.
    int ShowFilterWindow();

    // Pauses or resumes following the end, with the pause button's look.
    void SetPaused(bool paused);
    bool Paused() const { return lines_.paused; }
    // The counter button shows the counters' label and tooltip.
    void ShowCounters();

    MonitorLines& Lines() { return lines_; }
    BusMonitorBrowser* Browser() const { return browser_; }
    BusMonitorFilter* FilterWindow() const { return filter_.get(); }
    KIVToolBar* ToolBar() const { return toolBar_; }
    KIVIconButton* PauseButton() const { return pauseButton_; }
    KIVIconButton* FilterButton() const { return filterButton_; }
    Fl_Button* CounterButton() const { return counterButton_; }
    Fl_Box* FileLabel() const { return fileLabel_; }

    int handle(int event) override;
    void draw() override;

private:
    static void cb_clear(Fl_Widget*, void* self);
    static void cb_filter(Fl_Widget* button, void* self);
    static void cb_pause(Fl_Widget* button, void* self);
    static void cb_smallerFont(Fl_Widget* button, void* self);
    static void cb_largerFont(Fl_Widget* button, void* self);
    static void cb_help(Fl_Widget* button, void* self);
    void ChangeFontSize(int step);
    void CheckFont();
    void FollowEndIfLive();
    void TakeTrigger();
    void ShowFilterButtonLook();

    MonitorLines lines_;
    BusMonitorBrowser* browser_ = nullptr;
    KIVToolBar* toolBar_ = nullptr;
    KIVIconButton* filterButton_ = nullptr;
    KIVIconButton* pauseButton_ = nullptr;
    Fl_Box* fileLabel_ = nullptr;
    Fl_Button* counterButton_ = nullptr;
    std::unique_ptr<BusMonitorFilter> filter_;
};

// The main window's monitor; null before the window is built.
BusMonitor* MainBusMonitor();
// The program's receiver of the records the user-interface tick drains from "BusMoni".
void FeedMainBusMonitor(const MonitorRecord& record);

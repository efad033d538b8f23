// busmonitor.h — the bus monitor panel: every telegram seen on the bus as a line, with its tool bar, pause and font size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <FL/Fl_Group.H>

#include "telegramtexts/monitor/monitorlines.h"

class Fl_Button;
class Fl_Box;
class BusMonitorBrowser;
class BusMonitorFilter;
class BusMonitorSearch;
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
    // The records the bus threads could not hand over (the screen did not keep up) become one
    // line saying how many.
    void AddDroppedRecords(std::uint64_t count);
    // No entries and no lines; running again; counters, hidden run and file label cleared.
    void Clear();
    // Rebuilds every line, keeping the top line in view unless the list follows the end. A
    // long list is rebuilt on a thread of its own, the old lines shown until the new ones are
    // done (see MonitorLines::StartRebuild).
    void ApplyFilter();
    // Takes the line cap from the settings; the oldest lines go when more are held.
    void TakeLineCapSetting();
    // Shows the filter window and returns, with the number of held filter entries, once it is hidden.
    int ShowFilterWindow();

    // Recording files. Loading replaces the entries with the file's records, marked not live
    // (the newest ones when the file holds more than the line cap); a missing or empty file,
    // one there is no room for, or a load the user cancelled changes nothing. The file is read
    // on a thread of its own; a large one shows its progress in a window with a cancel button
    // while the program goes on answering.
    bool LoadRecording(const std::string& path);
    // Without a path the user picks one. ".txt" and ".csv" (exactly) export the lines as shown,
    // any other name is saved as the ".bmo" of every entry. False when nothing was written.
    bool SaveRecording(std::optional<std::string> path = std::nullopt);
    // The file name of a loaded recording in the tool bar, its folder as the tooltip (the whole
    // path where the name is cut).
    void SetFileLabel(const std::string& path);
    // Off first; with ask, the user picks the live file (the last one is offered again) and
    // the recording is on. True when it is on.
    bool StartLiveRecording(bool ask);

    // The line menu of the current line at the pointer: filters for the clicked side or the
    // conversation, the module's view, the telegram copied as hex.
    void ShowLinePopup(int x, int y);
    // Runs item `item` of the line menu for the current line, the clicked side being the target
    // or the source.
    void RunLineMenuItem(int item, bool targetClicked);
    // Whether a click at x on the current line falls on its target (right of the arrow).
    bool ClickedOnTarget(int x) const;

    // The records read back from the coupler's own recording go in among the entries by time
    // and the shared list is emptied; when there is no room for them nothing changes.
    void MergeCouplerRecording();
    // A double click: the views of the module that sent the line's telegram where the command
    // is configured, else its overview.
    void OpenSenderView(int line);

    // Pauses or resumes following the end, with the pause button's look.
    void SetPaused(bool paused);
    bool Paused() const { return lines_.paused; }
    // The counter button shows the counters' label and tooltip.
    void ShowCounters();

    MonitorLines& Lines() { return lines_; }
    BusMonitorBrowser* Browser() const { return browser_; }
    BusMonitorFilter* FilterWindow() const { return filter_.get(); }
    BusMonitorSearch* SearchWindow() const { return search_.get(); }
    KIVToolBar* ToolBar() const { return toolBar_; }
    KIVIconButton* PauseButton() const { return pauseButton_; }
    KIVIconButton* FilterButton() const { return filterButton_; }
    KIVIconButton* OpenButton() const { return openButton_; }
    KIVIconButton* SaveButton() const { return saveButton_; }
    KIVIconButton* LiveRecordingButton() const { return liveButton_; }
    KIVIconButton* SearchButton() const { return searchButton_; }
    KIVIconButton* CouplerRecordingButton() const { return couplerButton_; }
    Fl_Button* CounterButton() const { return counterButton_; }
    Fl_Box* FileLabel() const { return fileLabel_; }

    int handle(int event) override;
    void draw() override;
    // The file label keeps to the room its new width leaves.
    void resize(int x, int y, int w, int h) override;

private:
    // F1 shows the monitor's page while the focus is in it, docked or detached.
    bool AnswersHelpKey(int event) const;
    // The width the counter's whole label needs: clipped, it would lose the count's first digits.
    int CounterWidth() const;
    static void cb_clear(Fl_Widget*, void* self);
    static void cb_open(Fl_Widget* button, void* self);
    static void cb_save(Fl_Widget* button, void* self);
    static void cb_liveRecording(Fl_Widget* button, void* self);
    static void cb_liveBlink(void* self);
    static void cb_filter(Fl_Widget* button, void* self);
    static void cb_search(Fl_Widget* button, void* self);
    static void cb_pause(Fl_Widget* button, void* self);
    static void cb_couplerRecording(Fl_Widget*, void*);
    static void cb_smallerFont(Fl_Widget* button, void* self);
    static void cb_largerFont(Fl_Widget* button, void* self);
    static void cb_help(Fl_Widget* button, void* self);
    static void cb_rebuildLook(void* self);
    // The window looks for the end of a rebuild on its thread until it has the new lines.
    void LookForRebuiltLines();
    void ShowRebuiltLines();
    // Records a merge found no room for go back to the coupler's recording; true when any did.
    bool ReturnUnmergedRecords();
    // Lines that went from the front at the cap: the list and the search follow them.
    void TakeLinesDropped();
    void ChangeFontSize(int step);
    void CheckFont();
    void FollowEndIfLive();
    void TakeTrigger();
    // After lines were added: the cap, a trigger, the counters and the view follow them.
    void ShowAddedLines();
    void ShowFilterButtonLook();
    void ChooseAndLoadRecording();
    void ToggleLiveRecording();
    void ShowLiveButton(int iconPair, int tooltip);
    // The icons in as many rows as the panel's width needs, at its bottom; the recording's name
    // and the counters beside the last row where they fit, else in a row of their own above the
    // icons, the name wrapped at its blanks; the list above them all.
    void LayOutTools();
    enum class SaveKind { kRecording, kText, kCsv };
    // Starts the save on the writer's thread; the lines stay as they are until it ends.
    void StartSave(const std::string& path, SaveKind kind);

    MonitorLines lines_;
    BusMonitorBrowser* browser_ = nullptr;
    KIVToolBar* toolBar_ = nullptr;
    KIVIconButton* openButton_ = nullptr;
    KIVIconButton* saveButton_ = nullptr;
    KIVIconButton* liveButton_ = nullptr;
    int liveBlinkPair_ = 0;
    int highlightCounter_ = 0;
    KIVIconButton* filterButton_ = nullptr;
    KIVIconButton* searchButton_ = nullptr;
    KIVIconButton* pauseButton_ = nullptr;
    KIVIconButton* couplerButton_ = nullptr;
    Fl_Box* fileLabel_ = nullptr;
    std::string filePath_;     // the recording the file label names, empty for none
    std::string fileFolder_;   // its folder, the tooltip while the name is shown whole
    Fl_Button* counterButton_ = nullptr;
    std::unique_ptr<BusMonitorFilter> filter_;
    std::unique_ptr<BusMonitorSearch> search_;
};

// The main window's monitor; null before the window is built.
BusMonitor* MainBusMonitor();
// The program's receiver of the records the user-interface tick drains from "BusMoni".
void FeedMainBusMonitor(const MonitorRecord& record);
// The program's receiver of the count of records that did not fit into "BusMoni".
void FeedMainBusMonitorDrops(std::uint64_t count);
// The main window's monitor list saved to the path (the feedback archive's copy); false when
// there is no monitor, nothing in it, or the file could not be written.
bool SaveMainBusMonitor(const std::string& path);
// A recording given at start opens in the main window's monitor.
bool LoadIntoMainBusMonitor(const std::string& path);

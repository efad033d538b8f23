// busmonitorrecordings.cpp — the bus monitor's recording files: open, save, exports, file label and the live recording.
#include <cstdio>
#include <filesystem>
#include <memory>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "kivelements/iconset.h"
#include "kivelements/kivtoolbar.h"
#include "platform/localtime.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "telegramtexts/monitor/monitorrecordingloader.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/busmonitor/monitorrecording.h"
#include "ui/busmonitor/recordingfolders.h"
#include "ui/busmonitor/recordingprogresswindow.h"

namespace {

// Loads and saves bus monitor recordings and switches the live recording on and off. Loading and
// saving run through a loader and a writer object, and a progress window waits for them when there
// are many items. A load replaces the panel's entries only after it has succeeded, while a save
// picks text, CSV or recording format from the path's ending. The live recording's state is shared
// through LiveMonitorRecording(), and a repeating timeout blinks the button and notices when that
// state has ended.
constexpr double kLiveBlinkSeconds = 1.0;
// A recording this small loads or saves in a blink: no progress window flashes up for it.
constexpr std::size_t kItemsWithoutWindow = 16384;

// Shows the wait cursor on the monitor's window for as long as it lives.
class RecordingWaitCursor {
public:
    // The widget may stand in no window; the pointer is then null and the cursor is left alone.
    explicit RecordingWaitCursor(Fl_Widget& widget) : window_(widget.window())
    {
        if (window_ != nullptr)
            window_->cursor(FL_CURSOR_WAIT);
    }
    // Being a destructor, this restores the cursor on every way out of the function that holds the
    // object.
    ~RecordingWaitCursor()
    {
        if (window_ != nullptr)
            window_->cursor(FL_CURSOR_DEFAULT);
    }
    // A copy would set the cursor back when it was destroyed, while the first object was still in
    // use.
    RecordingWaitCursor(const RecordingWaitCursor&) = delete;
    RecordingWaitCursor& operator=(const RecordingWaitCursor&) = delete;

private:
    Fl_Window* window_;
};

// The headings are given by position, so their order has to match the fields of
// MonitorCsvHeadings.
MonitorCsvHeadings RecordingCsvHeadings()
{
    return {LangText(Text::kDateBeforeTime),   LangText(Text::kTime_1402),   LangText(Text::kHex),
            LangText(Text::kCsvSourceHeading), LangText(Text::kCsvTargetHeading), LangText(Text::kCsvTextHeading)};
}

// A recording that does not load is named to the user with the reason; always false.
bool RecordingNotLoaded(const std::string& path, int reasonText)
{
    // The log gets the number of the reason text, which does not depend on the user's language.
    FILE_LOG->warn("RecordingNotLoaded {}: {}", path, reasonText);
    Ui().ShowMessageBox(MessageKind::Warning, FormatLangText(Text::kRecordingCouldNotBeOpened, path), LangText(reasonText));
    return false;
}

}  // namespace

// Checks the size, reads the records through the loader, and hands them to the panel only on
// kLoaded. A failed or cancelled load therefore leaves the shown entries and the file label as
// they were.
bool BusMonitor::LoadRecording(const std::string& path)
{
    // With an error code, file_size reports a missing or unreadable file here instead of throwing.
    std::error_code error;
    const std::uintmax_t length = std::filesystem::file_size(path, error);
    if (error)
        return RecordingNotLoaded(path, Text::kFileCouldNotBeRead);
    if (length < kMonitorRecordBytes)
        return RecordingNotLoaded(path, Text::kFileIsShorterThanOneRecord);
    // The division drops an incomplete record at the end: a file of two and a half records counts
    // as 2.
    const std::size_t count = static_cast<std::size_t>(length / kMonitorRecordBytes);
    MonitorRecordingLoader loader;
    // StartSave passes records through the same ScrambleMonitorRecord, so a change to it affects
    // both reading and writing.
    loader.Start(path, count, lines_.entries.Limit(), ScrambleMonitorRecord);
    bool wanted = true;
    if (count > kItemsWithoutWindow) {
        // Without a current group, the progress window becomes a window of its own and not a child
        // of one still being built.
        Fl_Group::current(nullptr);
        RecordingProgressWindow window(Text::kLoadingTheRecording, Text::kReadOfTelegrams);
        wanted = window.WaitFor(loader);
    }
    const MonitorRecordingLoader::Outcome outcome = loader.Result();
    // The user's own cancelling is logged but brings up no message.
    if (!wanted || outcome == MonitorRecordingLoader::Outcome::kCancelled) {
        FILE_LOG->info("RecordingLoadCancelled {}", path);
        return false;
    }
    if (outcome == MonitorRecordingLoader::Outcome::kNoRoom)
        return RecordingNotLoaded(path, Text::kFileIsShorterThanOneRecord);
    if (outcome == MonitorRecordingLoader::Outcome::kNotARecording)
        return RecordingNotLoaded(path, Text::kFileIsNotABusMonitorRecording);
    if (outcome != MonitorRecordingLoader::Outcome::kLoaded)
        return RecordingNotLoaded(path, Text::kFileCouldNotBeRead);
    // The entries are replaced first, then the browser is told, and then the filter is applied to
    // the new entries.
    lines_.TakeEntries(loader.TakeEntries());
    browser_->LinesChanged();
    ApplyFilter();
    SetFileLabel(path);
    return true;
}

// Starts the save with a callback that appends one item to the output. Text and CSV save the lines
// shown after filtering, a recording saves every held entry.
void BusMonitor::StartSave(const std::string& path, SaveKind kind)
{
    // The save reads the lines as they are shown: a rebuild still running ends first.
    if (lines_.Rebuilding()) {
        lines_.FinishRebuild();
        ShowRebuiltLines();
    }
    const auto lineCount = static_cast<std::size_t>(lines_.LineCount());
    switch (kind) {
    case SaveKind::kText:
        lines_.StartSave(path, MonitorTextExportHead(), lineCount, [this](std::size_t item, std::string& out) {
            AppendMonitorTextRow(out, lines_.UnmarkedLineText(static_cast<int>(item) + 1));
        });
        break;
    case SaveKind::kCsv:
        lines_.StartSave(path, MonitorCsvExportHead(lines_.options, RecordingCsvHeadings()), lineCount,
                         [this, options = lines_.options](std::size_t item, std::string& out) {
                             AppendMonitorCsvRow(out, lines_.UnmarkedLineText(static_cast<int>(item) + 1), options);
                         });
        break;
    case SaveKind::kRecording:
        lines_.StartSave(path, {}, lines_.entries.Count(), [this](std::size_t item, std::string& out) {
            // Works on a copy, so scrambling leaves the entry held in memory unchanged.
            MonitorRecord record = lines_.entries[item].record;
            ScrambleMonitorRecord(record);
            AppendMonitorRecordBytes(out, record);
        });
        break;
    }
}

// Without a path the user is asked for one. Returns true only when the file was written; an empty
// monitor, a dialog left without a choice, a cancelled save and a write error all give false.
bool BusMonitor::SaveRecording(std::optional<std::string> path)
{
    if (lines_.entries.Count() == 0)
        return false;
    if (!path) {
        path = Ui().ChooseFile(LangText(Text::kSaveRecordingAs), "*.bmo;*.csv;*.txt", MakeRecordingFileName());
        if (!path || path->empty())
            return false;
    }
    // The comparison is case-sensitive, and any other ending means a recording: "a.csv" is saved
    // as CSV, "a.dat" as a recording.
    const SaveKind kind = path->ends_with(".txt") ? SaveKind::kText
                          : path->ends_with(".csv") ? SaveKind::kCsv
                                                    : SaveKind::kRecording;
    // Text and CSV need at least one shown line, whereas a recording can be saved even when the
    // filter hides everything.
    if (kind == SaveKind::kRecording)
        ReplaceFileExtension(*path, ".bmo");
    else if (lines_.lines.empty())
        return false;
    RecordingWaitCursor wait(*this);
    StartSave(*path, kind);
    // Records that come meanwhile wait for the save; a large one shows how far it came.
    bool wanted = true;
    if (lines_.Save().ItemsToDo() > kItemsWithoutWindow) {
        Fl_Group::current(nullptr);
        RecordingProgressWindow window(Text::kSavingTheRecording,
                                       kind == SaveKind::kRecording ? Text::kWrittenOfTelegrams : Text::kWrittenOfLines);
        wanted = window.WaitFor(lines_.Save());
    }
    // Called after a cancelled save too. The lines for records that waited during the save are
    // shown next, before the outcome is judged.
    const MonitorRecordingWriter::Outcome outcome = lines_.FinishSave();
    ShowAddedLines();
    if (!wanted || outcome == MonitorRecordingWriter::Outcome::kCancelled) {
        FILE_LOG->info("RecordingSaveCancelled {}", *path);
        return false;
    }
    if (outcome != MonitorRecordingWriter::Outcome::kWritten) {
        ShowFileWriteError(*path, lines_.Save().Error());
        return false;
    }
    return true;
}

void BusMonitor::ChooseAndLoadRecording()
{
    // Keeps the button from being pressed again while the file dialog is open.
    openButton_->deactivate();
    std::optional<std::string> path = Ui().ChooseFile(LangText(Text::kOpenRecording_18), "*.bmo", MonitorSaveFolder());
    openButton_->activate();
    if (!path || path->empty())
        return;
    ReplaceFileExtension(*path, ".bmo");
    LoadRecording(*path);
}

void BusMonitor::SetFileLabel(const std::string& path)
{
    if (path.empty()) {
        filePath_.clear();
        fileFolder_.clear();
        fileLabel_->copy_label("");
        LayOutTools();
        return;
    }
    std::string folder = path;
    // The call returns the file name and leaves the folder in its argument. A path without a file
    // name changes nothing.
    const std::string name = SplitFolderAndFileName(folder);
    if (name.empty())
        return;
    filePath_ = path;
    fileFolder_ = folder;
    fileLabel_->copy_label(name.c_str());
    LayOutTools();
}

// Ends a running live recording in any case; with ask false that is all it does. True means the
// user chose a file and the shared state is now live.
bool BusMonitor::StartLiveRecording(bool ask)
{
    EndLiveRecording();
    MonitorRecordingState& live = LiveMonitorRecording();
    if (!ask)
        return false;
    std::string start = live.path;
    // Offers the last live file again while it still exists, otherwise a fresh name in the live
    // folder, which is created if needed.
    if (start.empty() || !std::filesystem::exists(start)) {
        const std::string folder = MonitorLiveFolder();
        if (folder.empty() || !CreateFolder(folder)) {
            ShowCreateFolderError(folder);
            return false;
        }
        start = folder + "/" + MakeDefaultRecordingName(GetLocalTime());
    }
    std::optional<std::string> path = Ui().ChooseFile(LangText(Text::kSaveRecordingAs), "*.bmo", start);
    if (!path || path->empty())
        return false;
    ReplaceFileExtension(*path, ".bmo");
    live.path = *path;
    live.live = true;
    FILE_LOG->info("LiveRecording {}", live.path);
    return true;
}

// A negative tooltip keeps the present one, so the blinking changes just the icon.
void BusMonitor::ShowLiveButton(int iconPair, int tooltip)
{
    liveButton_->iconPair = iconPair;
    liveButton_->image(GetThemedIcon(iconPair));
    if (tooltip >= 0)
        liveButton_->copy_tooltip(LangText(tooltip).c_str());
    liveButton_->redraw();
}

// The pending blink timeout serves as the sign that recording is on, so it must be added after a
// successful start and removed on stopping.
void BusMonitor::ToggleLiveRecording()
{
    if (Fl::has_timeout(cb_liveBlink, this)) {
        Fl::remove_timeout(cb_liveBlink, this);
        EndLiveRecording();
        ShowLiveButton(kIconDiskRecord, Text::kStartOrStopLiveRecording);
        return;
    }
    liveButton_->deactivate();
    const bool on = StartLiveRecording(true);
    liveButton_->activate();
    if (!on)
        return;
    ShowLiveButton(kIconDiskRecord, Text::kStopLiveRecording);
    // The first tick, one second later, shows the red circle, and the ticks after it alternate
    // with the empty one.
    liveBlinkPair_ = kIconRedCircle;
    Fl::add_timeout(kLiveBlinkSeconds, cb_liveBlink, this);
}

void BusMonitor::cb_liveBlink(void* self)
{
    auto* monitor = static_cast<BusMonitor*>(self);
    // Returning without repeating the timeout also makes the next press of the button start a
    // recording instead of stopping one.
    if (!LiveMonitorRecording().live) {
        // The recording ended without the button (its file stopped opening).
        monitor->ShowLiveButton(kIconDiskRecord, Text::kStartOrStopLiveRecording);
        return;
    }
    monitor->ShowLiveButton(monitor->liveBlinkPair_, -1);
    monitor->liveBlinkPair_ = monitor->liveBlinkPair_ == kIconRedCircle ? kIconEmptyCircle : kIconRedCircle;
    // repeat_timeout counts from when the last timeout was due, so handling delays do not add up.
    Fl::repeat_timeout(kLiveBlinkSeconds, cb_liveBlink, self);
}

// recordingloadwindow.cpp — progress and cancel of a recording being loaded on its own thread.
#include "ui/busmonitor/recordingloadwindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivprogressbar.h"
#include "telegramtexts/monitorrecordingloader.h"

namespace {

constexpr int kLoadWindowWidth = 360;
constexpr int kLoadWindowHeight = 112;
// How often the window looks at the loader while it waits for events.
constexpr double kProgressSeconds = 0.05;

// Set while WaitFor runs its loop and null otherwise; OpenRecordingLoadWindow hands it out.
RecordingLoadWindow* openWindow = nullptr;

}  // namespace

RecordingLoadWindow::RecordingLoadWindow() : Fl_Double_Window(kLoadWindowWidth, kLoadWindowHeight)
{
    // copy_label keeps its own copy, so the text may go away after the call.
    copy_label(LangText(Text::kLoadingTheRecording).c_str());
    AddDialogTopBar(kLoadWindowWidth);
    progressText = new Fl_Box(20, 16, kLoadWindowWidth - 40, 18);
    progressText->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    bar = new KIVProgressBar(20, 42, kLoadWindowWidth - 40, 18);
    cancelButton = new Fl_Button(kLoadWindowWidth / 2 - 50, 76, 100, 24);
    cancelButton->copy_label(LangText(Text::kCancel).c_str());
    cancelButton->callback(cb_cancel, this);
    MakeEscButton(*cancelButton);
    // Ends the group the base constructor opened; widgets made later would otherwise become
    // children of this window.
    end();
    // The close box and Escape cancel like the button.
    callback(cb_cancel, this);
}

RecordingLoadWindow::~RecordingLoadWindow()
{
    if (openWindow == this)
        openWindow = nullptr;
}

void RecordingLoadWindow::cb_cancel(Fl_Widget*, void* self)
{
    auto* window = static_cast<RecordingLoadWindow*>(self);
    // Nothing is hidden here: WaitFor keeps the window up until the loader reports that it has
    // finished. The flag is not reset, so a window that was cancelled once answers false from then
    // on.
    window->cancelled_ = true;
    if (window->loader_ != nullptr)
        window->loader_->Cancel();
}

void RecordingLoadWindow::ShowProgress()
{
    const auto read = static_cast<int>(loader_->RecordsRead());
    const auto all = static_cast<int>(loader_->RecordsToRead());
    progressText->copy_label(FormatLangText(Text::kReadOfTelegrams, read, all).c_str());
    // The product is formed in 64 bits: 30,000,000 of 40,000,000 records gives 3,000,000,000
    // before the division, too much for a 32-bit int, and then 75. A total of 0 shows 0 percent
    // instead of dividing by it.
    bar->percent = all > 0 ? static_cast<int>(static_cast<long long>(read) * 100 / all) : 0;
    bar->redraw();
    progressText->redraw();
}

bool RecordingLoadWindow::WaitFor(MonitorRecordingLoader& loader)
{
    loader_ = &loader;
    openWindow = this;
    set_modal();
    PlaceDialog(*this, DialogPlace::OverMainWindow);
    show();
    while (!loader.Finished()) {
        ShowProgress();
        // Returns after an event or at the latest after 0.05 s, and runs callbacks such as
        // cb_cancel from inside this loop.
        Fl::wait(kProgressSeconds);
    }
    hide();
    openWindow = nullptr;
    loader_ = nullptr;
    return !cancelled_;
}

RecordingLoadWindow* OpenRecordingLoadWindow() { return openWindow; }

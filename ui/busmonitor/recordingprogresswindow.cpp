// recordingprogresswindow.cpp — progress and cancel of a recording being loaded or saved on its own thread.
#include "ui/busmonitor/recordingprogresswindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivprogressbar.h"
#include "telegramtexts/monitor/monitorfilejob.h"

namespace {

constexpr int kProgressWindowWidth = 360;
constexpr int kProgressWindowHeight = 112;
// How often the window looks at the job while it waits for events.
constexpr double kProgressSeconds = 0.05;

// Points at the window only while its WaitFor loop runs, so a caller that gets null knows no job
// is being followed.
RecordingProgressWindow* openWindow = nullptr;

}  // namespace

RecordingProgressWindow::RecordingProgressWindow(int titleText, int progressTextNumber)
    : Fl_Double_Window(kProgressWindowWidth, kProgressWindowHeight), progressTextNumber_(progressTextNumber)
{
    // The label is copied, so the text only has to last for the call.
    copy_label(LangText(titleText).c_str());
    AddDialogTopBar(kProgressWindowWidth);
    progressText = new Fl_Box(20, 16, kProgressWindowWidth - 40, 18);
    progressText->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    bar = new KIVProgressBar(20, 42, kProgressWindowWidth - 40, 18);
    cancelButton = new Fl_Button(kProgressWindowWidth / 2 - 50, 76, 100, 24);
    cancelButton->copy_label(LangText(Text::kCancel).c_str());
    cancelButton->callback(cb_cancel, this);
    MakeEscButton(*cancelButton);
    // Closes the group that the base constructor opened, so that widgets made afterwards do not
    // land in this window.
    end();
    // The close box and Escape cancel like the button.
    callback(cb_cancel, this);
}

RecordingProgressWindow::~RecordingProgressWindow()
{
    // A window that is not the one being shown must leave the pointer alone when it goes.
    if (openWindow == this)
        openWindow = nullptr;
}

void RecordingProgressWindow::cb_cancel(Fl_Widget*, void* self)
{
    auto* window = static_cast<RecordingProgressWindow*>(self);
    // Only notes the wish and passes it to the job; the loop in WaitFor goes on until the job's
    // thread has stopped working, so the job is not left behind running.
    window->cancelled_ = true;
    // The job is known only during WaitFor.
    if (window->job_ != nullptr)
        window->job_->Cancel();
}

void RecordingProgressWindow::ShowProgress()
{
    const auto done = static_cast<int>(job_->ItemsDone());
    const auto all = static_cast<int>(job_->ItemsToDo());
    progressText->copy_label(FormatLangText(progressTextNumber_, done, all).c_str());
    // Whole percents, rounded down: 1 of 3 items gives 33. The widening keeps `done * 100` from
    // overflowing, and a job that does not know its total yet stays at 0.
    bar->percent = all > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / all) : 0;
    bar->redraw();
    progressText->redraw();
}

bool RecordingProgressWindow::WaitFor(MonitorFileJob& job)
{
    job_ = &job;
    openWindow = this;
    set_modal();
    PlaceDialog(*this, DialogPlace::OverMainWindow);
    show();
    while (!job.Finished()) {
        ShowProgress();
        // The wait handles events, which is what lets the cancel button work while the caller is
        // held here.
        Fl::wait(kProgressSeconds);
    }
    hide();
    openWindow = nullptr;
    job_ = nullptr;
    // Tells only whether cancel was pressed, even when the job had finished its work by then; how
    // the job itself went is not part of the answer.
    return !cancelled_;
}

RecordingProgressWindow* OpenRecordingProgressWindow() { return openWindow; }

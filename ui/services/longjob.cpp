// longjob.cpp — one worker thread per long job; the job's end comes back to the user-interface thread through its call queue.
#include "ui/services/longjob.h"

#include <memory>
#include <thread>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/uithread.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivprogressbar.h"
#include "kivelements/uicallqueue.h"
#include "ui/services/searchhits.h"
#include "ui/services/treerebuild.h"

namespace {

// The cancel button and the close box only set the cancel flag; hiding the window is left to
// EndJob, deleting it to the RunningJob that owns it.
class LongJobWindowImpl : public Fl_Window {
public:
    explicit LongJobWindowImpl(int titleText) : Fl_Window(0, 0, 360, 96)
    {
        copy_label(LangText(titleText).c_str());
        AddDialogTopBar(w());
        bar = new KIVProgressBar(20, 24, 320, 20);
        auto* cancel = new Fl_Button(240, 60, 100, 24);
        cancel->copy_label(LangText(Text::kCancel).c_str());
        cancel->callback([](Fl_Widget*, void*) { CancelLongJob(); });
        end();
        // The close box and Escape cancel too: the window stays until the work has stopped.
        callback([](Fl_Widget*, void*) { CancelLongJob(); });
        set_non_modal();
        PlaceDialog(*this, DialogPlace::OnWorkArea);
    }

    KIVProgressBar* bar = nullptr;
};

// The worker holds a reference to progress, so the job must stay at one heap address and be joined
// before it is destroyed; destroying a joinable std::thread ends the program.
struct RunningJob {
    JobProgress progress;
    LongJobEnd end;
    JobTree tree = JobTree::kFollows;
    std::thread worker;
    std::unique_ptr<LongJobWindowImpl> window;
};

std::unique_ptr<RunningJob>& Job()
{
    static std::unique_ptr<RunningJob> job;
    return job;
}

std::function<void()> startGate;

// On the user-interface thread once the work returned.
void EndJob(bool done)
{
    // Taken out first, so LongJobRunning is already false when end runs, and end may start another
    // job. Null when AbandonLongJob took the job before this queued call ran.
    std::unique_ptr<RunningJob> job = std::move(Job());
    if (job == nullptr)
        return;
    job->worker.join();
    job->window->hide();
    ShowWaitingSearchHits();
    // Whatever the job left in the model, done, failed or cancelled, the tree shows it.
    if (job->tree == JobTree::kBuiltAtEnd)
        RequestTreeRebuild();
    // Cancelling wins: work that returns true after a cancel is reported to end as done false,
    // cancelled true.
    const bool cancelled = job->progress.cancelled.load();
    if (job->end)
        job->end(done && !cancelled, cancelled);
}

}  // namespace

bool StartLongJob(int titleText, LongJobWork work, LongJobEnd end, JobTree tree)
{
    // On a refusal neither work nor end is run.
    if (Job() != nullptr || !IsUserInterfaceThread())
        return false;
    auto job = std::make_unique<RunningJob>();
    job->end = std::move(end);
    job->tree = tree;
    job->window = std::make_unique<LongJobWindowImpl>(titleText);
    job->window->show();
    // Moving the unique_ptr below leaves the job itself where it is, so this reference stays valid
    // for the worker.
    JobProgress& progress = job->progress;
    Job() = std::move(job);
    // The job is in place before the thread starts, as EndJob looks for it there. The gate is
    // copied, so a later SetLongJobStartGate affects only jobs started after it.
    Job()->worker = std::thread([work = std::move(work), gate = startGate, &progress] {
        if (gate)
            gate();
        const bool done = work(progress);
        RunOnUiThread([done] { EndJob(done); });
    });
    return true;
}

bool LongJobRunning() { return Job() != nullptr; }

bool LongJobHoldsTree() { return Job() != nullptr && Job()->tree == JobTree::kBuiltAtEnd; }

void CancelLongJob()
{
    // Only a request: the work has to look at the flag itself, and the job stays until the work
    // returns.
    if (Job() != nullptr)
        Job()->progress.cancelled.store(true);
}

void LongJobTick()
{
    RunningJob* job = Job().get();
    if (job == nullptr)
        return;
    const int percent = job->progress.Percent();
    if (percent != job->window->bar->percent) {
        job->window->bar->percent = percent;
        job->window->bar->redraw();
    }
}

// Blocks until the work returns, then destroys the job and its window without calling end or
// requesting a tree rebuild.
void AbandonLongJob()
{
    std::unique_ptr<RunningJob> job = std::move(Job());
    if (job == nullptr)
        return;
    job->progress.cancelled.store(true);
    job->worker.join();
}

Fl_Window* LongJobWindow() { return Job() != nullptr ? Job()->window.get() : nullptr; }

void SetLongJobStartGate(std::function<void()> gate) { startGate = std::move(gate); }

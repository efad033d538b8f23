// diagnosticwindow.cpp — the diagnosis window: layout, sweep, progress and the rebuilt table.
#include "ui/status/diagnosticwindow.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>

#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/queries/diagnosisrows.h"
#include "database/modelbusoperations.h"
#include "kivelements/kivprogressbar.h"
#include "kivelements/modelqueries.h"
#include "ui/status/diagnostictable.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/intervalwindowparts.h"
#include "ui/status/statustexts.h"

namespace {

// Sweeps the bus for diagnosis values and shows them in a sortable table. Update collects the
// segment ids and turns the sweep into requests, which are sent after the window mutex is
// released; RefreshView rebuilds the rows from the live model and shows the progress. The two
// share segments_, sweepTotal_ and mode_, so their caller must hold the window mutex. A change of
// mode rebuilds the table from what the model already holds, without starting a sweep.
constexpr int kDiagnosticWidth = 690;
constexpr int kDiagnosticHeight = 432;

}  // namespace

Diagnostic::Diagnostic(const std::string& title, int x, int y)
    : Fl_Double_Window(x, y, kDiagnosticWidth, kDiagnosticHeight), UpdateIntervalWindow(kDiagnosticWindowKind, 0, 0)
{
    copy_label(title.c_str());
    AddTopStripe(*this);
    auto* tools = new Fl_Group(0, 8, w(), 20);
    modeChoice = new Fl_Choice(0, 8, 220, 20);
    modeChoice->add(LangText(Text::kModules_277).c_str());
    modeChoice->add(LangText(Text::kCouplersAndInterfaces).c_str());
    modeChoice->value(0);
    modeChoice->callback(cb_mode, this);
    refreshButton = new Fl_Button(230, 8, 120, 20);
    refreshButton->copy_label(LangText(Text::kRead).c_str());
    refreshButton->callback(cb_refresh, this);
    progress = new KIVProgressBar(359, 8, 102, 20);
    progress->hide();
    auto* filler = new Fl_Box(470, 8, w() - 470, 20);
    // The empty box takes up changes of width, so the choice, the button and the progress bar keep
    // their size.
    tools->resizable(filler);
    tools->end();
    table = new DiagnosticTable(0, 32, w(), h() - 32);
    AddHelpKey("Diagnose.htm");
    resizable(table);
    end();
    {
        auto lock = LiveModel().Lock();
        LiveModel().diagnosticPending.Clear();
    }
    // Mode 0 matches the choice's first entry and the initial mode_. This call may already resize
    // the window, so table must be assigned by now: resize reads it.
    table->SetColumns(0);
    GatheredRequests gathered;
    {
        std::lock_guard lock(WindowMutex());
        Update(0, gathered);
    }
    SendGatheredRequests(gathered);
}

Diagnostic::~Diagnostic()
{
    if (ProgramUpdateThreadExists())
        ProgramUpdateThread().Unregister(this);
}

void Diagnostic::Update(int flag, GatheredRequests& requests)
{
    std::array<std::uint8_t, 256> ids{};
    const int count = GetSegmentIdsLocked(LiveModel(), 0, ids);
    // The ids are stored before the connection test, so RefreshView has the current segments for
    // its rows even while offline.
    segments_.assign(ids.begin(), ids.begin() + count);
    if (!QueryConnected())
        return;
    const std::vector<SendRequestItem> items = StartDiagnosisSweep(LiveModel(), segments_, mode_, flag == 1);
    sweepTotal_ = static_cast<int>(items.size());
    // The blocking push may wait for the send-request thread: it runs once both mutexes are free.
    for (const SendRequestItem& item : items)
        requests.push_back([item] { SendRequestMailbox.Push(item); });
}

void Diagnostic::RefreshView()
{
    const bool online = QueryConnected();
    online ? refreshButton->show() : refreshButton->hide();
    // Offline the share is forced to -1, which hides the bar; a share of 0 still shows it.
    const int share = online ? DiagnosisProgress(LiveModel(), sweepTotal_) : -1;
    if (share >= 0) {
        progress->percent = share;
        progress->show();
        progress->redraw();
    } else {
        progress->hide();
    }
    table->SetRows(BuildDiagnosisRows(LiveModel(), segments_, mode_));
    redraw();
}

void Diagnostic::hide()
{
    if (ProgramUpdateThreadExists())
        ProgramUpdateThread().Unregister(this);
    Fl_Double_Window::hide();
}

void Diagnostic::resize(int x, int y, int w, int h)
{
    // The sizes are compared before the base class takes over the new ones. A mere move leaves
    // autoWidth alone, while dragging the window from 690 to 800 wide turns it off until the mode
    // is next changed.
    if ((w != this->w() || h != this->h()) && !table->SizingWindow())
        table->autoWidth = false;
    Fl_Double_Window::resize(x, y, w, h);
}

void Diagnostic::cb_mode(Fl_Widget*, void* data)
{
    auto* window = static_cast<Diagnostic*>(data);
    window->table->rows(0);
    window->table->cols(0);
    // Update reads mode_ on the update thread, so it changes under the mutex, which RefreshView
    // needs as well.
    std::lock_guard lock(window->WindowMutex());
    window->mode_ = window->modeChoice->value();
    window->table->SetColumns(window->mode_);
    window->RefreshView();
}

void Diagnostic::cb_refresh(Fl_Widget*, void* data)
{
    auto* window = static_cast<Diagnostic*>(data);
    GatheredRequests gathered;
    {
        std::lock_guard lock(window->WindowMutex());
        window->Update(1, gathered);
    }
    SendGatheredRequests(gathered);
}

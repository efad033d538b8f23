// statusanalogwindow.cpp — the analog status window's layout, its value and threshold requests, its pause and its hide.
#include "ui/status/statusanalogwindow.h"

#include <fmt/format.h>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include "buscommunication/requestqueue.h"
#include "buscommunication/statusrequests.h"
#include "buscommunication/unansweredrequest.h"
#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "protocol/commandcodes.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/intervalwindowparts.h"
#include "ui/status/statustexts.h"

namespace {

// Builds the analog status window's fields and gathers the bus requests that supply their values.
// Update asks for the thresholds once and for the measured values at each call, choosing the
// telegrams by the module's identity and firmware date. The requests are collected as closures
// under the window mutex and enter the queue after it is released. Hiding the window unregisters
// it from the update thread and deletes it.
constexpr int kAnalogWidth = 900;
constexpr int kAnalogHeight = 448;
// Must equal kAnalogRowStep, by which ResetLayout and PlaceBelow move the rows built here.
constexpr int kAnalogRow = 24;
constexpr int kAnalogFieldHeight = 18;
constexpr int kResumedInterval = 5;
constexpr std::uint8_t kAllRegisters = 0xFF;
// Registers are addressed one by one from this code on: the third has 0x82.
constexpr std::uint8_t kFirstRegisterCode = 0x80;

void GatherDeferred(GatheredRequests& requests, int segment, int module, std::uint8_t code, std::uint8_t byte6,
                    std::uint8_t byte7, int matchMode, std::uint16_t matchValue)
{
    // The telegram is built now but queued when the closure runs, so everything it needs is
    // captured by value.
    const Telegram telegram = StatusTelegram(segment, module, true, code, byte6, byte7);
    requests.push_back([telegram, matchMode, matchValue] {
        GlobalRequestQueue().AddDeferred(telegram, matchMode, matchValue, 0);
    });
}

}  // namespace

StatusAnalog::StatusAnalog(int segment, int module, const std::string& title, int x, int y)
    : Fl_Double_Window(x, y, kAnalogWidth, kAnalogHeight), UpdateIntervalWindow(kAnalogStatusWindowKind, segment, module),
      identity_(GetModuleIdentity(LiveModel(), segment, module))
{
    copy_label(title.c_str());
    AddTopStripe(*this);
    for (int i = 0; i < kVariables; ++i) {
        auto* field = new KIVOutput(220, 16 + kAnalogRow * i, 60, kAnalogFieldHeight, 10, 200, nullptr);
        variables[static_cast<std::size_t>(i)] = field;
    }
    for (int k = 0; k < kRegisters; ++k) {
        auto* group = new Fl_Group(335, 8 + kAnalogRow * k, 550, 32);
        auto* label = new KIVLabel(337, 16 + kAnalogRow * k, 130, kAnalogFieldHeight, nullptr);
        label->copy_label(LangText(Text::kThreshold_394).c_str());
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        thresholdLabels[static_cast<std::size_t>(k)] = label;
        for (int i = 0; i < kLimits; ++i) {
            // The fields stand 100 apart with their labels 42 to the left: the third is at 630,
            // its label at 588.
            const int fx = 430 + 100 * i;
            auto* field = new KIVOutput(fx, 16 + kAnalogRow * k, 60, kAnalogFieldHeight, fx - 42, 40, nullptr);
            // Numbered from 1, so the third limit of the second register reads 2.3.
            field->copy_label(fmt::format("{}.{}", k + 1, i + 1).c_str());
            limits[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = field;
        }
        // A new group collects the widgets made after it; without this the next register's group
        // would land inside this one.
        group->end();
        thresholdGroups[static_cast<std::size_t>(k)] = group;
    }
    for (int k = 0; k < 2; ++k) {
        // The height is provisional: PlaceSetpoints moves the field beside its variable before
        // showing it.
        auto* field = new KIVOutput(430, 112 + kAnalogRow * k, 60, kAnalogFieldHeight, 340, 130, nullptr);
        field->copy_label(fmt::format("{} {}", LangText(Text::kSetpoint), k + 1).c_str());
        setpoints[static_cast<std::size_t>(k)] = field;
    }
    pause = AddPauseToggle(430, 416, 40, kAnalogFieldHeight);
    pause->callback(cb_pause, this);
    AddHelpKey("Status_Analogwerte.htm");
    end();
    for (int i = 0; i < kVariables; ++i)
        variables[static_cast<std::size_t>(i)]->copy_label(RowPrefix(i).c_str());
    // Needs the variables, groups and setpoints to exist, and hides thresholds and setpoints until
    // the first refresh places them.
    ResetLayout();
    GatheredRequests gathered;
    {
        std::lock_guard lock(WindowMutex());
        Update(0, gathered);
    }
    SendGatheredRequests(gathered);
}

StatusAnalog::~StatusAnalog()
{
    // hide has usually unregistered the window already; this covers a deletion without it.
    if (ProgramUpdateThreadExists())
        ProgramUpdateThread().Unregister(this);
    ForgetWindowReports(Segment(), Module());
}

bool StatusAnalog::NewVariableModel() const
{
    // An unknown identity counts as the older model, so rows and prefixes may change once it
    // arrives.
    return identity_ && identity_->IsRegularModule() && identity_->GetFirmwareDate() >= kFirstWithNewVariables;
}

std::string StatusAnalog::RowPrefix(int i) const
{
    // The number is padded to two places, so the rows line up: "V 1: " and "V10: ". The older
    // model gives "TVar: ", "R1Var: " and "R2Var: ".
    if (NewVariableModel())
        return fmt::format("V{:2}: ", i + 1);
    return i == 0 ? std::string("TVar: ") : fmt::format("R{}Var: ", i);
}

void StatusAnalog::RequestThresholds(GatheredRequests& requests)
{
    // Set at the first request, so later calls of Update do not ask again. The caller must have
    // the identity, because it decides between the two forms below.
    thresholdsAsked_ = true;
    // One telegram covers the registers of the older model; the newer one needs a telegram for
    // each register.
    if (!NewVariableModel()) {
        GatherDeferred(requests, Segment(), Module(), Command::kSetThreshold, 0xFF, kAllRegisters, MatchMode::kHoldAfterEcho, 2);
        return;
    }
    for (int r = 0; r < kRegisters; ++r)
        GatherDeferred(requests, Segment(), Module(), Command::kSetThreshold, 0xFF,
                       static_cast<std::uint8_t>(kFirstRegisterCode + r), MatchMode::kHoldAfterEcho, 2);
}

// Without identity nothing is asked: the refresh asks for the identity, and the first slow work
// after it arrived asks for the threshold registers too.
void StatusAnalog::Update(int, GatheredRequests& requests)
{
    if (!identity_)
        return;
    if (!thresholdsAsked_)
        RequestThresholds(requests);
    const bool regular = identity_->IsRegularModule();
    const std::int32_t firmware = identity_->GetFirmwareDate();
    const auto ask = [&](std::uint8_t byte6, std::uint8_t byte7, int matchMode, std::uint16_t value) {
        GatherDeferred(requests, Segment(), Module(), Command::kMeasuredValue, byte6, byte7, matchMode, value);
    };
    if (regular && firmware >= kFirstWithIndexedValues)
        ask(0x09, 0x06, MatchMode::kHoldAfterEcho, 2);
    // The return keeps the older requests from being sent too. Besides the thresholds, a regular
    // module with indexed values gets three requests in the newer model and four in the older one;
    // another module gets just the one below.
    if (NewVariableModel()) {
        ask(0x88, 0xFF, MatchMode::kHoldAfterEcho, 2);
        ask(0x8A, 0xFF, MatchMode::kHoldAfterEcho, 2);
        return;
    }
    ask(0x03, 0x00, MatchMode::kCommandOnly, 0);
    if (regular && firmware >= kFirstWithIndexedValues) {
        ask(0x04, 0x00, MatchMode::kCommandOnly, 0);
        ask(0x04, 0x01, MatchMode::kCommandOnly, 0);
    }
}

void StatusAnalog::hide()
{
    // Unregistered first, so the update thread's list no longer holds the window when it is
    // deleted.
    if (ProgramUpdateThreadExists())
        ProgramUpdateThread().Unregister(this);
    Fl_Double_Window::hide();
    // FLTK deletes the widget later, from its event loop, so the callback or event that led here
    // can still finish on a living window.
    Fl::delete_widget(this);
}

void StatusAnalog::cb_pause(Fl_Widget*, void* data)
{
    auto* window = static_cast<StatusAnalog*>(data);
    // Releasing the toggle sets kResumedInterval, whatever interval applied before the pause.
    ProgramUpdateThread().SetInterval(window, window->pause->value() ? UpdateIntervalThread::kPaused : kResumedInterval);
}

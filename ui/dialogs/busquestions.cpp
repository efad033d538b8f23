// busquestions.cpp — what the bus threads' events ask and tell about modules: the password, a
// repeated read, read or send, a component that reported itself, and the notices.
#include "ui/dialogs/busquestions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>

#include <fmt/format.h>

#include "buscommunication/busconnection.h"
#include "buscommunication/doubleid.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sendrequesthandlers.h"
#include "buscommunication/sessionbase.h"
#include "common/langformat.h"
#include "common/mailboxes.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduledata.h"
#include "database/moduleflags.h"
#include "kivelements/modelqueries.h"
#include "protocol/sendrequestkind.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/services/awakeevents.h"

namespace {

// Module flags the handlers set and clear; their meaning belongs to the module record.
constexpr std::uint32_t kDeclinedPasswordFlags = ModuleFlag::kStateChanged | ModuleFlag::kFirmwareChecked;
// Cleared together when the user declines a component, so the module no longer counts as in step,
// being written or being read.
constexpr std::uint32_t kComponentDeclinedClear = ModuleFlag::kInStep | ModuleFlag::kWriting | ModuleFlag::kReadRunning;

// Queues one request for the bus side. Segment, module and both parameters are narrowed to a byte,
// so values must lie in 0 to 255. With blocking set the item goes through Push, otherwise through
// TryPush, whose result is not looked at.
void Post(SendRequestKind kind, int segment, int module, int p1 = 0, int p2 = 0, bool blocking = false)
{
    SendRequestItem item;
    item.kind = kind;
    item.segment = static_cast<std::uint8_t>(segment);
    item.module = static_cast<std::uint8_t>(module);
    item.param1 = static_cast<std::uint8_t>(p1);
    item.param2 = static_cast<std::uint8_t>(p2);
    if (blocking)
        SendRequestMailbox.Push(item);
    else
        SendRequestMailbox.TryPush(item);
}

// Marks the module's items and starts the module read or joins the running one.
bool ReadModule(int segment, int module)
{
    // The second call is made only when the first returns false, so a read that is already under
    // way counts as success too.
    return StartModuleRead(segment, module, 0) || IsModuleReadRunning();
}

int Segment(const AwakeEvent& event) { return event.argument[0]; }
int Module(const AwakeEvent& event) { return event.argument[1]; }

std::string AddressText(int segment)
{
    return FormatSegmentPrefix(segment, false, 0, false);
}

// Settles a password request in one of three ways: with the stored common code and no question,
// with a password the user enters, or by marking the module as declined. The action byte from the
// event travels on as the first parameter of EnterProgMode, so the step that needed the password
// can follow.
void PasswordQuery(const AwakeEvent& event, const PasswordAsker& ask)
{
    const int s = Segment(event);
    const int m = Module(event);
    const int action = event.argument[2];
    const bool forComponent = event.argument[3] != 0;
    AllModuleData& model = LiveModel();
    const bool usesAccessCode = GetModuleFlags(model, s, m, ModuleFlag::kUseCommonPassword) != 0;
    bool haveAccessCode = false;
    {
        // The lock covers only this one look at the code. It is gone before the question opens, as
        // a dialog waiting on the user must not hold up other threads that need the model.
        auto lock = model.Lock();
        // A first byte of 0xFF means that no common code is set.
        haveAccessCode = model.PasswordForAllUnlocked()[0] != 0xFF;
    }
    if (usesAccessCode && haveAccessCode) {
        Post(SendRequestKind::EnterProgMode, s, m, action);
        return;
    }
    // A question that waited in the mailbox while the link was lost asks nothing any more.
    if (QueryConnected() && ask(s, m, forComponent)) {
        // A component is asked for its identity again, while a module goes straight on to
        // programming mode.
        if (forComponent) {
            SendIdentityRequest(s, m, 0);
        } else {
            // With the flag off, the next query for this module skips the shortcut above and asks
            // for its own password.
            ClearModuleFlags(model, s, m, ModuleFlag::kUseCommonPassword);
            Post(SendRequestKind::EnterProgMode, s, m, action);
        }
        return;
    }
    // Reached when the user declines and also when the link is down, in which case ask is not
    // called at all.
    SetModuleFlags(model, s, m, kDeclinedPasswordFlags);
    // A read in progress would otherwise go on waiting for the password, so it is reported as
    // complete.
    if (GetModuleFlags(model, s, m, ModuleFlag::kReadRunning) != 0)
        Post(SendRequestKind::ReadComplete, s, m);
}

void RereadQuestion(int s, int m)
{
    AllModuleData& model = LiveModel();
    // Cleared before the question, so the announcement is used up whatever the answer is.
    ClearModuleFlags(model, s, m, ModuleFlag::kAnnounceRead);
    const std::string text = FormatLangText(Text::kDataOfIdChangedOnBus, AddressText(s), m);
    if (Ui().ShowQuestion(LangText(Text::kReadAgain_1524), text, {LangText(Text::kReadAgain), LangText(Text::kCancel)}, 1) != 0)
        return;
    // The old online state goes first, so that the new read does not build on it.
    ResetModuleOnlineState(model, s, m);
    if (ReadModule(s, m))
        Post(SendRequestKind::SegmentLastUpdate, s, 0, 0, 0, true);
}

// Button 0 reads the module again, button 1 sends the stored data to it, and another answer
// changes nothing.
void ReadOrSendQuestion(int s, int m)
{
    AllModuleData& model = LiveModel();
    const std::string text = FormatLangText(Text::kIdReportedItselfAddItTo, AddressText(s), m);
    const int button = Ui().ShowQuestion(LangText(Text::kModuleReported), text, {LangText(Text::kReadAgain), LangText(Text::kReset), LangText(Text::kCancel)}, 2);
    if (button == 0) {
        ResetModuleOnlineState(model, s, m);
        // Reading takes the bus side as the truth, so the mark for local items still to be written
        // is dropped first.
        ClearModuleFlags(model, s, m, ModuleFlag::kHasItemsToWrite);
        if (ReadModule(s, m))
            Post(SendRequestKind::SegmentLastUpdate, s, 0, 0, 0, true);
    } else if (button == 1) {
        // The change stamp is set before the request is queued, so it is in place when the sending
        // starts.
        SetChangeStamp(model, s, m, true);
        Post(SendRequestKind::SendAllData, s, m, 0, 0, true);
    }
}

void ComponentQuestion(AwakeEvent& event)
{
    // Taken out before the question, so the serial is owned here and freed on each way out,
    // declined or not.
    const std::unique_ptr<std::array<std::uint8_t, 6>> serial = TakeDoubleIdSerial(event);
    const int s = Segment(event);
    const int m = Module(event);
    AllModuleData& model = LiveModel();
    const std::string text = FormatLangText(Text::kComponentReportedItselfAtIdTake, AddressText(s), m);
    if (Ui().ShowQuestion(LangText(Text::kComponentFound), text, {LangText(Text::kAccept), LangText(Text::kCancel)}, 0) == 0) {
        if (!serial)
            return;
        // Only the first five of the six serial bytes identify the component in the segment's
        // list.
        const int index = IndexOfUnprogComponent(model, s, std::span<const std::uint8_t, 5>(serial->data(), 5));
        // A negative index means the component is not in the list, for example because it went
        // away while the question was open. Nothing is sent then.
        if (index >= 0) {
            // The order matters: programming mode is requested first, and the move, which carries
            // the list index, follows it in the same queue. Both are posted as blocking so that
            // the pair stays together.
            Post(SendRequestKind::EnterProgMode, s, m, 0, 0, true);
            Post(SendRequestKind::MoveDoubleId, s, m, index, 1, true);
        }
        return;
    }
    SetModuleFlags(model, s, m, ModuleFlag::kOtherComponentAnswered);
    ClearModuleFlags(model, s, m, kComponentDeclinedClear);
}

void ShowInformation(AwakeEvent& event)
{
    // Threads with a fixed text hand it over; the user-interface thread hands a text number.
    if (const std::unique_ptr<std::string> text = TakeAwakeText(event))
        Ui().ShowMessageBox(MessageKind::Information, *text, {});
    else
        Ui().ShowMessageBox(MessageKind::Information, LangText(EventNumber(event)), {});
}

void ShowOwnIdInUse(const AwakeEvent& event)
{
    std::string text = FormatLangText(Text::kAnotherProgramUsesBusIdOf, EventNumber(event));
    // The session tells of the first probe only; the box says how many have come by now.
    const std::shared_ptr<SessionBase> session = CurrentSession();
    // At least one probe is shown, as the event itself stands for one: a count of 0 or a missing
    // session gives 1, a count of 4 gives 4.
    const int probes = session ? std::max(session->ForeignProbeCount(), 1) : 1;
    text += fmt::format("\n{} {}", LangText(Text::kProbesHeardUnderThisIdSoFar), probes);
    // Cut after the probe line is added, so the limit holds for the whole message.
    CutUtf8(text, 299);
    Ui().ShowMessageBox(MessageKind::Information, text, {});
}

void ShowDataChanged(const AwakeEvent& event)
{
    // Segment 0 stands for the own segment. It is replaced by the real id so that the message
    // shows a number the user knows.
    const int s = Segment(event) == 0 ? LiveModel().OwnSegment() : Segment(event);
    // The request queue's matching marks its variant in the value byte, the model's in byte 2.
    const bool variant = event.argument[2] != 0 || event.value != 0;
    Ui().ShowMessageBox(MessageKind::Information, FormatLangText(variant ? Text::kSegmentModuleAnswers : Text::kSegmentModuleDoesNotAnswer, s, Module(event)), {});
}

}  // namespace

// Registers one handler per event code. The handlers open dialogs that wait for the user, so they
// are registered with kAfterTick.
void InstallBusQuestions(PasswordAsker ask)
{
    // The asker is moved into the handler and lives as long as the handler does, so the caller
    // need not keep it.
    SetAwakeHandler(AwakeCode::kPasswordQuery, AwakeRun::kAfterTick,
                    [ask = std::move(ask)](AwakeEvent& event) { PasswordQuery(event, ask); });
    SetAwakeHandler(AwakeCode::kInformation, AwakeRun::kAfterTick, ShowInformation);
    SetAwakeHandler(AwakeCode::kOwnIdInUse, AwakeRun::kAfterTick, ShowOwnIdInUse);
    SetAwakeHandler(AwakeCode::kDataChanged, AwakeRun::kAfterTick, ShowDataChanged);
    SetAwakeHandler(AwakeCode::kReread, AwakeRun::kAfterTick,
                    [](AwakeEvent& event) { RereadQuestion(Segment(event), Module(event)); });
    SetAwakeHandler(AwakeCode::kReadOrSend, AwakeRun::kAfterTick,
                    [](AwakeEvent& event) { ReadOrSendQuestion(Segment(event), Module(event)); });
    // Handed over without a lambda because it needs the event itself, to take the serial out of
    // it.
    SetAwakeHandler(AwakeCode::kComponentQuestion, AwakeRun::kAfterTick, ComponentQuestion);
}

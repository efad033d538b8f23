// awakeevents.cpp — taking the bus threads' events one at a time and running their handlers on the user-interface thread.
#include "database/moduleflags.h"
#include "ui/awakeevents.h"

#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include <FL/Fl.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/couplerrecording.h"
#include "buscommunication/doubleid.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sendrequesthandlers.h"
#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/langformat.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduledata.h"
#include "kivelements/modelqueries.h"
#include "platform/durablefile.h"
#include "kivelements/viewsave.h"
#include "protocol/monitorrecord.h"
#include "protocol/sendrequestkind.h"

namespace {

// Module flags the handlers set and clear; their meaning belongs to the module record.
constexpr std::uint32_t kDeclinedPasswordFlags = ModuleFlag::kStateChanged | ModuleFlag::kFirmwareChecked;
constexpr std::uint32_t kComponentDeclinedClear = ModuleFlag::kInStep | ModuleFlag::kWriting | ModuleFlag::kReadRunning;

// Stands in until SetAwakeEventTargets installs real targets, so targets is never null and the
// handlers need no check. A call is logged as an error and answered with false, an empty string or
// nothing at all.
class AbsentTargets final : public AwakeEventTargets {
public:
    bool AskModulePassword(int, int, bool) override
    {
        Missing("AskModulePassword");
        return false;
    }
    void ShowTeachInMessage(std::uint32_t, int) override { Missing("ShowTeachInMessage"); }
    void ShowRadioDevices(std::uint32_t) override { Missing("ShowRadioDevices"); }
    void RefreshBitTable(std::uint32_t) override { Missing("RefreshBitTable"); }
    void MergeCouplerRecording() override { Missing("MergeCouplerRecording"); }
    std::string MakeRecordingFileName() override
    {
        Missing("MakeRecordingFileName");
        return {};
    }
    void ScrambleMonitorRecord(MonitorRecord&) override { Missing("ScrambleMonitorRecord"); }

private:
    static void Missing(const char* call) { FILE_LOG->error("No awake event targets installed: {} reaches nothing", call); }
};

AbsentTargets absentTargets;
AwakeEventTargets* targets = &absentTargets;

// Only the user-interface thread touches these.
bool busy = false;
// Static storage, because ProcessAwakeEvent hands its address to a timeout that runs after the
// call has returned. It may be overwritten only while busy is false.
AwakeEvent current;

// The numbers are narrowed to a byte each, so 0 to 255 pass unchanged. With blocking the item goes
// in by Push, without it by TryPush, whose result is not passed on. PasswordQuery uses the second
// form; the three question handlers that start work after an answer use the first.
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
    return StartModuleRead(segment, module, 0) || IsModuleReadRunning();
}

int Segment(const AwakeEvent& event) { return event.argument[0]; }
int Module(const AwakeEvent& event) { return event.argument[1]; }

std::string AddressText(int segment)
{
    return FormatSegmentPrefix(segment, false, 0, false);
}

// There are three outcomes. With the common-password flag set and a common password stored,
// EnterProgMode is posted without asking. With a link and an accepted password, a component gets
// an identity request, while a module loses the common-password flag before EnterProgMode is
// posted. Otherwise, a lost link included, the module gets the declined flags.
void PasswordQuery(const AwakeEvent& event)
{
    const int s = Segment(event);
    const int m = Module(event);
    const int action = event.argument[2];
    const bool forComponent = event.argument[3] != 0;
    AllModuleData& model = LiveModel();
    const bool usesAccessCode = GetModuleFlags(model, s, m, ModuleFlag::kUseCommonPassword) != 0;
    bool haveAccessCode = false;
    {
        auto lock = model.Lock();
        // A first byte of 0xFF means that no common password is stored. The lock covers just this
        // read and is released before anything is posted or asked, so an open question does not
        // hold up the model.
        haveAccessCode = model.PasswordForAllUnlocked()[0] != 0xFF;
    }
    if (usesAccessCode && haveAccessCode) {
        Post(SendRequestKind::EnterProgMode, s, m, action);
        return;
    }
    // A question that waited in the mailbox while the link was lost asks nothing any more.
    if (QueryConnected() && targets->AskModulePassword(s, m, forComponent)) {
        if (forComponent) {
            SendIdentityRequest(s, m, 0);
        } else {
            ClearModuleFlags(model, s, m, ModuleFlag::kUseCommonPassword);
            Post(SendRequestKind::EnterProgMode, s, m, action);
        }
        return;
    }
    SetModuleFlags(model, s, m, kDeclinedPasswordFlags);
    // With a read still marked as running, ReadComplete is posted so that a declined password does
    // not leave it open.
    if (GetModuleFlags(model, s, m, ModuleFlag::kReadRunning) != 0)
        Post(SendRequestKind::ReadComplete, s, m);
}

// The read-back list goes to a file the user picks. A file that cannot be written is reported:
// the user would otherwise believe the recording kept.
void SaveCouplerRecording()
{
    std::optional<std::string> path = Ui().ChooseFile(LangText(Text::kSaveCouplerRecording), "*.bmo", targets->MakeRecordingFileName());
    if (!path || path->empty())
        return;
    ReplaceFileExtension(*path, ".bmo");
    std::vector<MonitorRecord> records;
    {
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        // Copied under the lock and worked on afterwards: scrambling changes the records in place,
        // which must not touch the shared list, and the slow file write runs without the mutex.
        records = state.records;
    }
    std::string bytes;
    bytes.reserve(records.size() * kMonitorRecordBytes);
    for (MonitorRecord& record : records) {
        targets->ScrambleMonitorRecord(record);
        // The file is the records' memory image end to end, so three records make 3 *
        // kMonitorRecordBytes bytes, and a change to the layout of MonitorRecord changes the file
        // format.
        bytes.append(reinterpret_cast<const char*>(&record), kMonitorRecordBytes);
    }
    // Durably: a failed save leaves the recording that was there before.
    if (!WriteFileDurably(*path, bytes))
        ShowFileWriteError(*path);
}

// The sign carries a second message: 0 means an empty coupler, a positive count is what the
// coupler holds, and a negative one says that records were lost. For -512 the text shows 512 under
// the kRecordsLost heading.
void CouplerRecordingRead(std::int32_t count)
{
    if (count == 0) {
        Ui().ShowMessageBox(MessageKind::Information, PrintfText("%s\n0 %s", LangText(Text::kCouplerHolds).c_str(), LangText(Text::kRecords).c_str()),
                            {});
        return;
    }
    const bool cut = count < 0;
    const std::string text = PrintfText("%s\n%d %s\n%s", LangText(cut ? Text::kRecordsLost : Text::kCouplerHolds).c_str(), cut ? -count : count,
                                        LangText(Text::kRecords).c_str(), LangText(Text::kMergeThemIntoListOrSave).c_str());
    const int button = Ui().ShowQuestion(LangText(cut ? Text::kAttention : Text::kCouplerRecording), text, {LangText(Text::kMergeIntoList), LangText(Text::kSaveToFile)}, 1);
    if (button == 0)
        targets->MergeCouplerRecording();
    else
        SaveCouplerRecording();
}

// The announce flag goes before the question, so it is cleared whichever answer comes. Only the
// first button resets the module's online state and reads again; if a read is then running,
// SegmentLastUpdate follows for the whole segment, hence module 0.
void RereadQuestion(int s, int m)
{
    AllModuleData& model = LiveModel();
    ClearModuleFlags(model, s, m, ModuleFlag::kAnnounceRead);
    const std::string text = FormatLangText(Text::kDataOfIdChangedOnBus, AddressText(s), m);
    if (Ui().ShowQuestion(LangText(Text::kReadAgain_1524), text, {LangText(Text::kReadAgain), LangText(Text::kCancel)}, 1) != 0)
        return;
    ResetModuleOnlineState(model, s, m);
    if (ReadModule(s, m))
        Post(SendRequestKind::SegmentLastUpdate, s, 0, 0, 0, true);
}

// Button 0 takes the module's data from the bus and drops the mark for items waiting to be
// written. Button 1 goes the other way, setting the change stamp and requesting that all data be
// sent. Cancel alters nothing.
void ReadOrSendQuestion(int s, int m)
{
    AllModuleData& model = LiveModel();
    const std::string text = FormatLangText(Text::kIdReportedItselfAddItTo, AddressText(s), m);
    const int button = Ui().ShowQuestion(LangText(Text::kModuleReported), text, {LangText(Text::kReadAgain), LangText(Text::kReset), LangText(Text::kCancel)}, 2);
    if (button == 0) {
        ResetModuleOnlineState(model, s, m);
        ClearModuleFlags(model, s, m, ModuleFlag::kHasItemsToWrite);
        if (ReadModule(s, m))
            Post(SendRequestKind::SegmentLastUpdate, s, 0, 0, 0, true);
    } else if (button == 1) {
        SetChangeStamp(model, s, m, true);
        Post(SendRequestKind::SendAllData, s, m, 0, 0, true);
    }
}

void ComponentQuestion(AwakeEvent& event)
{
    // Taken out of the event before the question, so the unique_ptr releases the serial on every
    // path, a cancelled question included.
    const std::unique_ptr<std::array<std::uint8_t, 6>> serial = TakeDoubleIdSerial(event);
    const int s = Segment(event);
    const int m = Module(event);
    AllModuleData& model = LiveModel();
    const std::string text = FormatLangText(Text::kComponentReportedItselfAtIdTake, AddressText(s), m);
    if (Ui().ShowQuestion(LangText(Text::kComponentFound), text, {LangText(Text::kAccept), LangText(Text::kCancel)}, 0) == 0) {
        if (!serial)
            return;
        // Looked up after the answer, because the list may change while the question is open. The
        // first five of the six serial bytes are the key, and a negative index means the component
        // is not listed, so nothing is posted.
        const int index = IndexOfUnprogComponent(model, s, std::span<const std::uint8_t, 5>(serial->data(), 5));
        if (index >= 0) {
            Post(SendRequestKind::EnterProgMode, s, m, 0, 0, true);
            Post(SendRequestKind::MoveDoubleId, s, m, index, 1, true);
        }
        return;
    }
    SetModuleFlags(model, s, m, ModuleFlag::kOtherComponentAnswered);
    ClearModuleFlags(model, s, m, kComponentDeclinedClear);
}

void RunDeferred(AwakeEvent& event)
{
    switch (event.code) {
    case AwakeCode::kPasswordQuery:
        PasswordQuery(event);
        break;
    case AwakeCode::kInformation:
        // Threads with a fixed text hand it over; the user-interface thread hands a text number.
        if (const std::unique_ptr<std::string> text = TakeAwakeText(event))
            Ui().ShowMessageBox(MessageKind::Information, *text, {});
        else
            Ui().ShowMessageBox(MessageKind::Information, LangText(EventNumber(event)), {});
        break;
    case AwakeCode::kOwnIdInUse: {
        std::string text = FormatLangText(Text::kAnotherProgramUsesBusIdOf, EventNumber(event));
        CutUtf8(text, 299);
        Ui().ShowMessageBox(MessageKind::Information, text, {});
        break;
    }
    case AwakeCode::kCouplerRecording:
        CouplerRecordingRead(EventNumber(event));
        break;
    case AwakeCode::kDataChanged: {
        const int s = Segment(event) == 0 ? LiveModel().OwnSegment() : Segment(event);
        // The request queue's matching marks its variant in the value byte, the model's in byte 2.
        const bool variant = event.argument[2] != 0 || event.value != 0;
        Ui().ShowMessageBox(MessageKind::Information, FormatLangText(variant ? Text::kSegmentModuleAnswers : Text::kSegmentModuleDoesNotAnswer, s, Module(event)), {});
        break;
    }
    case AwakeCode::kReread:
        RereadQuestion(Segment(event), Module(event));
        break;
    case AwakeCode::kReadOrSend:
        ReadOrSendQuestion(Segment(event), Module(event));
        break;
    case AwakeCode::kComponentQuestion:
        ComponentQuestion(event);
        break;
    default:
        break;
    }
}

// busy falls only once the handler has returned. While a question waits for its answer, ticks from
// the event loop find it set and leave, so current is not overwritten under the handler.
void DeferredHandler(void* data)
{
    RunDeferred(*static_cast<AwakeEvent*>(data));
    busy = false;
}

// Handles view updates inside the tick itself. The teach-in, radio and bit-table codes carry a
// view key and do nothing when that view is not open.
void RunAtOnce(const AwakeEvent& event)
{
    const auto key = static_cast<std::uint32_t>(EventNumber(event));
    switch (event.code) {
    case AwakeCode::kTeachInStep:
        if (Ui().IsModuleViewOpen(key))
            targets->ShowTeachInMessage(key, event.value);
        break;
    case AwakeCode::kRadioDevices:
        if (Ui().IsModuleViewOpen(key))
            targets->ShowRadioDevices(key);
        break;
    case AwakeCode::kBitTable:
        if (Ui().IsModuleViewOpen(key))
            targets->RefreshBitTable(key);
        break;
    case AwakeCode::kModuleRead:
        // Queued like the refresh after it: the question must not run inside the tick.
        Ui().RunOnUserInterfaceThread([segment = Segment(event), module = Module(event)] {
            // Segment and module were captured by value, since current may hold another event by
            // the time this runs.
            QuerySaveBeforeRead(segment, module);
        });
        Ui().RefreshModuleViews(Segment(event), Module(event));
        Ui().RefreshDetachedViews(Segment(event), Module(event));
        break;
    default:
        break;
    }
}

bool RunsAtOnce(std::int32_t code)
{
    return code == AwakeCode::kTeachInStep || code == AwakeCode::kRadioDevices || code == AwakeCode::kBitTable ||
           code == AwakeCode::kModuleRead;
}

// Takes the whole range from kPasswordQuery to kComponentQuestion minus the codes that run at
// once. A new code inside the range without a case in RunDeferred is consumed silently, without
// the warning for unknown codes.
bool IsDeferred(std::int32_t code)
{
    return code >= AwakeCode::kPasswordQuery && code <= AwakeCode::kComponentQuestion && !RunsAtOnce(code);
}

}  // namespace

void SetAwakeEventTargets(AwakeEventTargets* newTargets)
{
    targets = newTargets ? newTargets : &absentTargets;
}

bool AwakeEventTargetsInstalled()
{
    return targets != &absentTargets;
}

void ScrambleForRecording(MonitorRecord& record)
{
    targets->ScrambleMonitorRecord(record);
}

bool AwakeEventPending()
{
    return busy;
}

// Takes one event at most per call. busy is raised before any handler sees the event, and every
// branch lowers it again except the deferred one, where DeferredHandler does it. A branch that
// left it raised would stop event handling for good.
void ProcessAwakeEvent()
{
    if (busy)
        return;
    current = AwakeEvent{};
    if (!AwakeMailbox.TryPop(current))
        return;
    busy = true;
    if (HandleSessionAwakeEvent(current)) {
        busy = false;
    } else if (RunsAtOnce(current.code)) {
        RunAtOnce(current);
        busy = false;
    } else if (IsDeferred(current.code)) {
        // Run by the event loop after the tick has returned, so a question the handler opens
        // never sits inside the tick. A zero timeout needs neither the toolkit lock nor room
        // in its awake ring.
        Fl::add_timeout(0.0, DeferredHandler, &current);
    } else {
        FILE_LOG->warn("Awake event with unknown code {} dropped", current.code);
        busy = false;
    }
}

// sendrequestdispatch.cpp — what the send-request thread does for each kind of request.
#include "buscommunication/sendrequestthread.h"

#include <cstdio>
#include <vector>

#include "buscommunication/buscommunicationtexts.h"
#include "buscommunication/busconnection.h"
#include "buscommunication/commandgenerator.h"
#include "buscommunication/couplerrecording.h"
#include "buscommunication/doubleid.h"
#include "buscommunication/programmingbuilders.h"
#include "buscommunication/readbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sendrequesthandlers.h"
#include "common/byteorder.h"
#include "common/langformat.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/queries/keyusage.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "protocol/commandframe.h"
#include "protocol/sendrequestkind.h"

namespace {

// Module flags a full read sets or starts from.
constexpr std::uint32_t kFullReadClears = ModuleFlag::kInStep | ModuleFlag::kReadComplete | ModuleFlag::kMarkedForRead |
                                          ModuleFlag::kDiffers;
// Request bytes are unsigned, so 255 stands for "all" in a segment or module byte. CheckNewModules
// uses the same number as a module address.
constexpr std::uint8_t kAll = 255;
constexpr std::uint16_t kDispatchProg = RequestFlag::kNeedsProgMode;

// The builders and ExpandTargets expect -1 for "all". Kinds that need one real target pass their
// bytes on without this conversion.
int AllAsMinusOne(std::uint8_t value)
{
    return value == kAll ? -1 : value;
}

void AppendFrame8(int segment, int module, std::uint8_t header, std::uint8_t command, int byte6, int byte7, int matchMode,
                  std::uint16_t matchValue, std::uint16_t flags)
{
    GlobalRequestQueue().Append(FinalisedFrame8(OwnSender(), segment, module, header, command, Byte(byte6), Byte(byte7)), matchMode,
                                matchValue, flags, 0);
}

// (segment, module) pairs of the existing modules a request with "all" bytes (-1) stands for.
std::vector<std::pair<int, int>> ExpandTargets(int segment, int module)
{
    // With both numbers given, the pair is returned without looking it up in the model, so the
    // callee has to cope with a module that does not exist.
    std::vector<std::pair<int, int>> targets;
    if (segment != -1 && module != -1) {
        targets.emplace_back(segment, module);
        return targets;
    }
    AllModuleData& model = LiveModel();
    // The lock ends with this function. Callers work on the returned copy and may therefore lock,
    // send or delete while they loop over it.
    auto lock = model.Lock();
    for (int s = kFirstSegmentId; s <= kLastSegmentId; ++s) {
        const SegmentData* seg = model.GetSegmentUnlocked(s);
        // Compares the records and not the ids, so another id that the model resolves to the same
        // segment matches too. A segment that is not found matches nothing.
        if (!seg || (segment != -1 && model.GetSegmentUnlocked(segment) != seg))
            continue;
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
            if ((module == -1 || module == id) && model.GetModuleUnlocked(s, id))
                targets.emplace_back(s, id);
    }
    return targets;
}

// A param1 of 0 means a fresh full read and clears the marks of an earlier one. Any other value
// keeps them and only sets kReadRunning. The sending happens after the lock is released.
void RequestAllData(const SendRequestItem& item)
{
    AllModuleData& model = LiveModel();
    for (const auto& [s, m] : ExpandTargets(AllAsMinusOne(item.segment), AllAsMinusOne(item.module))) {
        {
            auto lock = model.Lock();
            if (ModuleData* record = model.GetModuleUnlocked(s, m)) {
                record->flags |= ModuleFlag::kReadRunning;
                // A fresh read forgets what an earlier one found differing or gave up.
                if (item.param1 == 0)
                    record->flags &= ~kFullReadClears;
            }
        }
        MarkModuleChanged(model, s, m);
        SendRequestAllData(s, m, item.param1);
    }
}

void RequestOemText(const SendRequestItem& item)
{
    // The text number selects both the model item and data byte 7: param1 2 marks item 313 and
    // asks for 7E F1 02. Matching on byte 7 keeps the answers of different texts apart.
    MarkItemRequested(LiveModel(), item.segment, item.module, 311 + item.param1);
    AppendFrame8(item.segment, item.module, kHeaderAnswerWanted, 0x7E, 0xF1, item.param1,
                 MatchMode::kDataByte6Sub | MatchMode::kDataByte7Same, 0, 0);
}

// Sends six requests: parts 1 to 5, each matched by its own number in byte 7, and then 0x11 for
// the last item. All of them need programming mode.
void RequestTPortMapping(const SendRequestItem& item)
{
    AllModuleData& model = LiveModel();
    for (int n = 1; n <= 5; ++n) {
        MarkItemRequested(model, item.segment, item.module, Item::kTPortFirst - 1 + n);
        AppendFrame8(item.segment, item.module, kHeaderAnswerWanted, 0x78, 0xF4, n,
                     MatchMode::kDataByte6Sub | MatchMode::kDataByte7Same, 0, kDispatchProg);
    }
    MarkItemRequested(model, item.segment, item.module, Item::kTPortLast);
    // The match value 17 is the 0x11 that was sent.
    AppendFrame8(item.segment, item.module, kHeaderAnswerWanted, 0x78, 0xF4, 0x11, MatchMode::kDataByte6Sub, 17, kDispatchProg);
}

// Param1 is the new id and param2 what follows the move: 1 sends the module's data to the new id,
// 2 marks the new id for reading and asks the segment for its last update.
void ChangeId(const SendRequestItem& item)
{
    AllModuleData& model = LiveModel();
    // The target id is taken by a module on the bus: moving there would make a double id.
    if (GetModuleFlags(model, item.segment, item.param1, ModuleFlag::kPresent) != 0)
        return;
    SendChangeId(item.segment, item.module, 0, item.param1, item.param2);
    if (item.param2 == 1)
        SendData(item.segment, item.param1, 0, true);
    if (item.param2 == 2) {
        MarkForRead(model, item.segment, item.param1, true);
        SendSegmentLastUpdate(item.segment);
    }
}

// Param2 is the component's index in the segment's list and param1 the id it receives. A request
// whose component has gone meanwhile does nothing.
void GiveNewId(const SendRequestItem& item)
{
    AllModuleData& model = LiveModel();
    UnprogComponent component;
    if (!GetUnprogComponent(model, item.segment, item.param2, component))
        return;
    // A fresh component has no password yet.
    const ModulePassword noPassword{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    SendNewId(item.segment, component.ModuleId(), item.param1, component.Answer(), noPassword);
    // Removed by its identity answer and not by the index, which need not point to the same entry
    // any more.
    RemoveUnprogComponent(model, item.segment, component.Answer());
    Ui().RebuildProjectTree();
}

// Clears the module and then logs in to it again with action 2. The busy text appears only for
// param1 0, and it is taken down before the login is queued.
void ClearModule(const SendRequestItem& item)
{
    if (!LiveModel().ModuleExists(item.segment, item.module))
        return;
    const bool showBusy = item.param1 == 0;
    if (showBusy)
        Ui().ShowBusyText(FormatLangText(Text::kReadingModule, FormatSegmentPrefix(item.segment, false, 0, false), item.module), 10);
    SendClearModule(item.segment, item.module);
    if (showBusy)
        Ui().ShowBusyText({}, 0);
    SendEnterProgMode(item.segment, item.module, 2, false);
}

void RequestMainStatus(const SendRequestItem& item)
{
    AppendFrame8(item.segment, item.module, 0, 0x6E, 0xFF, 0x00, MatchMode::kDataByte6Sub, 0, 0);
}

void RequestDiagnostic(const SendRequestItem& item)
{
    // The identity decides the form of the request: -1 for modules with extended diagnostics, 0
    // for the others. Without a known identity nothing is sent.
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), item.segment, item.module);
    if (identity)
        SendDiagnosticRequest(item.segment, item.module, identity->HasExtendedDiagnostics() ? -1 : 0);
}

void RequestProperty(const SendRequestItem& item)
{
    MarkItemRequested(LiveModel(), item.segment, item.module, Item::kConfigWord);
    AppendFrame8(item.segment, item.module, kHeaderAnswerWanted, 0x78, 0xFC, 0x00, MatchMode::kDataByte6Sub, 0, kDispatchProg);
}

// The devices known so far are removed before the list is asked for, so entries that no longer
// exist cannot survive next to the new answers.
void RequestIPortList(const SendRequestItem& item)
{
    AllModuleData& model = LiveModel();
    Ui().ShowBusyText(LangText(Text::kReadingIPortList), 5);
    {
        // RemoveIPortDevicesUnlocked relies on the caller's lock, which is released again before
        // the request is sent.
        auto lock = model.Lock();
        RemoveIPortDevicesUnlocked(model, item.segment, item.module, false, -1);
    }
    SendRequestIPortList(item.segment, item.module);
    SetModuleFlags(model, item.segment, item.module, ModuleFlag::kNewData);
    Ui().RefreshModuleViews(item.segment, item.module);
    Ui().RebuildProjectTree();
    Ui().ShowBusyText({}, 0);
}

// Param2 8 sends a short frame with param1 as its only variable byte. Any other value sends the
// shared recording settings in the long frame, filled up with FF.
void SendBusRecording(const SendRequestItem& item)
{
    const int interfaceId = GetInterfaceId();
    Telegram t;
    if (item.param2 == 8) {
        t = CommandFrame(OwnSender(), 0, interfaceId, kLengthBits8, {0xFE, 0x03, item.param1});
    } else {
        CouplerRecordingState& recording = CouplerRecording();
        // The settings are copied into the telegram under their own mutex, so check bits and
        // inputs come from one consistent state. The mutex is free again before the telegram is
        // queued.
        std::lock_guard lock(recording.mutex);
        t = CommandFrame(OwnSender(), 0, interfaceId, kLengthBits20,
                         {0xFE, 0x03, Byte(recording.checkBits & 0x0F), recording.moduleInputs[0],
                          recording.moduleInputs[1], recording.moduleInputs[2], recording.moduleInputs[3], 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    FinaliseTelegram(t);
    GlobalRequestQueue().Append(t, MatchMode::kNone, 0, 0, 0);
}

void PrintMailboxContent()
{
    SendRequestMailbox.VisitRing([](const SendRequestItem& queued) {
        std::printf("SendRequestMailbox Seg %03d Mod %03d Cmd %s\n", queued.segment, queued.module,
                    SendRequestKindName(queued.kind));
    });
    // Flushed so that the listing shows at once even when the output is buffered.
    std::fflush(stdout);
}

// Searches for components without an id, but only while none is listed, and then posts itself
// again as long as automatic programming is on. Switching that off ends the chain at the next
// round.
void CheckNewModules()
{
    AllModuleData& model = LiveModel();
    if (CountUnprogComponents(model, 0) == 0)
        AppendFrame8(0, kAll, 0, 0x78, 0xFE, 0x00, MatchMode::kHoldAfterEcho, 5, 0);
    bool automatic = false;
    {
        auto lock = model.Lock();
        automatic = model.automaticProgramming != 0;
    }
    const SendRequestItem again{SendRequestKind::CheckNewModules, 0, 0, 0, 0};
    // The search repeats while automatic programming is on, with a pause between rounds.
    if (automatic && !SendRequestMailbox.ContainsIf(IsSameKind, again))
        PostRequestAfterPause(again);
}

// Param1 is the table and param2 the key. The texts are set up to twice: first the narrower
// description, if it has any text, then the wider one, which is set even when it is empty.
void ShowKeyTargets(const SendRequestItem& item)
{
    const int table = item.param1;
    const int key = item.param2;
    UsageText own(100, 300);
    DescribeKeyUsage(table, key, own, false, item.segment, item.module);
    if (!own.shortText.empty())
        Ui().SetKeyTargetTexts(item.segment, item.module, table, key, own.shortText, own.longText);
    UsageText all(100, 300);
    DescribeKeyUsage(table, key, all, true, item.segment, item.module);
    Ui().SetKeyTargetTexts(item.segment, item.module, table, key, all.shortText, all.longText);
}

}  // namespace

// Runs one request on the send-request thread and returns false only for the stop request, which
// tells the caller to end its loop. Kinds that address one module pass their bytes on as they are,
// while those that accept "all" convert or expand them first. Several handlers poll by posting
// their own kind again, so the two parameter bytes also carry counters and pass numbers from one
// run to the next.
bool DispatchSendRequest(const SendRequestItem& item)
{
    const int s = item.segment;
    const int m = item.module;
    switch (item.kind) {
    case SendRequestKind::EnterProgMode:
        SendEnterProgMode(s, m, item.param1, false);
        break;
    case SendRequestKind::SegmentBroadcast:
        SendSegmentBroadcast();
        break;
    case SendRequestKind::SegmentLastUpdate:
        SendSegmentLastUpdate(s);
        break;
    case SendRequestKind::RequestAllData:
        RequestAllData(item);
        break;
    case SendRequestKind::TransponderCode:
        SendTransponderCodeRequest(s, m, item.param1);
        break;
    case SendRequestKind::StartLightScene:
        // Segment and module may each be 255 here, and the builder receives -1 for them.
        SendStartLightScene(AllAsMinusOne(item.segment), AllAsMinusOne(item.module));
        break;
    case SendRequestKind::LightScene:
        SendLightScene(s, m, item.param1, item.param2);
        break;
    case SendRequestKind::ModuleText:
        SendModuleTextRequest(s, m, item.param1);
        break;
    case SendRequestKind::Key:
        SendKey(s, m, item.param1, item.param2);
        break;
    case SendRequestKind::OEM:
        RequestOemText(item);
        break;
    case SendRequestKind::TPortMapping:
        RequestTPortMapping(item);
        break;
    case SendRequestKind::ChangePassword:
        SendChangePassword(s, m);
        break;
    case SendRequestKind::ChangeId:
        ChangeId(item);
        break;
    case SendRequestKind::NewId:
        GiveNewId(item);
        break;
    case SendRequestKind::TestKey:
        // Param1 packs two numbers into its halves: 0x23 passes 2 and 3.
        SendTestKey(s, m, item.param1 >> 4, item.param1 & 15, item.param2);
        break;
    case SendRequestKind::ClearModule:
        ClearModule(item);
        break;
    case SendRequestKind::RequestMainStatus:
        RequestMainStatus(item);
        break;
    case SendRequestKind::RequestDiagnostic:
        RequestDiagnostic(item);
        break;
    case SendRequestKind::RequestProperty:
        RequestProperty(item);
        break;
    case SendRequestKind::RequestIPortList:
        RequestIPortList(item);
        break;
    case SendRequestKind::BusRecording:
        SendBusRecording(item);
        break;
    case SendRequestKind::PrintMailboxContent:
        PrintMailboxContent();
        break;
    case SendRequestKind::CheckNewModules:
        CheckNewModules();
        break;
    case SendRequestKind::ChangeVHZSpeed:
        // This kind carries the key-target query: it updates texts in the user interface and sends
        // nothing itself.
        ShowKeyTargets(item);
        break;
    // ---- Programming, the handlers and the double-id investigation
    case SendRequestKind::ReadComplete:
        // The poll counter is split over both parameters, low byte first: 44 and 1 give 44 + 256 =
        // 300. CountedItem in the handlers packs it the same way.
        HandleReadComplete(s, m, item.param1 | item.param2 << 8);
        break;
    case SendRequestKind::MoveDoubleId:
        HandleMoveDoubleId(s, m, item.param1, item.param2 != 0);
        break;
    case SendRequestKind::DeleteModule:
        // The target list is complete before the first deletion, so removing records does not
        // disturb the loop.
        for (const auto& [ts, tm] : ExpandTargets(AllAsMinusOne(item.segment), AllAsMinusOne(item.module)))
            HandleDeleteModule(ts, tm, item.param1 != 0);
        break;
    case SendRequestKind::RebootModule:
        for (const auto& [ts, tm] : ExpandTargets(AllAsMinusOne(item.segment), AllAsMinusOne(item.module)))
            HandleRebootModule(ts, tm);
        break;
    case SendRequestKind::SendAllData:
        // Unlike the two cases above, "all" is not expanded here: SendAllData receives the -1
        // values itself.
        SendAllData(AllAsMinusOne(item.segment), AllAsMinusOne(item.module), item.param1 != 0);
        break;
    case SendRequestKind::SendData:
        // Sends one module's data, so both bytes have to name a real target.
        SendData(s, m, 0, false);
        break;
    case SendRequestKind::SyncAndSend:
        HandleSyncAndSend(item);
        break;
    case SendRequestKind::SendComplete:
        HandleSendComplete(s, m, item.param1 | item.param2 << 8);
        break;
    case SendRequestKind::RequestAllProperties:
        HandleRequestAllProperties();
        break;
    case SendRequestKind::ChangeAllProperties:
        HandleChangeAllProperties();
        break;
    case SendRequestKind::CheckDoubleId:
        CheckDoubleId();
        break;
    case SendRequestKind::InvestigateDoubleId:
        InvestigateDoubleId();
        break;
    case SendRequestKind::ChangeSegID:
        HandleChangeSegID(s, m, item.param1);
        break;
    case SendRequestKind::SetGZ4C:
        HandleSetGZ4C(item);
        break;
    case SendRequestKind::CheckKillCount:
        HandleCheckKillCount(item);
        break;
    case SendRequestKind::DebugRequest:
        HandleDebugRequest();
        break;
    case SendRequestKind::StopSendRequestThread:
        // The only way to return false; every other kind reaches the return at the end.
        return false;
    default:
        // Kind 0 (also cancelled items), RestartKaskades and unknown kinds do nothing.
        break;
    }
    return true;
}

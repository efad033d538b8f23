// sessionsending.cpp — one sending step of the session thread: pick, log in first, send, work off unanswered requests.
#include <optional>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/programmingbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/requestqueuecommon.h"
#include "buscommunication/scanids.h"
#include "buscommunication/sendrequestthread.h"
#include "buscommunication/sessionbase.h"
#include "buscommunication/unansweredrequest.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/ownsender.h"
#include "common/segmentprefix.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "protocol/telegramframe.h"

namespace {

constexpr int kBurstHoldMs = 300;
constexpr int kSilentSegmentCode = 219;

// Modules without an I-Port or extended diagnosis never answer these: no answer to them says
// nothing about the module or its segment.
bool IsAnsweredByEveryModule(const Telegram& telegram)
{
    const auto& t = telegram.bytes;
    return !(t[5] == Command::kStatusControl && t[6] >= StatusCode::kFirstSilent);
}

// A request to a module went unanswered once: a hint that its segment may have fallen silent.
void NoteRepeat(SilentSegments& silentSegments, const Telegram& telegram)
{
    if (!IsGroupTelegram(telegram) && IsAnsweredByEveryModule(telegram))
        silentSegments.Repeated(telegram.bytes[3], telegram.bytes[4]);
}

}  // namespace

void SessionBase::SendNext()
{
    RequestQueue& queue = GlobalRequestQueue();
    sentLastStep_ = false;
    answeredLastStep_ = false;
    if (!queue.IsSendingHeld() && linkUp.load() != 0) {
        int result = PickResult::kEmpty;
        do {
            int loginAction = 0;
            result = queue.PickNextFromCurrent(sendTelegram, loginAction);
            switch (result) {
            case PickResult::kNothingNow:
                PollDueModules(LiveModel());
                break;
            case PickResult::kHold:
                queue.HoldSending(kBurstHoldMs);
                break;
            case PickResult::kUnanswered:
                WorkOffUnanswered(sendTelegram);
                break;
            case PickResult::kSend:
            case PickResult::kRepeatNoEcho:
            case PickResult::kRepeat:
                SendLoginFirst(loginAction);
                if (result == PickResult::kRepeat) {
                    std::lock_guard lock(stateMutex_);
                    ++repeatCount_;
                }
                if (result == PickResult::kRepeat)
                    NoteRepeat(silentSegments_, sendTelegram);
                SendTelegram(sendTelegram, GetTelegramLength(sendTelegram));
                queue.StartSendPause();
                sentLastStep_ = true;
                break;
            default:
                break;
            }
        } while (result == PickResult::kUnanswered);
        queue.AdvanceCurrentTable();
    }
    // A session disconnected before its connect ran has no device to supervise or read.
    if (GetDevice().IsOpen() && KeepAlive())
        ReceiveLoop();
    queue.TickAnswerTimers();
}

void SessionBase::WorkOffUnanswered(const Telegram& telegram)
{
    const auto& t = telegram.bytes;
    {
        std::lock_guard lock(stateMutex_);
        ++failedCount_;
    }
    if (!IsAnsweredByEveryModule(telegram))
        return;
    if (IsGroupTelegram(telegram)) {
        ReportUnansweredRequest(telegram);
        return;
    }
    AllModuleData& model = LiveModel();
    const int segment = t[3];
    const int module = t[4];
    const bool coupler = segment != 0 && GetSegmentCouplerId(model, segment) == module;
    switch (silentSegments_.Unanswered(t[3], t[4], coupler)) {
    case SilentSegments::Verdict::Report:
        ReportUnansweredRequest(telegram);
        break;
    case SilentSegments::Verdict::NowSilent:
        GiveUpSilentSegment(t[3]);
        return;
    case SilentSegments::Verdict::AlreadySilent:
        break;
    }
    if (!model.ModuleExists(segment, module))
        return;
    if (t[5] == Command::kParameter && t[6] >= 0xFE)
        MarkSerialRequestUnanswered(model, segment, module);
    // The module's programming is broken off: writes it did not confirm stay to be written.
    RestoreUnconfirmedWrites(segment, module);
    HandleRequestTimeout(model, segment, module, t[5], t[6], telegram);
    ContinueTransfers(model, segment, module, {}, 0);
}

void SessionBase::GiveUpSilentSegment(std::uint8_t segmentByte)
{
    AllModuleData& model = LiveModel();
    RequestQueue& queue = GlobalRequestQueue();
    for (const int module : ModuleIdsWith(segmentByte, 0, 0)) {
        const SendRequestItem target{SendRequestKind::InvalidRequestId, segmentByte, static_cast<std::uint8_t>(module), 0, 0};
        SendRequestMailbox.ReplaceMatching(IsSameTargetItem, target, SendRequestItem{kWithdrawnRequest, 0, 0, 0, 0});
        queue.RemoveModuleRequests(segmentByte, module, -1);
        // Programming broken off: what the module did not confirm stays to be written.
        RestoreUnconfirmedWrites(segmentByte, module);
    }
    // The pollers of reads and programmings there would start them again and keep the modules
    // marked busy, and a poller that outlives the silence would judge the next read by this one.
    DropPausedRequestsOf(segmentByte);
    MarkSegmentSilent(model, segmentByte);
    ContinueTransfers(model, -1, -1, {}, 0);
    const int segment = segmentByte == 0 ? OwnSegmentId() : segmentByte;
    std::string where = FormatSegmentPrefix(segment, true, 2, false);
    while (!where.empty() && where.back() == ' ')
        where.pop_back();
    PostErrorMessageWithText(kError, kSessionCategory, kSilentSegmentCode, where, 0);
}

// A request that needs programming mode is preceded by the login telegram, unless the module
// is still logged in; then the action that waited for the login goes on at once.
void SessionBase::SendLoginFirst(int loginAction)
{
    const int segment = sendTelegram.bytes[3];
    const int module = sendTelegram.bytes[4];
    AllModuleData& model = LiveModel();
    if (loginAction == -1) {
        ClearModuleLogin(model, segment, module);
        return;
    }
    if (loginAction != 1)
        return;
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    std::optional<SendRequestItem> waiting;
    ModulePassword password{};
    bool send = false;
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        if (!record)
            return;
        if (record->IsLoginCurrent()) {
            waiting = record->TakePendingAction();
        } else {
            record->flags |= ModuleFlag::kLoginAsked;
            password = (record->flags & ModuleFlag::kUseCommonPassword) ? model.PasswordForAllUnlocked()
                                                                          : record->password;
            send = true;
        }
    }
    if (waiting)
        SendRequestMailbox.TryPush(*waiting);
    if (!send)
        return;
    const ModuleSerial serial = identity ? identity->serial : ModuleSerial{};
    Telegram login;
    if (password[0] == 0xFF)
        FillProgModeTelegram(login, segment, module, OwnBusId(), serial);
    else
        FillProgModePasswordTelegram(login, segment, module, OwnBusId(), serial, password, 0);
    SendTelegram(login, GetTelegramLength(login));
}

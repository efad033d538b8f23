// sendrequesthandlers.cpp — completion pollers, delete, reboot, id moves, the dimming-step survey and the coupler procedures.
#include "buscommunication/sendrequesthandlers.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "buscommunication/buscommunicationtexts.h"
#include "buscommunication/busconnection.h"
#include "buscommunication/commandgenerator.h"
#include "buscommunication/ownstampwrites.h"
#include "buscommunication/programmingbuilders.h"
#include "buscommunication/readbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sendrequestthread.h"
#include "common/byteorder.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/langformat.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/iport/flashtransferjob.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "database/projectproperties.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "protocol/crc.h"
#include "protocol/sendrequestkind.h"

namespace {

// Module flags the handlers look at.
constexpr std::uint32_t kReadMarksToDrop = ModuleFlag::kAnnounceRead | ModuleFlag::kReadComplete |
                                           ModuleFlag::kItemsLeft | ModuleFlag::kFullReadRequested |
                                           ModuleFlag::kReadPassRunning | ModuleFlag::kReadRunning;
// Any of these bits means that a login was already tried, is under way or has succeeded, so the
// dimming-step survey starts no further one.
constexpr std::uint32_t kLoginRunning = ModuleFlag::kPasswordQueried | ModuleFlag::kLoginAsked | ModuleFlag::kLoggedIn;
// A module with either flag no longer counts as a survivor when HandleCheckKillCount looks for
// what is left of the segment.
constexpr std::uint32_t kDeleted = ModuleFlag::kPasswordQueried | ModuleFlag::kFirmwareChecked;

constexpr int kNoAnswerCode = 215;
constexpr int kDoubleIdCode = 217;

// Polls (each after the poller pause) without progress after which a programming or a stamp
// check gives up: about a minute, and about ten seconds.
constexpr int kSendCompleteIdleLimit = 240;
constexpr int kSyncIdleLimit = 40;
// Waits of a whole-segment delete before it gives up (500 ms each; a survivors pass counts 10).
constexpr int kKillCountLimit = 7200;
// A survivors pass sleeps 5 seconds, as long as ten waits of 500 ms. The limit of 7200 therefore
// stays close to one hour (7200 x 0.5 s = 3600 s) on either path.
constexpr int kKillCountSurvivorPass = 10;
// 200 steps of 50 ms bound each wait to about ten seconds per module.
constexpr int kCouplerLoginSteps = 200;   // 50 ms each

constexpr std::uint8_t kGroupTelegram = kLengthBits8 | kHeaderGroupTarget | kHeaderAnswerWanted;

std::mutex sleepMutex;
std::function<void(int)> sleepHook;

// The hook is copied under the mutex and called without it, so a hook that takes long or sets
// another hook blocks nobody.
void Sleep(int ms)
{
    std::function<void(int)> hook;
    {
        std::lock_guard lock(sleepMutex);
        hook = sleepHook;
    }
    if (hook)
        hook(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Each parameter has one byte only. Counters that can pass 255 go through CountedItem.
SendRequestItem Request(SendRequestKind kind, int segment, int module, int p1 = 0, int p2 = 0)
{
    return {kind, Byte(segment), Byte(module), Byte(p1), Byte(p2)};
}

// Splits a counter into low and high byte: 300 becomes 44 and 1. The largest limit in use, 7200,
// fits well into the 16 bits.
SendRequestItem CountedItem(SendRequestKind kind, int segment, int module, int counter)
{
    return Request(kind, segment, module, counter & 0xFF, counter >> 8 & 0xFF);
}

// The request queue knows the program's own segment as 0. The register values use the same form in
// their key, so a value posted under the segment's id is also found under 0.
int QueueSegment(int segment)
{
    return segment == LiveModel().OwnSegment() ? 0 : segment;
}

// HandleDeleteModule treats these two types differently: they are not kept as a component without
// an id.
bool IsBusInterfaceType(int type)
{
    return type == 16 || type == 34;
}

std::string Where(int segment, int module)
{
    return fmt::format("S{} M{}", segment, module);
}

std::string Cut(std::string text, std::size_t size)
{
    if (text.size() > size)
        text.resize(size);
    return text;
}

// The receiver finds segment and module in the first two argument bytes. No text is attached, so
// there is no ownership to hand over.
void PostAwake(std::int32_t code, int segment, int module)
{
    AwakeEvent event;
    event.code = code;
    event.argument = {Byte(segment), Byte(module), 0, 0};
    AwakeMailbox.TryPush(event);
}

// The three -1 leave the command and data bytes open, so a waiting request of any kind for this
// module counts.
bool QueueHasModuleRequests(int segment, int module)
{
    return GlobalRequestQueue().IsPending(QueueSegment(segment), module, false, -1, -1, -1);
}

// A module being programmed with values marked to write that its programming did not take:
// they were switched after it had queued the values before them.
bool HasValuesSwitchedWhileWriting(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    return m && (m->flags & ModuleFlag::kWriting) && m->AnyItemHas(ItemStatus::kToWrite);
}

// Kinds that post themselves again, or that stand for nothing, do not count as work. Otherwise a
// whole-segment delete would wait for pollers that are queued again and again.
bool IsPollingKind(SendRequestKind kind)
{
    switch (kind) {
    case SendRequestKind::InvalidRequestId:
    case SendRequestKind::ReadComplete:
    case SendRequestKind::SyncAndSend:
    case SendRequestKind::SendComplete:
    case SendRequestKind::RequestAllProperties:
    case SendRequestKind::InvestigateDoubleId:
    case SendRequestKind::CheckNewModules:
    case SendRequestKind::CheckKillCount:
        return true;
    default:
        return static_cast<std::int32_t>(kind) < 0;
    }
}

// A question from this thread: asked on the user-interface thread while this one waits. Should
// the program end meanwhile (its stop request is queued), the answer is no.
int AskFromThisThread(const std::string& text)
{
    // Shared with the question's callback, because this function may return on a stop request
    // before the question is answered. The promise must still exist when the callback sets it.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    Ui().RunOnUserInterfaceThread([answer, text] {
        answer->set_value(Ui().ShowQuestion(LangText(Text::kError), text, {LangText(Text::kYes), LangText(Text::kNo)}, 1));
    });
    const SendRequestItem stop = Request(SendRequestKind::StopSendRequestThread, 0, 0);
    // Looks for the stop request every 100 ms. The -1 returned then differs from both answers, and
    // the caller treats it like a no because it acts only on 0.
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (SendRequestMailbox.ContainsIf(IsSameKind, stop))
            return -1;
    return result.get();
}

std::vector<int> MarkedSegmentIds(AllModuleData& model, std::uint32_t mask)
{
    std::array<std::uint8_t, kLastSegmentId + 1> ids{};
    // The count is limited to the array's size, so the range built from it cannot run past the
    // end.
    const int count = std::min<int>(GetSegmentIdsLocked(model, mask, ids), static_cast<int>(ids.size()));
    return {ids.begin(), ids.begin() + count};
}

std::vector<int> ModuleIds(AllModuleData& model, int segment, std::uint32_t include, std::uint32_t exclude)
{
    std::array<std::uint8_t, kModuleSlotCount + 1> ids{};
    const int count =
        std::min<int>(GetModuleIdsLocked(model, segment, include, exclude, ids), static_cast<int>(ids.size()));
    return {ids.begin(), ids.begin() + count};
}

// Values for HandleSetGZ4C, taken on the user-interface thread when the request was posted.
std::mutex registerValuesMutex;
// Keyed by queue segment, module and register. Posting the same register again before it was
// handled replaces the waiting value.
std::map<std::tuple<int, int, int>, std::int32_t> registerValues;

// Takes the value out, so each posted value is used at most once. A second request for the same
// register finds nothing and gets an empty result.
std::optional<std::int32_t> TakeRegisterValue(int segment, int module, int reg)
{
    std::lock_guard lock(registerValuesMutex);
    auto it = registerValues.find({QueueSegment(segment), module, reg});
    if (it == registerValues.end())
        return std::nullopt;
    const std::int32_t value = it->second;
    registerValues.erase(it);
    return value;
}

// The project properties belong to the user-interface thread: the choice is handed over.
constexpr std::int32_t kStepMode200 = 0;
constexpr std::int32_t kStepMode50 = 1;

void SetProjectStepMode(std::int32_t mode)
{
    // The mode is captured by value because the callback may run after this function has returned.
    Ui().RunOnUserInterfaceThread([mode] { projectProperties.stepMode = mode; });
}

}  // namespace

// Takes over the string that the event's pointer owns and clears the pointer, so a second call
// returns empty and the text is freed once. Call it only for events whose pointer holds a
// std::string.
std::unique_ptr<std::string> TakeAwakeText(AwakeEvent& event)
{
    std::unique_ptr<std::string> text(static_cast<std::string*>(event.pointer));
    event.pointer = nullptr;
    return text;
}

// An empty function brings back the real sleep.
void SetHandlerSleep(std::function<void(int ms)> sleep)
{
    std::lock_guard lock(sleepMutex);
    sleepHook = std::move(sleep);
}

// Polls a module's read. Each run either ends the chain (module gone, read complete or given up)
// or posts itself again with an idle counter. The counter goes back to 0 while requests or
// unprocessed answers remain, so only real silence lets it grow.
void HandleReadComplete(int segment, int module, int counter)
{
    AllModuleData& model = LiveModel();
    if (!model.ModuleExists(segment, module))
        return;
    const int state = CheckModuleReadComplete(model, segment, module);
    if (state == 2) {
        constexpr std::uint32_t kLoggedIn = ModuleFlag::kPresent | ModuleFlag::kLoggedIn;
        // Both flags have to be set, hence the comparison with the whole mask. A module that is
        // not logged in has no programming mode to leave.
        if (GetModuleFlags(model, segment, module, kLoggedIn) == kLoggedIn)
            SendLeaveProgMode(segment, module, false);
        PostAwake(AwakeCode::kModuleRead, segment, module);
        return;
    }
    // With more than ten requests in the mailbox fewer idle polls are allowed: 30 instead of 50.
    const int limit = SendRequestMailbox.Count() > 10 ? 30 : 50;
    // A busy machine may work the answers off well after the queue matched them: each one
    // worked off asks again at once, so without them the count would run out while they wait.
    if (QueueHasModuleRequests(segment, module) || AnswersWaitFrom(segment, module)) {
        counter = 0;
    } else if (counter <= limit) {
        // With a limit of 50 the counter climbs to 51, and the next idle poll takes the branch
        // below.
        ++counter;
    } else {
        // State 0 already counts as outstanding. Otherwise a single stale or awaited item is
        // enough to give the read up.
        bool outstanding = state == 0;
        for (int i = 0; i < kItemCount && !outstanding; ++i)
            outstanding = GetItemStatus(model, segment, module, i, ItemStatus::kStale | ItemStatus::kAwaited) != 0;
        if (outstanding) {
            {
                auto lock = model.Lock();
                if (ModuleData* m = model.GetModuleUnlocked(segment, module)) {
                    // Dropping the read marks and setting kRequestFailed ends the read in the
                    // model. Nothing is posted after this, so the polling stops too.
                    m->flags &= ~kReadMarksToDrop;
                    m->flags |= ModuleFlag::kRequestFailed;
                }
            }
            MarkModuleChanged(model, segment, module);
            FILE_LOG->info("Read of {:d} {:d} given up", segment, module);
            return;
        }
        // Segment 0 stands for the program's own segment, and its real id is needed for the range
        // check and the lookup.
        const int id = segment == 0 ? model.OwnSegment() : segment;
        bool freeSlot = false;
        if (id >= kFirstSegmentId && id <= kLastSegmentId) {
            auto lock = model.Lock();
            if (SegmentData* seg = model.GetSegmentUnlocked(id))
                freeSlot = seg->AllocTransferSlot(0) != nullptr;
        }
        // Nothing is outstanding but the read is not complete, so the IPort read is started if a
        // transfer slot is free. Without one the counter starts over and the next idle limit tries
        // again.
        if (freeSlot)
            StartIPortRead(model, segment, module);
        counter = 0;
    }
    const SendRequestItem next = CountedItem(SendRequestKind::ReadComplete, segment, module, counter);
    // Compares kind and target but not the counter, so a module has at most one read poller
    // waiting.
    if (SendRequestMailbox.ContainsIf(IsSameKindAndTarget, next))
        return;
    PostRequestAfterPause(next);
}

// Polls a programming until every write is confirmed, then leaves programming mode and, if asked
// for, starts a read back. While writes are open it waits, sends values switched meanwhile, or
// gives up after the idle limit.
void HandleSendComplete(int segment, int module, int counter)
{
    AllModuleData& model = LiveModel();
    bool complete = false;
    std::uint32_t flags = 0;
    int type = 0;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return;
        // Completion, flags and type are taken under one lock, so the decisions below rest on one
        // state of the module.
        complete = m->IsWriteComplete();
        flags = m->flags;
        type = m->GetIdentity()->hardwareType;
        if (complete && (flags & ModuleFlag::kStateChanged)) {
            SetSegmentFlagsUnlocked(model, segment, SegmentFlag::kChanged);
            model.FlagsUnlocked() |= ModelFlag::kChanged;
        }
    }
    if (!complete) {
        // Any request still queued for the module counts as progress and resets the counter.
        counter = QueueHasModuleRequests(segment, module) ? 0 : counter + 1;
        if (counter > kSendCompleteIdleLimit) {
            // The module took no further step for a long time: what was not confirmed stays
            // marked, and the user is told that its programming did not complete.
            RestoreUnconfirmedWrites(segment, module);
            PostErrorMessageWithText(kError, kSessionCategory, kNoAnswerCode, Where(segment, module), 0);
            return;
        }
        // Once the module has taken every queued write, values switched meanwhile go out in the
        // same programming rather than waiting for the idle limit. Each round writes only what
        // was switched since the one before, and a module that stops answering ends its
        // programming through the request's time-out.
        if (counter > 0 && HasValuesSwitchedWhileWriting(model, segment, module)) {
            SendData(segment, module, 0, false);
            return;
        }
        PostRequestAfterPause(CountedItem(SendRequestKind::SendComplete, segment, module, counter));
        return;
    }
    // All writes are confirmed here, so the list that a give-up would restore is no longer needed.
    ForgetUnconfirmedWrites(segment, module);
    SendLeaveProgMode(segment, module, false);
    if (!(flags & ModuleFlag::kReadBackAfterProgramming))
        return;
    // Couplers and interfaces are not read back; for them only the flag is cleared below.
    if (!IsCouplerOrInterfaceType(type)) {
        MarkModuleChanged(model, segment, module);
        // Gives the module a second after leaving programming mode. No lock is held meanwhile, so
        // the record is looked up again afterwards.
        Sleep(1000);
        ResetModuleOnlineState(model, segment, module);
        {
            auto lock = model.Lock();
            ModuleData* m = model.GetModuleUnlocked(segment, module);
            if (m && m->PrepareFullRead()) {
                ClearSegmentFlagsUnlocked(model, segment, SegmentFlag::kReadComplete);
                SetSegmentFlagsUnlocked(model, segment, SegmentFlag::kReadPending | SegmentFlag::kChanged);
            }
            model.FlagsUnlocked() |= ModelFlag::kChanged;
        }
        {
            auto lock = model.Lock();
            // Set whether or not PrepareFullRead agreed above, so the segment and the module are
            // marked for reading in either case.
            SetSegmentFlagsUnlocked(model, segment, SegmentFlag::kReadPending);
            if (ModuleData* m = model.GetModuleUnlocked(segment, module))
                m->flags |= ModuleFlag::kMarkedForRead;
        }
        SendSegmentLastUpdate(segment);
    }
    // Cleared at the end so that one programming leads to one read back.
    ClearModuleFlags(model, segment, module, ModuleFlag::kReadBackAfterProgramming);
    MarkModuleChanged(model, segment, module);
}

// Deletes a module on the bus if connected, and in the project in any case. What is needed later
// is copied first: the identity answer has to be saved before the record goes, because the
// component entry is made from it.
void HandleDeleteModule(int segment, int module, bool withBusyText)
{
    AllModuleData& model = LiveModel();
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    if (!identity)
        return;
    const bool staysComponent = !IsBusInterfaceType(identity->hardwareType);
    std::array<std::uint8_t, 14> answer{};
    if (staysComponent)
        GetItemData(model, segment, module, Item::kIdentity, answer);
    const bool connected = IsBusConnected();
    // Without a connection only the project changes and no telegram is sent.
    if (connected) {
        if (withBusyText)
            Ui().ShowBusyText(Cut(FormatLangText(Text::kDeletingModule, FormatSegmentPrefix(segment, false, 2, false), module), 39),
                              10);
        SendDeleteModuleTelegrams(segment, module, !staysComponent, withBusyText);
        if (withBusyText)
            Ui().ShowBusyText({}, 0);
    }
    // Views are closed and the removal is announced while the record still exists; only then is it
    // deleted.
    Ui().CloseModuleViews(segment, module, true, kAllViewKinds);
    Ui().CloseDetachedViews(segment, module);
    NotifyModuleRemoved(segment, module);
    model.DeleteModule(segment, module);
    // A module deleted on the bus has lost its id and is listed under the placeholder. One removed
    // only from the project keeps its old id in the list.
    if (staysComponent)
        AddUnprogComponent(model, segment, connected ? kPlaceholderId : module, 0xFF, answer);
    else if (connected)
        UseOwnIdAsInterface();
    Ui().RebuildProjectTree();
}

void HandleRebootModule(int segment, int module)
{
    AllModuleData& model = LiveModel();
    // Checked first, so that an unknown module causes neither a busy text nor a telegram.
    if (!model.ModuleExists(segment, module))
        return;
    Ui().ShowBusyText(Cut(FormatLangText(Text::kRestartingModule, FormatSegmentPrefix(segment, false, 2, false), module), 49), 10);
    {
        // The devices found before the restart are dropped under the lock, which is released
        // before the telegram is queued.
        auto lock = model.Lock();
        RemoveIPortDevicesUnlocked(model, segment, module, false, -1);
    }
    SendRebootModule(segment, module);
    SetModuleFlags(model, segment, module, ModuleFlag::kNewData);
    Ui().RefreshModuleViews(segment, module);
    Ui().ShowBusyText({}, 0);
    Ui().RebuildProjectTree();
}

// Moves one of two modules that share an id to a free one and has both ids read again. With
// fromComponent, id is the index of an entry in the segment's component list; otherwise it is the
// wanted new id.
void HandleMoveDoubleId(int segment, int module, int id, bool fromComponent)
{
    AllModuleData& model = LiveModel();
    int newId = fromComponent ? kLastModuleId : id;
    if (GetModuleFlags(model, segment, newId, ModuleFlag::kPresent)) {
        int free = 0;
        {
            auto lock = model.Lock();
            // Searches from the highest id down: with 254 and 253 taken the result is 252. Since
            // ids start at 5, a 0 safely means that none was found.
            for (int candidate = kLastModuleId; candidate >= kFirstModuleId && free == 0; --candidate)
                if (!model.GetModuleUnlocked(segment, candidate))
                    free = candidate;
        }
        if (free == 0) {
            // Every id is taken: nothing is moved, the user is told instead.
            PostErrorMessageWithText(kError, kSessionCategory, kDoubleIdCode,
                                     FormatSegmentPrefix(segment, false, 0, false) + fmt::format("M{}", module), 0);
            return;
        }
        newId = free;
    }
    PostErrorMessageWithText(
        kWarning, kSessionCategory, kDoubleIdCode,
        Cut(FormatLangText(Text::kModuleDoubleIdModuleGotId, FormatSegmentPrefix(segment, false, 0, false), module, newId), 79), 0);

    // The next step may overwrite id with the component's module id, but the original index is
    // still needed to mark the entry and to build the request.
    const int posted = id;
    std::optional<UnprogComponent> component;
    if (fromComponent) {
        UnprogComponent c;
        // The entry is copied under the lock, so the steps below do not depend on the list staying
        // unchanged.
        auto lock = model.Lock();
        if (GetUnprogComponentUnlocked(model, segment, id, c)) {
            component = c;
            id = c.ModuleId();
        }
    }
    if (GetModuleFlags(model, segment, id, ModuleFlag::kPresent)) {
        if (component) {
            // Byte 21 keeps how far the component's login got.
            const std::uint8_t state = component->bytes[21];
            ModuleSerial serial{};
            std::copy_n(component->Serial().begin(), serial.size(), serial.begin());
            // An answered login goes straight on to the id change. A login that was asked but not
            // answered ends the call, so a second one is not sent while the first is open.
            if (!(state & UnprogComponent::kLoginAnswered)) {
                if (state & UnprogComponent::kLoginAsked)
                    return;
                Telegram t;
                if (state & UnprogComponent::kWantsPassword) {
                    ModulePassword password{};
                    // The password sits directly in front of the state byte 21, starting at byte
                    // 16.
                    std::copy_n(component->bytes.begin() + 16, password.size(), password.begin());
                    FillProgModePasswordTelegram(t, segment, module, OwnBusId(), serial, password, 0);
                } else {
                    FillProgModeTelegram(t, segment, module, OwnBusId(), serial);
                }
                GlobalRequestQueue().Append(t, MatchMode::kAck, 0, 0, 0);
                // A password login ends here and the id change is not queued in this call. A plain
                // login is marked as asked and continues with the change.
                if (state & UnprogComponent::kWantsPassword)
                    return;
                auto lock = model.Lock();
                if (SegmentData* seg = model.GetSegmentUnlocked(segment))
                    if (posted >= 0 && posted < static_cast<int>(seg->components.size()))
                        seg->components[static_cast<std::size_t>(posted)].bytes[21] |= UnprogComponent::kLoginAsked;
            }
        } else {
            SendEnterProgMode(segment, module, 0, false);
        }
        // Adding 1000 tells a component index from a module id, which stays below 256: index 3 is
        // passed as 1003.
        SendChangeId(segment, module, (fromComponent ? 1000 : 0) + posted, newId, 1);
    }
    if (component)
        RemoveUnprogComponent(model, segment, component->Answer());
    Ui().RebuildProjectTree();
    // What is known under the old id may stem from either of the two modules. Login, identity and
    // stamp are therefore forgotten and asked for again.
    ClearModuleLogin(model, segment, module);
    ClearModuleFlags(model, segment, module, ModuleFlag::kOtherComponentAnswered);
    ClearItemStatusBits(model, segment, module, Item::kIdentity, ItemStatus::kKnown);
    ClearItemStatusBits(model, segment, module, Item::kStampLast, ItemStatus::kKnown);
    // Repeatable 1 means that a timeout does not count as completion, unlike in the segment-wide
    // search.
    SendIdentityRequest(segment, newId, 1);
    SendIdentityRequest(segment, module, 1);
    {
        auto lock = model.Lock();
        // The record for the new id has to exist before it is marked for reading below.
        model.CreateModuleUnlocked(segment, newId);
    }
    MarkForRead(model, segment, module, false);
    MarkForRead(model, segment, newId, false);
    SendSegmentLastUpdate(segment);
}

// Finds out whether the modules use 200 or 50 dimming steps. Each pass counts the known
// configuration words and starts a login where one is missing; it repeats until no word is missing
// or the session ends.
void HandleRequestAllProperties()
{
    AllModuleData& model = LiveModel();
    const std::vector<int> segments = MarkedSegmentIds(model, SegmentFlag::kAnswered);
    if (segments.empty())
        return;
    int with200 = 0;
    int with50 = 0;
    int total = 0;
    bool allKnown = true;
    for (const int segment : segments) {
        for (const int module : ModuleIds(model, segment, ModuleFlag::kPresent, 0)) {
            // Counts every present module, including couplers and those left out below. The total
            // only decides whether there is enough on the bus for a survey.
            ++total;
            const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
            // A module that asked for its password is left out: it gives no configuration word.
            if (!identity || IsCouplerOrInterfaceType(identity->hardwareType) ||
                GetModuleFlags(model, segment, module, ModuleFlag::kPasswordQueried))
                continue;
            const std::uint16_t status = GetItemStatus(model, segment, module, Item::kConfigWord, 0xFFFF);
            // An item reported as not present counts as 200 steps. For a known word, bit 0x4000
            // decides.
            if (status & ItemStatus::kNotPresent) {
                ++with200;
            } else if (status & ItemStatus::kKnown) {
                std::uint32_t word = 0;
                GetConfigWord(model, segment, module, word);
                ++((word & 0x4000) ? with200 : with50);
            } else {
                allKnown = false;
                // Asked only when neither a request nor a login is under way, so repeated passes
                // do not pile up logins for the same module.
                if (!(status & (ItemStatus::kToRequest | ItemStatus::kAwaited)) &&
                    !GetModuleFlags(model, segment, module, kLoginRunning))
                    SendEnterProgMode(segment, module, 11, false);
            }
        }
    }
    if (total < 2) {
        model.ClearFlags(ModelFlag::kStepQuery);
        return;
    }
    if (allKnown) {
        // Mixed steps set the global flag, and uniform steps choose the project's mode. When no
        // module counted for either, the mode stays as it was and the survey still ends.
        if (with200 > 0 && with50 > 0)
            model.SetFlags(ModelFlag::kGlobalStep);
        else if (with200 > 0 || with50 > 0)
            SetProjectStepMode(with200 > 0 ? kStepMode200 : kStepMode50);
        model.SetFlags(ModelFlag::kStepKnown);
        return;
    }
    const std::shared_ptr<SessionBase> session = CurrentSession();
    // Without a live session the missing words cannot arrive, so the survey is not posted again.
    if (!session || session->GetState() == SessionState::kClearQueues)
        return;
    PostRequestAfterPause(Request(SendRequestKind::RequestAllProperties, 0, 0));
}

// Sets bit 0x4000 in each known configuration word that lacks it and writes the word to the
// module. Modules that already have the bit get no telegram.
void HandleChangeAllProperties()
{
    AllModuleData& model = LiveModel();
    for (const int segment : MarkedSegmentIds(model, SegmentFlag::kAnswered)) {
        for (const int module : ModuleIds(model, segment, ModuleFlag::kPresent, 0)) {
            if (!GetItemStatus(model, segment, module, Item::kConfigWord, ItemStatus::kKnown))
                continue;
            std::uint32_t word = 0;
            if (!GetConfigWord(model, segment, module, word) || (word & 0x4000))
                continue;
            SetConfigWord(model, segment, module, word | 0x4000);
            std::array<std::uint8_t, 14> data{};
            // Read back after the change, so the telegram carries the whole item including the new
            // bit.
            GetItemData(model, segment, module, Item::kConfigWord, data);
            const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
            SendConfigWord(segment, module, identity ? identity->firmwareDate : 0, data);
            SendLeaveProgMode(segment, module, true);
        }
    }
    model.SetFlags(ModelFlag::kReadFinished);
}

// Follows a coupler to its new segment id: corrects the telegrams still queued, moves the
// program's own segment if it is affected, and creates the new segment. The old segment goes only
// if it is empty or the user agrees.
void HandleChangeSegID(int oldSegment, int module, int newSegment)
{
    RequestQueue& queue = GlobalRequestQueue();
    {
        // Held while the waiting telegrams are rewritten, so that none leaves the queue half
        // changed.
        auto lock = queue.Lock();
        SegmentRequestTable& table = queue.GetSegmentTable(newSegment);
        // When the lookup returns the same table as for segment 0, the telegrams are left as they
        // are.
        if (&table != &queue.GetSegmentTable(0)) {
            for (int i = 0; i < table.count; ++i) {
                Telegram& t = table.entries[static_cast<std::size_t>(i)].telegram;
                if (t.bytes[3] != table.secondId)
                    continue;
                // Byte 3 is the segment address. The checksum in byte 2 has to be computed again
                // afterwards, because it no longer fits the changed frame.
                t.bytes[3] = Byte(static_cast<int>(table.segmentId));
                const auto frame = std::span<const std::uint8_t>(t.bytes).first(static_cast<std::size_t>(GetTelegramLength(t)));
                t.bytes[2] = ComputeTelegramChecksum(frame);
            }
        }
    }
    if (newSegment == 0)
        return;
    AllModuleData& model = LiveModel();
    const int own = model.OwnSegment();
    const int old = oldSegment == 0 ? own : oldSegment;
    // With 0xFF the new segment is given by the module number: module 12 leads to segment 12.
    const int target = newSegment == 0xFF ? module : newSegment;
    if ((newSegment == 0xFF ? module : old) == own)
        model.SetOwnSegment(target);
    if (target == old)
        return;
    model.CreateSegment(target, module);
    SetSegmentFlags(model, target, SegmentFlag::kAnswered);
    const bool holdsModules = !ModuleIds(model, old, 0, 0).empty();
    // The old segment's records are the project's only copy of its modules: the user decides.
    const std::string question = FormatLangText(Text::kSegmentDeleteModulesOfSegmentFrom, old, target, old);
    // An empty segment goes without a question. Only answer 0 deletes a filled one; a no and the
    // -1 of a program that is ending both keep it.
    if (!holdsModules || AskFromThisThread(question) == 0)
        model.DeleteSegment(old);
    else
        FILE_LOG->info("Segment {:d} kept after the coupler moved to {:d}", old, target);
    Ui().RebuildProjectTree();
}

// The request item has room for bytes only, so the 32-bit value waits in the map. It is stored
// before the request is pushed, because the handler may run at once.
bool PostSetGZ4C(int segment, int module, int reg, std::int32_t value)
{
    {
        std::lock_guard lock(registerValuesMutex);
        registerValues[{QueueSegment(segment), module, reg}] = value;
    }
    if (SendRequestMailbox.PushOrCount(Request(SendRequestKind::SetGZ4C, segment, module, reg)))
        return true;
    // The request was not queued, so its value is taken out again and cannot be picked up by a
    // later one.
    TakeRegisterValue(segment, module, reg);
    return false;
}

void HandleSetGZ4C(const SendRequestItem& item)
{
    const int segment = item.segment;
    const int module = item.module;
    const int reg = item.param1;
    // Taken before the module is checked, so the value leaves the map even when nothing is
    // written.
    const std::optional<std::int32_t> value = TakeRegisterValue(segment, module, reg);
    if (!LiveModel().ModuleExists(segment, module) || !value || *value == -1)
        return;
    constexpr std::uint8_t kDeviceType = 140;
    TransferRecord block{0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, kDeviceType, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The CRC covers bytes 0 to 12 and is stored in byte 13, so it must be computed after the
    // device type is in place.
    block[13] = ComputeCrc8(std::span<const std::uint8_t>(block).first(13));
    RequestQueue& queue = GlobalRequestQueue();
    // All telegrams of this transfer share one key, so the queue can be waited on for the group as
    // a whole.
    const std::uint16_t key = queue.NextRequestKey();
    const auto send = [&](const TransferRecord& bytes, int mode, int matchValue, std::uint16_t flags, std::uint16_t k) {
        Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits20, {0x7C});
        // The command byte is followed by the 14 record bytes, starting at telegram byte 6. The
        // telegram is finalised only after they are in place.
        PutBytes(t, 6, bytes);
        FinaliseTelegram(t);
        queue.Append(t, mode, Byte(matchValue), flags, k);
    };
    send(block, MatchMode::kDataByte6Value, 4, RequestFlag::kNeedsProgMode | RequestFlag::kMatchByte13, key);

    auto job = std::make_unique<FlashTransferJob>();
    job->Init(kDeviceType);
    std::array<std::uint8_t, FlashTransferJob::kBufferSize> image{};
    image.fill(0xDE);
    // Four bytes per register, starting at 128: register 3 lies at 3 x 4 + 128 = 140.
    const auto address = static_cast<std::uint32_t>(reg * 4 + 128);
    const auto bits = static_cast<std::uint32_t>(*value);
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    const std::array<std::uint8_t, 4> bytes{Byte(bits), Byte(bits >> 8), Byte(bits >> 16), Byte(bits >> 24)};
    std::copy(bytes.begin(), bytes.end(), image.begin() + std::min<std::size_t>(address, image.size() - 4));
    job->AddPart(address, 4, bytes.data());
    TransferRecord next{};
    job->NextStep(next);
    send(next, MatchMode::kDataByte6Progress, 1, RequestFlag::kNeedsProgMode, key);

    const TransferRecord end{0x00, 0xFF, kDeviceType};
    // The last-of-key bit marks the end of the group. The wait below blocks this thread until the
    // queue is done with the key.
    send(end, MatchMode::kHoldAfterEcho, 5, RequestFlag::kNeedsProgMode, static_cast<std::uint16_t>(key | kLastOfKeyBit));
    queue.WaitForKey(key);
}

namespace {

// The program's own stamp is still on its way to the module: a store set it and its programming
// has not sent it yet, or the module has not answered its write. Until then the module reports
// the stamp before it, which is no change made elsewhere. A programming whose stamp the module
// has answered holds nothing back, even while later edits keep the module marked as writing.
bool OwnStampOnItsWay(AllModuleData& model, int segment, int module)
{
    {
        auto lock = model.Lock();
        const ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return false;
        // Both conditions are needed: the program set the stamp, and its write has not been queued
        // yet. The lock ends before the second question is asked of the stamp bookkeeping.
        if ((m->flags & ModuleFlag::kStampWritten) && (m->items[Item::kStampLast].status & ItemStatus::kToWrite))
            return true;
    }
    return OwnStampAwaitsAnswer(segment, module);
}

// The check waits for the module's answer to the stamp's write; a programming that takes no
// step for as long as the stamp's answer may take no longer holds it back.
void AwaitOwnStamp(const SendRequestItem& item)
{
    // Param2 carries the idle count. It starts over while the module has requests queued, and the
    // limit of 40 fits into its one byte.
    const int idle = QueueHasModuleRequests(item.segment, item.module) ? 0 : item.param2 + 1;
    PostRequestAfterPause(Request(SendRequestKind::SyncAndSend, item.segment, item.module, item.param1, idle));
}

// The passes of the check: ask for the stamp, then compare it; a comparison after a wait for
// the program's own stamp that ran out compares only once.
constexpr int kAskStamp = 0;
constexpr int kCompareStamp = 1;
constexpr int kCompareStampOnce = 2;

}  // namespace

// Checks before a programming that the module's stamp still matches the project's. The first pass
// asks for the stamp and a later one compares it: equal stamps start the login for programming,
// different ones leave the choice between reading and sending to the user interface. Param1 is the
// pass and param2 its idle count.
void HandleSyncAndSend(const SendRequestItem& item)
{
    const int segment = item.segment;
    const int module = item.module;
    AllModuleData& model = LiveModel();
    if (!GetModuleFlags(model, segment, module, ModuleFlag::kPresent))
        return;
    const bool waitedEnough = item.param2 > kSyncIdleLimit;
    if (item.param1 == kAskStamp && !waitedEnough && OwnStampOnItsWay(model, segment, module)) {
        AwaitOwnStamp(item);
        return;
    }
    if (item.param1 == kAskStamp) {
        {
            auto lock = model.Lock();
            if (ModuleData* m = model.GetModuleUnlocked(segment, module)) {
                // FF in the first byte means that no stamp has arrived yet. It is set before the
                // request goes out, so the comparison cannot use an older answer.
                m->ownStamp[0] = 0xFF;
                m->flags &= ~ModuleFlag::kLoggedIn;
            }
        }
        // Noted before the request is queued, so that an own stamp queued later can be recognised
        // when the answer is compared.
        NoteStampAsked(segment, module);
        SendModuleTextRequest(segment, module, TextCode::kChangeStamp);
        SendRequestMailbox.Push(
            Request(SendRequestKind::SyncAndSend, segment, module, waitedEnough ? kCompareStampOnce : kCompareStamp));
        return;
    }
    // Empty as long as no stamp has arrived, which is different from a stamp that does not match.
    std::optional<bool> equal;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return;
        if (m->ownStamp[0] != 0xFF) {
            const auto& project = m->items[Item::kStampLast].data;
            // The user's name and the time of the change: the whole stamp.
            equal = std::equal(m->ownStamp.begin() + 2, m->ownStamp.end(), project.begin() + 2);
        }
    }
    if (!equal) {
        // Still waiting for the module's stamp; a stamp that never comes ends the check.
        const bool asked = GlobalRequestQueue().IsPending(QueueSegment(segment), module, false, Command::kText,
                                                          TextCode::kModuleText, TextCode::kChangeStamp);
        // The count grows only when the stamp request is no longer queued, so a long queue does
        // not end the check.
        const int idle = asked ? 0 : item.param2 + 1;
        if (idle > kSyncIdleLimit) {
            PostErrorMessageWithText(kError, kSessionCategory, kNoAnswerCode, Where(segment, module), 0);
            return;
        }
        PostRequestAfterPause(Request(SendRequestKind::SyncAndSend, segment, module, item.param1, idle));
        return;
    }
    // Only the ordinary comparison may go back to asking. kCompareStampOnce skips this, so the
    // check cannot circle for ever around a stamp that is not confirmed.
    if (!*equal && item.param1 == kCompareStamp &&
        (OwnStampOnItsWay(model, segment, module) || OwnStampQueuedSinceAsked(segment, module))) {
        // The module was asked before the program's own stamp reached it: ask again once it has.
        AwaitOwnStamp(Request(SendRequestKind::SyncAndSend, segment, module, kAskStamp, 0));
        return;
    }
    if (*equal && item.param2 <= kSyncIdleLimit && QueueHasModuleRequests(segment, module)) {
        // The previous programming's end still waits to leave: sent after the new login was
        // asked, it would drop the action that login is to start, and nothing would be programmed.
        PostRequestAfterPause(Request(SendRequestKind::SyncAndSend, segment, module, item.param1, item.param2 + 1));
        return;
    }
    if (*equal) {
        // The new change stamp is set before the login is requested, so it is part of the project
        // data when the programming starts.
        SetChangeStamp(model, segment, module, false);
        SendRequestMailbox.Push(Request(SendRequestKind::EnterProgMode, segment, module, 2));
    } else {
        // The module was changed elsewhere or differs from the project, so nothing is programmed
        // from here.
        PostAwake(AwakeCode::kReadOrSend, segment, module);
    }
}

// Watches a whole-segment delete. It waits until all other work is done, lets the remaining
// modules report, and logs in to the survivors again until none is left or the limit is reached.
void HandleCheckKillCount(const SendRequestItem& item)
{
    const int segment = item.segment;
    int counter = item.param1 | item.param2 << 8;
    if (counter > kKillCountLimit) {
        FILE_LOG->warn("Delete Segment {:d} given up", segment);
        PostErrorMessageWithText(kError, kSessionCategory, kNoAnswerCode, fmt::format("S{}", segment), 0);
        return;
    }
    const SendRequestItem any{};
    const auto busy = [](const SendRequestItem& queued, const SendRequestItem&) { return !IsPollingKind(queued.kind); };
    // Both the telegram queue and the mailbox must be free of real work. Otherwise a module whose
    // delete is still waiting would count as a survivor.
    if (!GlobalRequestQueue().IsEmpty() || SendRequestMailbox.ContainsIf(busy, any)) {
        PostRequestAfterPause(CountedItem(SendRequestKind::CheckKillCount, segment, 0, counter + 1), 500);
        return;
    }
    Telegram t = CommandFrame(OwnSender(), segment, 3, kGroupTelegram, {0x78, 0xFF, 0x00});
    FinaliseTelegram(t);
    GlobalRequestQueue().Append(t, MatchMode::kNone, 0, 0, 0);
    // Leaves five seconds for the answers to the group request before the survivors are counted.
    Sleep(5000);

    AllModuleData& model = LiveModel();
    const std::vector<int> survivors = ModuleIds(model, segment, 0, kDeleted);
    if (survivors.empty()) {
        FILE_LOG->info("Delete Segment finished");
        AwakeEvent event;
        event.code = AwakeCode::kInformation;
        // Ownership of the string goes with the event, and TakeAwakeText is the counterpart that
        // frees it.
        event.pointer = new std::string(LangText(Text::kSegmentWasDeletedCompletely));
        AwakeMailbox.Push(event);
        Ui().RebuildProjectTree();
        return;
    }
    FILE_LOG->info("{:d} Survivors", survivors.size());
    for (const int module : survivors) {
        const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
        FILE_LOG->info("Request {:d} {:d} {:x}", segment, module, identity ? identity->hardwareType : 0);
        SendRequestMailbox.Push(Request(SendRequestKind::EnterProgMode, segment, module, 7));
    }
    // Posted after the logins, which are not a polling kind, so the next check waits until they
    // have been worked off.
    SendRequestMailbox.Push(CountedItem(SendRequestKind::CheckKillCount, segment, 0, counter + kKillCountSurvivorPass));
}

// Runs a fixed sequence for the segment couplers: an opening group telegram, logins to couplers
// with items to write, a bounded wait for their requests, logins to every coupler, and a closing
// group telegram. It blocks the calling thread throughout.
void HandleDebugRequest()
{
    AllModuleData& model = LiveModel();
    RequestQueue& queue = GlobalRequestQueue();
    const auto groupTwice = [&](std::uint8_t header, std::initializer_list<std::uint8_t> bytes) {
        // Both copies share a key, and the second carries the last-of-key bit. They are identical,
        // so kAllowDuplicate is needed to queue the second one as well.
        const std::uint16_t key = queue.NextRequestKey();
        Telegram t = CommandFrame(OwnSender(), 3, 3, header, bytes);
        FinaliseTelegram(t);
        queue.Append(t, MatchMode::kHoldAfterEcho, 5, RequestFlag::kAllowDuplicate, key);
        queue.Append(t, MatchMode::kHoldAfterEcho, 5, RequestFlag::kAllowDuplicate,
                     static_cast<std::uint16_t>(key | kLastOfKeyBit));
        queue.WaitForKey(key);
    };
    groupTwice(kLengthBits12 | kHeaderGroupTarget, {0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});

    const std::vector<int> segments = MarkedSegmentIds(model, 0);
    const auto couplers = [&](int segment) {
        std::vector<int> out;
        for (const int module : ModuleIds(model, segment, 0, 0)) {
            const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
            const int type = identity ? identity->hardwareType : 0;
            if (IsSegmentCouplerType(type))
                out.push_back(module);
        }
        return out;
    };
    for (const int segment : segments) {
        std::vector<int> found;
        for (const int module : couplers(segment))
            if (GetModuleFlags(model, segment, module, ModuleFlag::kHasItemsToWrite))
                found.push_back(module);
        if (found.empty())
            return;
        for (const int module : found)
            SendEnterProgMode(segment, module, 2, false);
    }
    // Waits for each module's queued requests in turn, so the second round of logins does not
    // overtake the first. Each module can hold this up for about ten seconds at most.
    for (const int segment : segments)
        for (const int module : ModuleIds(model, segment, 0, 0))
            for (int step = 0; step < kCouplerLoginSteps && QueueHasModuleRequests(segment, module); ++step)
                Sleep(50);
    for (const int segment : segments) {
        const std::vector<int> found = couplers(segment);
        if (found.empty())
            return;
        for (const int module : found) {
            SendEnterProgMode(segment, module, 0, false);
            // A coupler that never logs in holds the procedure up for a bounded time only.
            for (int step = 0; step < kCouplerLoginSteps && !GetModuleFlags(model, segment, module, ModuleFlag::kLoggedIn);
                 ++step)
                Sleep(50);
        }
    }
    // Sent after the logins have been waited for, so it reaches the couplers once their login has
    // succeeded or its time has run out.
    groupTwice(kLengthBits8 | kHeaderGroupTarget, {0x79, 0xAA, 0x55});
}

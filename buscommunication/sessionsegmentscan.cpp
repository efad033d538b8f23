// sessionsegmentscan.cpp — the segment scan: which segments answer, and what the project knows of their modules.
#include <algorithm>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "buscommunication/requestqueuecommon.h"
#include "buscommunication/scanids.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sessionbase.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/projecttreenotifier.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/access/moduleaccess.h"
#include "protocol/sendrequestkind.h"

namespace {

// The segment of a bus without segment couplers, coupled by a placeholder.
constexpr int kSingleSegment = kFirstSegmentId;
// What a segment coupler gets beyond the answer time before the count of answers is looked at.
constexpr int kSegmentWaitMs = 50;
// How many pauses the receive processing gets to store the last answers of a module.
constexpr int kSettleTicks = 3;

// A placeholder segment 5 left from planning offline goes before the bus is asked, so that the
// real segments take its place.
void DropEmptyPlaceholderSegment()
{
    AllModuleData& model = LiveModel();
    if (!GetSegmentFlags(model, kSingleSegment, SegmentFlag::kPlaceholderCoupler) ||
        GetModuleIdsLocked(model, kSingleSegment, 0, 0) != 0)
        return;
    model.DeleteSegment(kSingleSegment);
    model.SetFlags(ModelFlag::kChanged);
}

// The segment's modules that answered in this connection, and those of a reconnection that
// were seen before the link was lost and that the project still holds; ascending.
std::vector<int> ModulesToAsk(int segment, const std::vector<SeenModule>& seenBefore)
{
    std::vector<int> modules = ModuleIdsWith(segment, ModuleFlag::kPresent, 0);
    for (const SeenModule& seen : seenBefore)
        if (seen.segment == segment && LiveModel().ModuleExists(segment, seen.module))
            modules.push_back(seen.module);
    std::sort(modules.begin(), modules.end());
    modules.erase(std::unique(modules.begin(), modules.end()), modules.end());
    return modules;
}

void PostReadAll(int segment, int module)
{
    SendRequestMailbox.Push({SendRequestKind::RequestAllData,
                             static_cast<std::uint8_t>(TableSegmentByte(segment)), static_cast<std::uint8_t>(module),
                             0, 0});
}

}  // namespace

void SessionBase::SegmentBroadcast()
{
    using SessionState::kSegmentBroadcast;
    FILE_LOG->info("Starting {:s}", "SegmentBroadcast");
    AllModuleData& model = LiveModel();
    DropEmptyPlaceholderSegment();
    SendSegmentBroadcast();

    // A lossy remote link asks more often before it believes a silent segment.
    int repetitions = Settings().testSegPresentRetry.load() * (IsLocalConnection() ? 1 : 2);
    int lastCount = -1;
    const std::uint32_t waitMs = static_cast<std::uint32_t>(GetAnswerTimeout() + kSegmentWaitMs);
    scanTimer.StartAt(waitMs, ScanNow());
    bool complete = false;
    while (StillIn(kSegmentBroadcast)) {
        SendNext();
        if (!scanTimer.IsExpiredAt(ScanNow())) {
            ScanPause(scanTimer.RemainingMsAt(ScanNow()));
            continue;
        }
        const int count = GetSegmentIdsLocked(model, SegmentFlag::kAnswered);
        if (count != lastCount) {
            // Still growing: wait again without using up a repetition.
            lastCount = count;
        } else if (count > 0 && repetitions > 0) {
            SendSegmentBroadcast();
            --repetitions;
        } else {
            complete = true;
            break;
        }
        scanTimer.StartAt(waitMs, ScanNow());
    }

    // Each module of the segments that answered in this connection or was seen before a lost
    // link: its identity (when not known) and its change stamp.
    const auto askModules = [&](const std::vector<int>& segments) {
        for (int segment : segments)
            for (int module : ModulesToAsk(segment, toCheck_)) {
                if (!StillIn(kSegmentBroadcast))
                    return;
                if (!GetItemStatus(model, segment, module, Item::kIdentity, ItemStatus::kKnown))
                    SendIdentityRequestWithAnswer(segment, module);
                SendModuleTextRequest(segment, module, TextCode::kChangeStamp);
                WaitForModuleAnswers(segment, module);
            }
    };
    // A reconnection comes online only when the bus answered: a segment coupler, or on a bus
    // without couplers one of the modules seen before the loss, whose segment is the project's
    // placeholder segment and stays as it is.
    const auto reconnectionAnswered = [&] {
        if (!SegmentIdsWith(SegmentFlag::kAnswered).empty())
            return true;
        const int own = model.OwnSegment();
        if (!GetSegmentFlags(model, own, SegmentFlag::kPlaceholderCoupler))
            return false;
        askModules({own});
        if (ModuleIdsWith(own, ModuleFlag::kPresent, 0).empty())
            return false;
        SetSegmentFlags(model, own, SegmentFlag::kAnswered);
        return true;
    };
    // Nothing to keep: a retry of a first connection into an empty project, or a bus without
    // couplers on which no module was seen.
    const bool projectToKeep = !toCheck_.empty() ||
                               GetSegmentIdsLocked(model, 0) > GetSegmentIdsLocked(model, SegmentFlag::kPlaceholderCoupler);
    if (complete && reconnection_ && projectToKeep && !reconnectionAnswered()) {
        // The link is open but nothing behind it answers: the project stays as it was, and the
        // modules seen before the loss are still to check once the bus answers again.
        FILE_LOG->info("Reconnection: the bus does not answer");
        wasConnected_ = false;
        ChangeState(kSegmentBroadcast, SessionState::kConnectionLost);
        complete = false;
    }
    if (complete) {
        const std::vector<int> segments = SegmentIdsWith(SegmentFlag::kAnswered);
        if (segments.empty()) {
            // No coupler answered: one segment, as when the installation was planned offline.
            model.SetOwnSegment(kSingleSegment);
            model.CreateSegment(kSingleSegment, kPlaceholderId);
            SetSegmentFlags(model, kSingleSegment, SegmentFlag::kPlaceholderCoupler | SegmentFlag::kAnswered);
        } else {
            askModules(segments);
            // Every module seen before a lost link has been asked: those that answered are
            // present again, the others stay unseen.
            if (StillIn(kSegmentBroadcast))
                toCheck_.clear();
            if (!model.GetFlags(ModelFlag::kLoaded))
                ReadSegmentCouplers(segments);
        }
        if (StillIn(kSegmentBroadcast) && model.GetFlags(ModelFlag::kSearch))
            ChangeState(kSegmentBroadcast, SessionState::kModuleBroadcast);
        else
            ChangeState(kSegmentBroadcast, SessionState::kOnline);
    }
    TreeNotifier().ExpandSegmentsIfNoneExpanded();
    TreeNotifier().MarkForRebuild();
    FILE_LOG->info("Ending {:s}", "SegmentBroadcast");
}

// The module's identity (when asked) and change stamp; once both are in, its identity counts
// as received in this session. The answers are looked at once more after the requests are gone:
// the last answer usually completes the last request, and an identity left unmarked here is
// never asked for again.
void SessionBase::WaitForModuleAnswers(int segment, int module)
{
    AllModuleData& model = LiveModel();
    RequestQueue& queue = GlobalRequestQueue();
    const auto answered = [&] {
        return GetItemStatus(model, segment, module, Item::kIdentity, ItemStatus::kKnown) &&
               GetItemStatus(model, segment, module, Item::kStampLast, ItemStatus::kReceived);
    };
    for (int settling = 0;;) {
        const bool pending = queue.IsPending(segment, module, false, -1, -1, -1);
        // Read before the items: what was worked off then is in the model when they are looked at.
        const bool workedOff = ReceivedWorkedOff();
        if (answered()) {
            SetItemStatusBits(model, segment, module, Item::kIdentity, ItemStatus::kReceived);
            return;
        }
        if (!StillIn(SessionState::kSegmentBroadcast))
            return;
        // Once the requests are gone their last answers may still be on the way into the model.
        if (!pending && (workedOff || ++settling > kSettleTicks))
            return;
        SendNext();
        ScanPause(kAnswerTickMs);
    }
}

// A new project learns its segment couplers completely before anything else.
void SessionBase::ReadSegmentCouplers(const std::vector<int>& segments)
{
    AllModuleData& model = LiveModel();
    std::vector<std::pair<int, int>> couplers;
    for (int segment : segments)
        for (int module : ModuleIdsWith(segment, 0, 0)) {
            const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
            if (identity && IsSegmentCouplerType(identity->hardwareType))
                couplers.emplace_back(segment, module);
        }
    for (const auto& [segment, module] : couplers) {
        MarkForRead(model, segment, module, true);
        PostReadAll(segment, module);
    }
    // A coupler whose requests keep failing (each failure reported by the queue) is given up
    // after its re-reads, so the scan ends.
    for (const auto& [segment, module] : couplers) {
        int rereads = 0;
        while (StillIn(SessionState::kSegmentBroadcast)) {
            SendNext();
            if (CheckModuleReadComplete(model, segment, module) == 2)
                break;
            if (GetModuleFlags(model, segment, module, ModuleFlag::kRequestFailed)) {
                if (rereads++ == kRereadPasses)
                    break;
                MarkMissingItemsForRead(model, segment, module);
                MarkForRead(model, segment, module, true);
                PostReadAll(segment, module);
            }
            ScanPause(kAnswerTickMs);
        }
    }
    TreeNotifier().MarkForRebuild();
}

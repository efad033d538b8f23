// sessionmodulesearch.cpp — the module searches: the scan steps to whole segments, then every id still unknown.
#include <algorithm>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "buscommunication/requestqueuecommon.h"
#include "buscommunication/scanids.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sessionbase.h"
#include "common/logging.h"
#include "common/ownsender.h"
#include "common/projecttreenotifier.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"

namespace {

constexpr int kAllModulesGroup = 3;
constexpr int kUnaddressed = 255;
constexpr std::uint8_t kGroupHeader = kHeaderGroupTarget;

// The steps, one bit each: change stamps, identities, components without an id, text blocks 1..5.
constexpr int kStampStep = 1;
constexpr int kIdentityStep = 2;
constexpr int kWithoutIdStep = 4;
constexpr int kFirstTextStep = 8;
constexpr int kLastTextStep = 128;
constexpr int kAllStepsDone = 2 * kLastTextStep - 1;
// A loaded project knows its modules' texts: only the change stamps (twice) and new components.
constexpr int kLoadedProjectDone = kAllStepsDone & ~(kStampStep | kIdentityStep | kWithoutIdStep);
// What a step gets beyond the answer time before its telegrams are looked for in the queue.
constexpr int kStepWaitMs = 200;

// The text block a text step asks for, 1..5; 0 for the other steps.
int TextBlockOf(int step)
{
    int block = 1;
    for (int bit = kFirstTextStep; bit <= kLastTextStep; bit <<= 1, ++block)
        if (step == bit)
            return block;
    return 0;
}

// The coupler a step may ask directly; 0 for none or the placeholder.
int CouplerOf(int segment)
{
    const int coupler = GetSegmentCouplerId(LiveModel(), segment);
    return coupler == kPlaceholderId ? 0 : coupler;
}

bool AnyRequestFor(const std::vector<int>& segments)
{
    RequestQueue& queue = GlobalRequestQueue();
    for (int segment : segments)
        if (queue.IsPending(segment, -1, false, -1, -1, -1))
            return true;
    return false;
}

}  // namespace

void SessionBase::SendScanStep(int segment, int coupler, int step)
{
    AllModuleData& model = LiveModel();
    RequestQueue& queue = GlobalRequestQueue();
    if (step == kIdentityStep) {
        SendGroupIdentityRequest(segment, coupler);
        return;
    }
    if (step == kWithoutIdStep) {
        queue.Append(FinalisedFrame8(OwnSender(), segment, kUnaddressed, kHeaderAnswerWanted, Command::kParameter,
                                     ParameterCode::kIdentityWithoutId, 0x00),
                     MatchMode::kNone, 0, 0, 0);
        return;
    }
    const int block = step == kStampStep ? TextCode::kChangeStamp : TextBlockOf(step);
    if (block == 0)
        return;
    MarkItemRequested(model, segment, -1, Item::kNameFirst - 1 + block);
    queue.Append(FinalisedFrame8(OwnSender(), segment, kAllModulesGroup, kGroupHeader, Command::kText, TextCode::kModuleText,
                              static_cast<std::uint8_t>(block)),
                 MatchMode::kNone, 0, 0, 0);
}

bool SessionBase::IsScanStepPending(int segment, int step)
{
    RequestQueue& queue = GlobalRequestQueue();
    if (step == kIdentityStep)
        return queue.IsPending(segment, kAllModulesGroup, true, Command::kParameter, -1, -1);
    if (step == kWithoutIdStep)
        return queue.IsPending(segment, kUnaddressed, false, Command::kParameter, ParameterCode::kIdentityWithoutId, -1);
    const int block = step == kStampStep ? TextCode::kChangeStamp : TextBlockOf(step);
    // A step the search does not know has nothing to wait for.
    if (block == 0)
        return false;
    return queue.IsPending(segment, kAllModulesGroup, true, Command::kText, TextCode::kModuleText, block);
}

bool SessionBase::RunScanSteps(const std::vector<int>& segments, bool loadedProject, std::uint32_t state)
{
    int doneMask = loadedProject ? kLoadedProjectDone : kStampStep;
    const int firstStep = loadedProject ? kStampStep : kIdentityStep;
    AllModuleData& model = LiveModel();
    RequestQueue& queue = GlobalRequestQueue();
    const std::uint32_t waitMs = static_cast<std::uint32_t>(GetAnswerTimeout() + kStepWaitMs);
    for (int step = firstStep; doneMask != kAllStepsDone; step <<= 1) {
        const int sent = loadedProject && step < kWithoutIdStep ? kStampStep : step;
        for (int segment : segments) {
            SetSegmentFlags(model, segment, SegmentFlag::kSearchRunning);
            SendScanStep(TableSegmentByte(segment), CouplerOf(segment), sent);
            queue.StartSegmentTimer(segment, static_cast<int>(waitMs));
        }
        std::vector<int> busy = segments;
        while (!busy.empty()) {
            if (!StillIn(state))
                return false;
            for (std::size_t i = 0; i < busy.size();) {
                SendNext();
                const int segment = busy[i];
                if (!queue.IsSegmentTimerExpired(segment)) {
                    ++i;
                } else if (IsScanStepPending(TableSegmentByte(segment), sent)) {
                    // Its telegrams still wait to go out or to be answered.
                    queue.StartSegmentTimer(segment, static_cast<int>(waitMs));
                    ++i;
                } else {
                    busy.erase(busy.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            // The next look comes when the first step wait runs out, not a whole tick later.
            if (!busy.empty()) {
                std::int64_t dueInMs = kAnswerTickMs;
                for (int segment : busy)
                    dueInMs = std::min(dueInMs, queue.MsUntilSegmentTimer(segment));
                ScanPause(dueInMs);
            }
        }
        doneMask |= step;
    }
    return StillIn(state);
}

void SessionBase::ModuleBroadcast()
{
    using SessionState::kModuleBroadcast;
    FILE_LOG->info("Starting {:s}", "ModuleBroadcast");
    AllModuleData& model = LiveModel();
    const std::vector<int> segments = SegmentIdsWith(SegmentFlag::kAnswered);
    const bool loaded = model.GetFlags(ModelFlag::kLoaded) != 0;

    bool stepsDone = true;
    if (GlobalRequestQueue().IsPerSegmentMode()) {
        stepsDone = RunScanSteps(segments, loaded, kModuleBroadcast);
    } else {
        for (int segment : segments)
            if (!(stepsDone = RunScanSteps({segment}, loaded, kModuleBroadcast)))
                break;
    }
    if (stepsDone) {
        const bool exact = model.GetFlags(ModelFlag::kAllIds) != 0;
        for (int segment : segments) {
            ClearSegmentFlags(model, segment, SegmentFlag::kSearchRunning);
            if (!silentSegments_.IsSilent(TableSegmentByte(segment)))
                SendIdentityRequestsToSegment(segment, exact);
        }
        while (StillIn(kModuleBroadcast) && AnyRequestFor(segments)) {
            SendNext();
            ScanPause(kAnswerTickMs);
        }
    }
    if (StillIn(kModuleBroadcast)) {
        const bool readFound = model.GetFlags(ModelFlag::kStampOnly) != 0;
        // A segment given up during the search keeps its modules: they did not leave, their
        // segment fell silent.
        for (int segment : segments)
            if (!silentSegments_.IsSilent(TableSegmentByte(segment)))
                FinishSegmentSearch(segment, readFound ? 0 : 1);
        if (readFound)
            MarkForRead(model, -1, -1, true);
        ChangeState(kModuleBroadcast, readFound ? SessionState::kModuleRead : SessionState::kOnline);
    }
    FILE_LOG->info("Ending {:s}", "ModuleBroadcast");
}

void SessionBase::SearchSegmentModules()
{
    using SessionState::kSearchSegmentModules;
    FILE_LOG->info("Starting {:s}", "SearchSegmentModules");
    AllModuleData& model = LiveModel();
    const int segment = searchSegment.load();
    TreeNotifier().SetSearchSegment(segment);
    SetSegmentFlags(model, segment, SegmentFlag::kSearchRunning);
    const bool stepsDone = RunScanSteps({segment}, false, kSearchSegmentModules);
    if (stepsDone) {
        {
            auto lock = model.Lock();
            if (SegmentData* record = model.GetSegmentUnlocked(segment))
                for (auto& module : record->modules)
                    if (module && (module->flags & ModuleFlag::kFailed))
                        module->MarkMissingItems();
        }
        SendIdentityRequestsToSegment(segment, true);
        // Only modules whose presence is known are marked for the read: one whose identity
        // answer is still on its way would be left out, and the segment counted as read.
        // The segment counts as searched until these answers are in, so a module answering
        // one of them, or the poller of failed modules, leaves it to the segment's read.
        while (StillIn(kSearchSegmentModules) && AnyRequestFor({segment})) {
            SendNext();
            ScanPause(kAnswerTickMs);
        }
    }
    ClearSegmentFlags(model, segment, SegmentFlag::kSearchRunning);
    if (stepsDone) {
        if (StillIn(kSearchSegmentModules) && GetSegmentFlags(model, segment, SegmentFlag::kReadPending)) {
            MarkForRead(model, segment, -1, true);
            ChangeState(kSearchSegmentModules, SessionState::kModuleRead);
        } else {
            ChangeState(kSearchSegmentModules, SessionState::kOnline);
        }
    }
    TreeNotifier().SetSearchSegment(0);
    FILE_LOG->info("Ending {:s}", "SearchSegmentModules");
}

// doubleid.cpp — the double-id investigation, the check for modules without data, and the take-over check.
#include "buscommunication/doubleid.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <vector>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sendrequestthread.h"
#include "common/byteorder.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "protocol/commandframe.h"
#include "protocol/sendrequestkind.h"

namespace {

// Each record has five attempt slots. A slot goes from not sent to sent; if it is still sent when
// the next turn comes, AskStep makes it unanswered.
constexpr int kAttempts = 5;
constexpr std::int32_t kAttemptNotSent = 0;
constexpr std::int32_t kAttemptSent = 1;
constexpr std::int32_t kAttemptAnswered = 2;
constexpr std::int32_t kAttemptUnanswered = 3;

// A record moves from asking through evaluation to done. Any other value found in it is set back
// to kAsking by InvestigateDoubleId.
constexpr std::uint16_t kAsking = 0;
constexpr std::uint16_t kToEvaluate = 1;
constexpr std::uint16_t kDone = 2;

// The two classes are labels to compare, not answer counts: a component with two answers is
// already kReliable.
constexpr int kReliable = 3;
constexpr int kRare = 1;

constexpr std::int64_t kRequestSpacing = 10'000'000;   // 1 s in ticks of 100 ns
constexpr int kSerialByte = 7;                          // the record keeps the answer telegram from byte 0
// CheckDoubleId drops a module with 0, 1 or 2 known items and keeps one with 3.
constexpr int kMinimumKnownItems = 3;
constexpr std::int64_t kPassPauseMs = 100;

// Guards clockOverride, which SetDoubleIdClock may replace while another thread reads the time.
std::mutex clockMutex;
std::function<std::int64_t()> clockOverride;

std::int64_t Now()
{
    // The function is copied under the lock and called outside it, so a replaced clock never runs
    // while clockMutex is held.
    std::function<std::int64_t()> now;
    {
        std::lock_guard lock(clockMutex);
        now = clockOverride;
    }
    if (now)
        return now();
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The low word is stored first: words {2, 1} give 4294967298. The widening to 64 bits must come
// before the shift, as shifting a 32-bit value by 32 is undefined.
std::int64_t LastRequest(const IdCheckRecord& r)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(r.lastRequestTime[1]) << 32 | r.lastRequestTime[0]);
}

// Counterpart of LastRequest. It edits the record in place, so the caller must hold the model
// mutex.
void SetLastRequest(IdCheckRecord& r, std::int64_t ticks)
{
    r.lastRequestTime[0] = static_cast<std::uint32_t>(ticks);
    r.lastRequestTime[1] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) >> 32);
}

// A component that answered at least two of the five requests answers reliably. The fifth
// answer counts like any other, so a component that answered every request is reliable too.
int ClassOf(const IdCheckRecord& r)
{
    const auto answered = std::ranges::count(r.attemptStates, kAttemptAnswered);
    return answered >= 2 ? kReliable : kRare;
}

// Compares the six serial bytes, 7 to 12 of the stored answer telegrams.
bool SameSerial(const IdCheckRecord& a, const IdCheckRecord& b)
{
    return std::equal(a.answer.begin() + kSerialByte, a.answer.begin() + kSerialByte + 6, b.answer.begin() + kSerialByte);
}

// The 14 answer bytes of the component's serial-number answer (telegram bytes 6..19).
std::array<std::uint8_t, 14> AnswerBytes(const IdCheckRecord& r)
{
    std::array<std::uint8_t, 14> out{};
    std::copy(r.answer.begin() + 6, r.answer.end(), out.begin());
    // The last four answer bytes, telegram bytes 16 to 19, are kept apart in tail and are put back
    // at offset 10.
    PutU32Le(out, 10, r.tail);
    return out;
}

// What AskStep decides under the model mutex and InvestigateDoubleId carries out once the mutex is
// released.
struct Step {
    bool more = false;
    std::optional<int> request;   // module id to ask
    bool repeatable = false;
};

// State 0 of one record, under the model mutex.
void AskStep(IdCheckRecord& r, std::int64_t now, Step& step)
{
    // Set even when nothing is due or the last attempt has just ended: the record still needs a
    // later pass, at least for its evaluation.
    step.more = true;
    // More than one second must lie between two requests. The attempt check keeps the slot index
    // below five.
    if (now <= LastRequest(r) + kRequestSpacing || r.attempt >= kAttempts)
        return;
    int i = r.attempt;
    auto& states = r.attemptStates;
    if (states[static_cast<std::size_t>(i)] == kAttemptSent)
        states[static_cast<std::size_t>(i)] = kAttemptUnanswered;
    // A slot not yet used is taken as it is, otherwise the next one is. With attempt 0 still
    // marked sent, slot 0 becomes unanswered, attempt becomes 1 and slot 1 is sent.
    if (states[static_cast<std::size_t>(i)] != kAttemptNotSent)
        r.attempt = static_cast<std::uint8_t>(++i);
    // Reached one spacing after the fifth request, so that request has the same time to be
    // answered as the others.
    if (i == kAttempts) {
        r.state = kToEvaluate;
        return;
    }
    states[static_cast<std::size_t>(i)] = kAttemptSent;
    SetLastRequest(r, now);
    step.request = r.moduleId;
    // True for the first request, while slot 1 is still unused, and for later ones once some
    // attempt has been answered. An id that has stayed silent gets its second to fifth request
    // with 0 instead of 1.
    step.repeatable = states[1] == kAttemptNotSent || std::ranges::count(states, kAttemptAnswered) > 0;
}

bool ItemFromFile(AllModuleData& model, int segment, int module)
{
    return GetItemStatus(model, segment, module, Item::kIdentity, ItemStatus::kFromFile) != 0;
}

bool Present(AllModuleData& model, int segment, int module)
{
    return GetModuleFlags(model, segment, module, ModuleFlag::kPresent) != 0;
}

// Looks the record up again by index, because the mutex was free in between; a record that is gone
// is skipped.
void SetRecordState(AllModuleData& model, int segment, int index, std::uint16_t state)
{
    auto lock = model.Lock();
    if (IdCheckRecord* r = GetDoubleIdRecordUnlocked(model, segment, index))
        r->state = state;
}

// State 1: judges the record against every other record of its id or its serial.
void Evaluate(AllModuleData& model, int segment, int index, bool& more)
{
    // Works on copies, so the mutex is not held through the deletions and requests below.
    IdCheckRecord r;
    if (!GetDoubleIdRecord(model, segment, index, r))
        return;
    const int c1 = ClassOf(r);
    for (int j = 0;; ++j) {
        IdCheckRecord r2;
        if (!GetDoubleIdRecord(model, segment, j, r2))
            break;
        // A partner is another record with the same module id, or with the same serial under a
        // different id.
        if (j == index || (r2.moduleId != r.moduleId && !SameSerial(r, r2)))
            continue;
        // A partner still collecting answers cannot be judged yet. This record is closed all the
        // same; the pair is judged when the partner's own evaluation meets this record as done.
        if (r2.state == kAsking) {
            more = true;
            continue;
        }
        const int c2 = ClassOf(r2);
        if (r2.moduleId == r.moduleId) {
            if (c1 == kReliable && c2 == kReliable) {
                // Two components answer reliably under one id: the second becomes a component of
                // its own and the user decides what to do with it.
                AddUnprogComponent(model, segment, r.moduleId, 0, AnswerBytes(r));
                AwakeEvent event;
                event.code = AwakeCode::kComponentQuestion;
                event.argument = {static_cast<std::uint8_t>(segment), r.moduleId, 0, 0};
                auto serial = std::make_unique<std::array<std::uint8_t, 6>>();
                std::copy_n(r.answer.begin() + kSerialByte, 6, serial->begin());
                // The event carries a raw pointer, so ownership of the six bytes leaves the
                // unique_ptr here. TakeDoubleIdSerial picks it up again on the receiving side.
                event.pointer = serial.release();
                FILE_LOG->info("Double id {:d} {:d}: second component kept apart", segment, r.moduleId);
                AwakeMailbox.Push(event);
                // The partner is closed too; its own evaluation would otherwise keep the same
                // component and ask the user a second time.
                SetRecordState(model, segment, j, kDone);
            } else {
                // The next identity answer makes the module again from the component that answers.
                model.DeleteModule(segment, r.moduleId);
                SendIdentityRequest(segment, r.moduleId, 0);
            }
            continue;
        }
        // From here on it is one serial under two ids. If both ids answer reliably, the pair is
        // left as it is.
        if (c1 != kRare && c2 != kRare)
            continue;
        const bool a = ItemFromFile(model, segment, r.moduleId);
        const bool b = ItemFromFile(model, segment, r2.moduleId);
        // One side is rare here, so each half of the condition means the same: the rare side's
        // identity came from the project file, while the other id answers reliably.
        if ((a && c2 == kReliable) || (b && c1 == kReliable)) {
            if (Present(model, segment, r.moduleId) && Present(model, segment, r2.moduleId)) {
                // The record loaded from the project file no longer matches the bus: read it anew.
                const int stale = a ? r.moduleId : r2.moduleId;
                ClearItemStatusBits(model, segment, stale, Item::kIdentity, ItemStatus::kKnown);
                MarkForRead(model, segment, stale, false);
                SendIdentityRequest(segment, stale, 0);
            } else {
                // With one of the two not present, nothing is deleted or asked; both ids are
                // marked as unsettled instead.
                SetModuleFlags(model, segment, r.moduleId, ModuleFlag::kDoubleIdUnsettled);
                SetModuleFlags(model, segment, r2.moduleId, ModuleFlag::kDoubleIdUnsettled);
            }
        } else if (c1 == kRare) {
            // Also taken when both sides are rare; then the record under evaluation loses its
            // module and the partner stays untouched in this step.
            model.DeleteModule(segment, r.moduleId);
        } else {
            model.DeleteModule(segment, r2.moduleId);
            // The partner's module is gone, so its record has nothing left to evaluate.
            SetRecordState(model, segment, j, kDone);
        }
    }
    SetRecordState(model, segment, index, kDone);
}

// Returns a copy, so the callers can loop over segments without holding the mutex. The count is
// cut to the buffer size, which keeps the copied range inside the array.
std::vector<int> ModelSegmentIds(AllModuleData& model)
{
    std::array<std::uint8_t, kLastSegmentId + 1> ids{};
    const int count = std::min<int>(GetSegmentIdsLocked(model, 0, ids), static_cast<int>(ids.size()));
    return {ids.begin(), ids.begin() + count};
}

}  // namespace

// The cast relies on the event being a kComponentQuestion one. The pointer is cleared, so a second
// call returns an empty unique_ptr instead of freeing the bytes twice.
std::unique_ptr<std::array<std::uint8_t, 6>> TakeDoubleIdSerial(AwakeEvent& event)
{
    std::unique_ptr<std::array<std::uint8_t, 6>> serial(static_cast<std::array<std::uint8_t, 6>*>(event.pointer));
    event.pointer = nullptr;
    return serial;
}

void SetDoubleIdClock(std::function<std::int64_t()> now)
{
    std::lock_guard lock(clockMutex);
    clockOverride = std::move(now);
}

// Makes one pass over the records of every model segment. Each record gets at most one step: a
// request, an evaluation or a reset of its state. The pass itself never waits; the spacing comes
// from the time stored in the record and from the paused re-posting at the end.
void InvestigateDoubleId()
{
    AllModuleData& model = LiveModel();
    bool more = false;
    for (const int segment : ModelSegmentIds(model)) {
        for (int index = 0;; ++index) {
            Step step;
            std::uint16_t state = kDone;
            {
                auto lock = model.Lock();
                IdCheckRecord* r = GetDoubleIdRecordUnlocked(model, segment, index);
                if (!r)
                    break;
                // The state is read before the step, so a record that AskStep has just moved to
                // kToEvaluate is evaluated in the next pass, not in this one.
                state = r->state;
                if (state == kAsking)
                    AskStep(*r, Now(), step);
                else if (state != kToEvaluate && state != kDone)
                    r->state = kAsking;
            }
            more = more || step.more;
            // Sent after the block has released the mutex. The slot is already marked as sent, so
            // an answer cannot come ahead of the mark.
            if (step.request)
                SendIdentityRequest(segment, *step.request, step.repeatable ? 1 : 0);
            // Evaluate locks the model itself for each access, so it too runs after the block
            // above.
            if (state == kToEvaluate)
                Evaluate(model, segment, index, more);
        }
    }
    // The next pass comes after a pause, so the thread does not spin while the records wait
    // for their next second.
    if (more)
        PostRequestAfterPause({SendRequestKind::InvestigateDoubleId, 0, 0, 0, 0}, kPassPauseMs);
}

void CheckDoubleId()
{
    AllModuleData& model = LiveModel();
    RequestQueue& queue = GlobalRequestQueue();
    for (const int segment : ModelSegmentIds(model)) {
        // The ids are copied out first, since the loop deletes modules from the list it would
        // otherwise walk.
        std::array<std::uint8_t, kModuleSlotCount + 1> ids{};
        int count = 0;
        {
            auto lock = model.Lock();
            count = std::min<int>(GetModuleIds(model, segment, 0, 0, ids), static_cast<int>(ids.size()));
        }
        for (int k = 0; k < count; ++k) {
            const int module = ids[static_cast<std::size_t>(k)];
            int known = 0;
            {
                auto lock = model.Lock();
                // A module that vanished since the list was taken leaves known at 0 and is treated
                // like one without data.
                if (const ModuleData* m = model.GetModuleUnlocked(segment, module))
                    known = static_cast<int>(std::ranges::count_if(m->items, [](const ModuleItem& i) { return i.IsKnown(); }));
            }
            if (known >= kMinimumKnownItems)
                continue;
            FILE_LOG->info("Module {:d} {:d} holds {:d} known items: asked anew", segment, module, known);
            model.DeleteModule(segment, module);
            // The request queue knows the own segment as 0, while the model uses its real id.
            const int queueSegment = segment == model.OwnSegment() ? 0 : segment;
            queue.RemoveModuleRequests(queueSegment, module, -1);
            // One item serves twice: its segment and module select what is waiting in the mailbox,
            // and its invalid kind takes the place of those requests.
            const SendRequestItem cancelled{SendRequestKind::InvalidRequestId,
                                            static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module), 0, 0};
            SendRequestMailbox.ReplaceMatching(IsSameTargetItem, cancelled, cancelled);
            // The second data byte is FE for the placeholder id and FF for every other id.
            Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits8,
                                      {0x78, static_cast<std::uint8_t>(module == kPlaceholderId ? 0xFE : 0xFF), 0x00});
            FinaliseTelegram(t);
            // Goes to the head of the queue, ahead of the requests already waiting there.
            queue.PushFront(t, MatchMode::kDataByte6Reply, 0, RequestFlag::kSilentTimeout | RequestFlag::kCompleteOnTimeout);
        }
    }
    Ui().RebuildProjectTree();
}

// Follows the serial from id to id: it starts with the given module, closes its views, drops it if
// needed and then looks for the next id carrying the same serial.
void SendVerifyDoubleId(int segment, int module, int skipId, const std::optional<std::array<std::uint8_t, 5>>& serial,
                        const UnprogComponent* component)
{
    if (!serial && !component)
        return;
    AllModuleData& model = LiveModel();
    const int queueSegment = segment == model.OwnSegment() ? 0 : segment;
    std::array<std::uint8_t, 5> wanted{};
    // The component wins when both are given. Its serial is taken from bytes 3 to 7 of its data.
    if (component)
        std::copy_n(component->bytes.begin() + 3, wanted.size(), wanted.begin());
    else
        wanted = *serial;
    // The tree is built anew at the end, which also drops the component's item.
    NotifyModuleRemoved(segment, module);

    // Read before the loop, because the loop may delete the very module whose status is asked
    // here.
    bool received = GetItemStatus(model, segment, module, Item::kIdentity, ItemStatus::kReceived) != 0;
    std::set<int> done;
    // Ends at the placeholder id or at an id met before. If the search leads from 5 to 9 and back
    // to 5, the second 5 stops it.
    for (int current = module; current != kPlaceholderId && done.insert(current).second;) {
        Ui().CloseModuleViews(segment, current, false, kAllViewKinds);
        Ui().CloseDetachedViews(segment, current);
        if (received) {
            model.DeleteModule(segment, current);
            // An id outside the regular module range is dropped from the model, but no request
            // goes out for it.
            if (current >= kFirstModuleId && current <= kLastModuleId) {
                Telegram t = CommandFrame(OwnSender(), queueSegment, current, kLengthBits8, {0x78, 0xFF, 0x00});
                FinaliseTelegram(t);
                GlobalRequestQueue().Append(t, MatchMode::kDataByte6Reply, 0, RequestFlag::kCompleteOnTimeout, 0);
            }
        }
        // A skipId other than 0 is skipped in every round; with 0 it is the id handled just now.
        current = FindModuleIdBySerial(model, queueSegment, wanted, skipId != 0 ? skipId : current, received);
    }
    Ui().RebuildProjectTree();
}

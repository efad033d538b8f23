// scanrequests.cpp — segment broadcast, identity requests, text-block requests and the known-module check.
#include "buscommunication/scanrequests.h"

#include <algorithm>
#include <vector>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/requestqueue.h"
#include "common/ownsender.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "protocol/commandframe.h"

namespace {

// Builds the telegrams of a bus scan and puts them into the global request queue, and checks the
// modules the project already holds against what a scan found. Functions that expect an answer for
// a model item mark that item as requested first, then queue the frame. The module checks read the
// shared live model under its lock, copy out what they need, and delete or send only after the
// lock is released. CheckSegmentModules lists a segment's records and passes each one to
// CheckKnownModule, which either drops the module or asks for its missing items.
constexpr int kBroadcastGroup = 3;
constexpr int kBroadcastSegment = 3;
constexpr int kScanUnaddressed = 255;

// First item of first..last still to be requested (not received, not absent, not awaited); -1 when none.
int NextToRequestUnlocked(const ModuleData& module, int first, int last)
{
    // All four bits are masked but only kToRequest may remain, so one comparison also rejects
    // items that are received, not needed or not present.
    constexpr std::uint16_t kMask = ItemStatus::kReceived | ItemStatus::kNotNeeded | ItemStatus::kNotPresent |
                                    ItemStatus::kToRequest;
    for (int i = first; i <= last; ++i)
        if ((module.items[static_cast<std::size_t>(i)].status & kMask) == ItemStatus::kToRequest)
            return i;
    return -1;
}

}  // namespace

void SendIdentityRequest(int segment, int module, int repeatable)
{
    // Module 255 gets the FE form, which components without an id answer. A real module id gets
    // FF.
    const std::uint8_t sub = module == kScanUnaddressed ? 0xFE : 0xFF;
    // The timeout is silent in both cases. Only repeatable 0 also counts the request as completed
    // when its time runs out.
    std::uint16_t flags = RequestFlag::kSilentTimeout;
    if (repeatable == 0)
        flags |= RequestFlag::kCompleteOnTimeout;
    GlobalRequestQueue().PushFront(FinalisedFrame8(OwnSender(), segment, module, 0, 0x78, sub, 0x00), MatchMode::kDataByte6Reply, 0, flags);
}

void SendIdentityRequestWithAnswer(int segment, int module)
{
    // Marked before the frame is queued, so that the answer cannot arrive ahead of the mark.
    MarkItemRequested(LiveModel(), segment, module, Item::kIdentity);
    GlobalRequestQueue().PushFront(FinalisedFrame8(OwnSender(), segment, module, kHeaderAnswerWanted, 0x78, 0xFF, 0x00),
                                   MatchMode::kDataByte6Reply, 0, 0);
}

void SendIdentityRequestsToSegment(int segment, bool allIds)
{
    AllModuleData& model = LiveModel();
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
        bool ask = false;
        {
            // The lock covers only the decision for one id and is released before the request is
            // queued.
            auto lock = model.Lock();
            ModuleData* record = model.GetModuleUnlocked(segment, id);
            const bool everyId = allIds || (model.FlagsUnlocked() & ModelFlag::kAllIds);
            if (record || everyId) {
                // The serial is read only when a record exists. An id without a record gets this
                // far only in an every-id search and is then asked in any case.
                const ModuleSerial serial = record ? record->GetIdentity()->serial : ModuleSerial{};
                ask = !record || !(record->flags & ModuleFlag::kPresent) ||
                      std::ranges::all_of(serial, [](std::uint8_t b) { return b == 0; });
            }
        }
        if (ask)
            SendIdentityRequest(segment, id, 0);
    }
}

void SendGroupIdentityRequest(int segment, int coupler)
{
    // The group request is deferred. The direct request to the coupler is skipped when either
    // number is 0, because it needs a real address and a model item to mark.
    RequestQueue& queue = GlobalRequestQueue();
    queue.AddDeferred(FinalisedFrame8(OwnSender(), segment, kBroadcastGroup, kHeaderGroupTarget | kHeaderAnswerWanted, 0x78, 0xFF, 0x00),
                      MatchMode::kNone, 0, 0);
    if (segment > 0 && coupler > 0) {
        MarkItemRequested(LiveModel(), segment, coupler, Item::kIdentity);
        queue.Append(FinalisedFrame8(OwnSender(), segment, coupler, kHeaderAnswerWanted, 0x78, 0xFF, 0x00), MatchMode::kNone, 0, 0, 0);
    }
}

void SendSegmentBroadcast()
{
    Telegram t = CommandFrame(OwnSender(), kBroadcastSegment, kBroadcastGroup, kLengthBits12 | kHeaderGroupTarget,
                              {0x70, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    FinaliseTelegram(t);
    GlobalRequestQueue().AddDeferred(t, MatchMode::kNone, 0, 0);
}

void SendModuleTextRequest(int segment, int module, int block)
{
    // Text block n is kept in item n + 219, so block 1 belongs to item 220. CheckKnownModule goes
    // the other way with nameItem - 219.
    MarkItemRequested(LiveModel(), segment, module, block + 219);
    GlobalRequestQueue().Append(FinalisedFrame8(OwnSender(), segment, module, 0, 0x7E, 0xFF, static_cast<std::uint8_t>(block)),
                                MatchMode::kDataByte6Reply | MatchMode::kDataByte7Same, 0, 0, 0);
}

void CheckKnownModule(int segment, int module, bool check)
{
    AllModuleData& model = LiveModel();
    bool drop = false;
    bool identityKnown = false;
    std::uint32_t flags = 0;
    bool askStamp = false;
    int nameItem = -1;
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(segment, module);
        if (!record)
            return;
        flags = record->flags;
        // True only when the missed-request flag is set and the present flag is clear. A module
        // that has been seen since is kept.
        drop = (flags & (ModuleFlag::kMissedIdentityRequest | ModuleFlag::kPresent)) == ModuleFlag::kMissedIdentityRequest;
        identityKnown = record->items[Item::kIdentity].IsKnown();
        if (!drop && check) {
            for (int item : {Item::kNameFirst, Item::kNameFirst + 1, Item::kConfigWord})
                if (!record->items[static_cast<std::size_t>(item)].IsKnown())
                    record->items[static_cast<std::size_t>(item)].status |= ItemStatus::kToRequest;
            // A stamp found different from the project's (0x1000) is read again as well.
            ModuleItem& stamp = record->items[Item::kStampLast];
            // Equal only when the stamp is received and 0x1000 is clear, so a missing stamp and a
            // differing one both enter the branch.
            if ((stamp.status & 0x1001) != ItemStatus::kReceived) {
                stamp.status |= ItemStatus::kToRequest;
                askStamp = true;
            }
        }
    }
    if (drop) {
        // Missed an identity request and never answered: it is not on the bus.
        model.DeleteModule(segment, module);
        NotifyModuleRemoved(segment, module);
        return;
    }
    if (check) {
        // The pending check keeps a second identity request from being queued beside one that
        // still waits.
        if (!identityKnown && !GlobalRequestQueue().IsPending(segment, module, false, 0x78, 0xFF, -1))
            SendIdentityRequestWithAnswer(segment, module);
        if (askStamp)
            SendModuleTextRequest(segment, module, TextCode::kChangeStamp);
        {
            // The lock was free while the requests above were sent, so the record is looked up
            // again. Only the first name block still open is requested here.
            auto lock = model.Lock();
            if (ModuleData* record = model.GetModuleUnlocked(segment, module))
                nameItem = NextToRequestUnlocked(*record, Item::kNameFirst, Item::kNameFirst + 1);
        }
        if (nameItem >= 0)
            SendModuleTextRequest(segment, module, nameItem - 219);
    }
    // Asks only when the module is present and its list has not been received yet.
    if (identityKnown && (flags & (ModuleFlag::kIPortListReceived | ModuleFlag::kPresent)) == ModuleFlag::kPresent) {
        const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
        if (identity && identity->SupportsIPort())
            SendStatusControlEnd(segment, module, 1);
    }
}

void CheckSegmentModules(int segment, bool check)
{
    // The ids are collected first because CheckKnownModule takes the model lock itself and may
    // delete the record it looks at.
    std::vector<int> ids;
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
            if (model.GetModuleUnlocked(segment, id))
                ids.push_back(id);
    }
    for (int id : ids)
        CheckKnownModule(segment, id, check);
}

void FinishSegmentSearch(int segment, int followUp)
{
    CheckSegmentModules(segment, followUp != 0);
}

// itemreceive.cpp — storing a module's answer in its item, and what a request without an answer does to the items.
#include "database/itemreceive.h"

#include <algorithm>

#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbuslink.h"
#include "protocol/commandcodes.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// The items a failed request leaves stale beside its own: the rest of its group.
struct ItemGroup {
    // Both ends belong to the range. The numbers are indexes into ItemTable, so a shift of rows
    // there must be repeated in kGroups.
    int first;
    int last;
};
// The ranges do not overlap, so an item has at most one group. Numbers in the gaps, such as 49 to
// 58, 219, 225 and 416 to 418, stand alone and go stale by themselves.
constexpr ItemGroup kGroups[] = {
    {40, 48}, {59, 218}, {220, 221}, {222, 224}, {227, 311}, {312, 315}, {316, 415},
};

// Returns a pointer into the constant table, so nobody has to free it. Item 223 gives {222, 224};
// item 225 gives null, which callers take as "no neighbours".
const ItemGroup* GroupOf(int item)
{
    for (const ItemGroup& group : kGroups)
        if (item >= group.first && item <= group.last)
            return &group;
    return nullptr;
}

// Hardware type and firmware must both allow an I-Port; the type alone is not enough, as firmware
// before kFirstWithIPort has none.
bool IsIPortModule(ModuleData& module)
{
    const std::uint8_t type = module.GetIdentity()->hardwareType;
    return !IsTypeWithoutIPort(type) && module.Firmware() >= kFirstWithIPort;
}

// The status-control pair that asks the module to send its device list again after a deletion
// that got no answer.
std::array<Telegram, 2> DeviceListRequest(const ModuleData& module)
{
    // QueueSegment gives 0 for the program's own segment, so a nonzero value also tells that the
    // pair has to leave it.
    const int segment = module.QueueSegment();
    const bool foreign = segment != 0;
    std::array<Telegram, 2> pair{};
    for (int k = 0; k < 2; ++k) {
        auto& t = pair[static_cast<std::size_t>(k)].bytes;
        t[0] = static_cast<std::uint8_t>(Settings().vekPlusId.load());
        // The two telegrams differ in the lowest bit here and in byte 7. In the own segment the
        // values are 0x05 then 0x04, in a foreign one 0x45 then 0x44.
        t[1] = static_cast<std::uint8_t>((foreign ? 0x44 : 0x04) | (k == 0 ? 0x01 : 0x00));
        t[3] = static_cast<std::uint8_t>(segment);
        t[4] = static_cast<std::uint8_t>(module.moduleId);
        t[5] = Command::kStatusControl;
        t[6] = 0xF8;
        t[7] = k == 0 ? 0xF5 : 0x00;
        FinaliseTelegram(pair[static_cast<std::size_t>(k)]);
    }
    return pair;
}

// Ends the request the item's answer answers; true when one waited for it.
bool RemoveAnsweredRequest(ModuleData& module, int item)
{
    // Uses the module's own code instead of the bare table row; otherwise the requests sent with
    // parameter 0 for threshold items would not be found.
    const ItemCode code = module.ExpectedItemCode(item);
    // 0xFF may be a literal sub-command or stand for "any". It widens to -1 only outside these two
    // commands and only if parameter 1 is 0xFF too. Item 220 has sub-command 0xFF but parameter 1
    // of 1, so it is looked up with exactly 0xFF and 1.
    const bool anySub = code.command != Command::kParameter && code.command != Command::kStatusControl &&
                        code.subCommand == kAnyCodeByte && code.param1 == kAnyCodeByte;
    return ModelBus().RemoveAnsweredRequests(module.QueueSegment(), static_cast<int>(module.moduleId), code.command,
                                             anySub ? -1 : code.subCommand, AnyAsMinusOne(code.param1));
}

}  // namespace

// The queue names the own segment 0. With own segment 5, a module in segment 5 yields 0 and one in
// segment 7 yields 7. Calls to the bus from here need this number, while mailbox entries and
// events carry the real segment.
int ModuleData::QueueSegment() const
{
    return static_cast<int>(segment) == OwnSegmentId() ? 0 : static_cast<int>(segment);
}

// Threshold items of couplers and older firmware are asked for without a register number.
ItemCode ModuleData::ExpectedItemCode(int item)
{
    // A copy, so the change below does not touch the shared table.
    ItemCode code = ItemTable[static_cast<std::size_t>(item)];
    // With parameter 1 at 0 the eight codes become equal, so for such modules the queue cannot
    // tell which of items 23 to 30 a request was meant for.
    if (item >= 23 && item <= 30 && (IsCoupler() || Firmware() < kFirstWithNewVariables))
        code.param1 = 0;
    return code;
}

bool ModuleData::IsSegmentSearchedForRead() const
{
    // Both flags must be set: a search without a pending read, or a pending read without a search,
    // does not count. A module without an owner or segment record gives false.
    constexpr std::uint32_t kSearchedForRead = SegmentFlag::kSearchRunning | SegmentFlag::kReadPending;
    const SegmentData* seg = owner ? owner->GetSegmentUnlocked(static_cast<int>(segment)) : nullptr;
    return seg && (seg->flags & kSearchedForRead) == kSearchedForRead;
}

// Classifies the answer from the item's status and from whether a request was waiting, then stores
// it only for some outcomes. The caller must hold the model lock, as the status words, flags and
// segment are touched without taking it.
ItemAnswer ModuleData::ReceiveItem(int item, std::span<const std::uint8_t> data)
{
    if (item < 0 || item >= kItemCount)
        return ItemAnswer::Dropped;
    ModuleItem& it = items[static_cast<std::size_t>(item)];
    ModelBusLink& bus = ModelBus();
    // Comes before any classification, so the waiting request is ended even if the answer itself
    // is then not stored.
    const bool matched = RemoveAnsweredRequest(*this, item);
    const bool received = (it.status & ItemStatus::kReceived) != 0;
    const bool awaited = (it.status & ItemStatus::kAwaited) != 0;
    const bool unsolicited = IsUnsolicitedItem(item);
    const bool stale = (it.status & ItemStatus::kStale) != 0;

    // Later tests override earlier ones. An awaited item already received and matched stays
    // Double; the same item without the awaited mark becomes Echo; awaited but with no request
    // waiting, it becomes Missing, unless it is one that may come unsolicited.
    ItemAnswer outcome = ItemAnswer::Received;
    if (received && matched)
        outcome = ItemAnswer::Double;
    if (!awaited && !unsolicited) {
        outcome = received ? ItemAnswer::Echo : ItemAnswer::Unwanted;
    } else if (stale) {
        // The module answered after its request was given up: read it again as a whole.
        outcome = ItemAnswer::Late;
        // The old requests go first, so that they cannot run beside the complete read ordered
        // below.
        bus.RemoveModuleRequests(QueueSegment(), static_cast<int>(moduleId), -1);
        MarkMissingItems();
        // A segment searched ahead of its read reads the module whole once the search ends; a
        // read of its own would start behind the search and take the segment's pending read.
        if (!IsSegmentSearchedForRead()) {
            const auto seg = static_cast<std::uint8_t>(segment);
            const auto mod = static_cast<std::uint8_t>(moduleId);
            SendRequestMailbox.TryPush({SendRequestKind::RequestAllData, seg, mod, 0, 0});
            SendRequestMailbox.TryPush({SendRequestKind::ReadComplete, seg, mod, 1, 0});
        }
        flags |= ModuleFlag::kStateChanged;
        it.status &= static_cast<std::uint16_t>(~ItemStatus::kStale);
    } else if (!matched && !unsolicited) {
        outcome = ItemAnswer::Missing;
    }
    // Echo, Unwanted and Missing leave the stored bytes and the status as they were.
    if (outcome == ItemAnswer::Received || outcome == ItemAnswer::Double || outcome == ItemAnswer::Late) {
        it.status = static_cast<std::uint16_t>((it.status & ~ItemStatus::kAwaited) | ItemStatus::kReceived);
        // Copies no more than the item can hold. A shorter answer overwrites only the front, and
        // the bytes behind it keep their earlier values.
        std::copy_n(data.begin(), std::min<std::size_t>(data.size(), it.data.size()), it.data.begin());
        flags |= ModuleFlag::kAnswerMarks;
        if (item == Item::kIdentity) {
            // Another answer may carry other firmware: decode it anew, and let the telegram
            // texts ask again for the features that follow from it.
            flags &= ~(ModuleFlag::kIdentityDecoded | ModuleFlag::kIdentityInvalid);
            MarkFeaturesStale();
        }
    }
    if (item == Item::kIPort)
        DeriveIPortDevicesFromSettings();
    return outcome;
}

// For a module that declined the item: the request is ended as with an answer, but no data is
// stored.
void ModuleData::RefuseItemAnswer(int item)
{
    if (item < 0 || item >= kItemCount)
        return;
    RemoveAnsweredRequest(*this, item);
    ModuleItem& it = items[static_cast<std::size_t>(item)];
    // Clearing all three marks takes the item out of the running read. Unless it is awaited again,
    // a later answer to it counts as Unwanted, or as Late for an unsolicited item.
    constexpr std::uint16_t kNotRead = ItemStatus::kAwaited | ItemStatus::kToRequest | ItemStatus::kReceived;
    it.status = static_cast<std::uint16_t>((it.status & ~kNotRead) | ItemStatus::kStale);
    flags |= ModuleFlag::kRequestFailed | ModuleFlag::kStateChanged;
}

// Works under the caller's model lock, so telegrams to send are only collected in toQueue. Returns
// true if the module's read was ended; segmentChanged reports the loss of the module separately,
// because that can happen with a false result.
bool ModuleData::HandleRequestTimeout(std::uint8_t command, std::uint8_t data0, const Telegram& telegram,
                                      std::vector<Telegram>& toQueue, bool& segmentChanged)
{
    const auto& t = telegram.bytes;
    ModelBusLink& bus = ModelBus();
    const int queueSegment = QueueSegment();
    const int module = static_cast<int>(moduleId);
    for (int i = 0; i < kItemCount; ++i) {
        const ItemCode& e = ItemTable[static_cast<std::size_t>(i)];
        // In the transponder block 0xFF is a real parameter, that of item 48, so there it must
        // equal byte 7 and may not match everything.
        const bool param1 = (e.param1 == kAnyCodeByte && data0 != ParameterCode::kTransponder) || e.param1 == t[7];
        if (e.command != command || e.subCommand != data0 || !param1 || (e.param2 != kAnyCodeByte && e.param2 != t[8]))
            continue;
        items[static_cast<std::size_t>(i)].status |= ItemStatus::kStale;
        if (const ItemGroup* group = GroupOf(i)) {
            // Items are taken to be read in ascending order, so only those behind the failed one
            // follow it: item 222 takes 223 and 224 along, item 224 none. Item 48 is the exception
            // and makes the whole block from 40 stale.
            const int first = group->first == 40 && i == 48 ? 40 : i + 1;
            for (int k = first; k <= group->last; ++k)
                if (!(items[static_cast<std::size_t>(k)].status & (ItemStatus::kNotNeeded | ItemStatus::kNotPresent)))
                    items[static_cast<std::size_t>(k)].status |= ItemStatus::kStale;
        }
        // One request belongs to one item; the first matching row ends the search.
        break;
    }
    flags &= ~(ModuleFlag::kReadSteps | ModuleFlag::kDataChanged);
    flags |= ModuleFlag::kRequestFailed;

    bool result = false;
    // An unanswered deletion is treated as done: each slot with the type in byte 12 is emptied,
    // and an I-Port module is asked for its real list. The branch leaves the result false and does
    // not withdraw the module's other requests.
    if (command == Command::kDeviceBlock && data0 == DeviceBlockCode::kDeleteDevice) {
        for (auto& device : devices)
            if (device && device->type == t[12])
                device.reset();
        flags |= ModuleFlag::kDeviceMarks;
        if (IsIPortModule(*this))
            for (const Telegram& request : DeviceListRequest(*this))
                toQueue.push_back(request);
    } else if (!(flags & ModuleFlag::kDeviceFailed)) {
        flags &= ~(ModuleFlag::kReadSteps | ModuleFlag::kWriting | ModuleFlag::kDataChanged);
        flags |= ModuleFlag::kStateChanged;
        MarkAwaitedItemsStale();
        // Requests wait in two places. Mailbox entries for the target are overwritten with
        // kWithdrawnRequest, and the call after it clears the bus queue, with -1 for any command.
        // Clearing just one would let the other go on asking a silent module.
        const SendRequestItem target{SendRequestKind::InvalidRequestId, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(moduleId), 0, 0};
        SendRequestMailbox.ReplaceMatching(IsSameTargetItem, target, SendRequestItem{kWithdrawnRequest, 0, 0, 0, 0});
        bus.RemoveModuleRequests(queueSegment, module, -1);
        result = true;
    }
    if (command == Command::kVariableValue && (flags & ModuleFlag::kAnnounceRead)) {
        // A module that was to be announced when read fell silent: it is gone.
        flags &= ~(ModuleFlag::kPresent | ModuleFlag::kAnnounceRead);
        flags |= ModuleFlag::kStateChanged;
        segmentChanged = true;
        AwakeEvent event;
        event.code = AwakeCode::kDataChanged;
        event.argument = {static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(moduleId), 0, 0};
        AwakeMailbox.TryPush(event);
    }
    if (transferSlot) {
        if (transferSlot->module == module) {
            // Read before the slot is released below. The device may be gone already, for instance
            // through the deletion branch above, hence the test for null.
            const int slot = transferSlot->deviceSlot;
            if (slot >= 0 && slot < kDeviceSlotCount && devices[static_cast<std::size_t>(slot)])
                devices[static_cast<std::size_t>(slot)]->AbortTransfer();
        }
        ReleaseTransferSlot();
        // Needed even after the general removal above, since that one is skipped for a deletion
        // and for a module already marked kDeviceFailed.
        bus.RemoveModuleRequests(queueSegment, module, Command::kDeviceBlock);
    }
    return result;
}

void ModuleData::MarkAwaitedItemsStale()
{
    // An awaited item with any of these marks keeps its status, so data already received is not
    // declared stale by a later silence.
    constexpr std::uint16_t kSettledOrStale = ItemStatus::kStale | ItemStatus::kNotPresent | ItemStatus::kOnDemand |
                                              ItemStatus::kNotNeeded | ItemStatus::kReceived;
    for (ModuleItem& item : items)
        if ((item.status & ItemStatus::kAwaited) && !(item.status & kSettledOrStale))
            item.status = static_cast<std::uint16_t>((item.status & ~ItemStatus::kAwaited) | ItemStatus::kStale);
}

bool HandleRequestTimeout(AllModuleData& model, int segment, int module, std::uint8_t command, std::uint8_t data0,
                          const Telegram& telegram)
{
    // Lives outside the locked block so that the collected telegrams outlast the lock.
    std::vector<Telegram> toQueue;
    bool changed = false;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return false;
        bool segmentChanged = false;
        changed = m->HandleRequestTimeout(command, data0, telegram, toQueue, segmentChanged);
        // Either result must reach the segment and model flags; a vanished module counts even if
        // no read was ended.
        if (changed || segmentChanged) {
            if (SegmentData* seg = model.GetSegmentUnlocked(segment))
                seg->flags |= SegmentFlag::kChanged;
            model.FlagsUnlocked() |= ModelFlag::kChanged;
        }
    }
    // The model lock is gone: the appends may wait for room in the queue.
    if (toQueue.size() == 2)
        ModelBus().QueueDeviceListRequest(std::span<const Telegram, 2>(toQueue.data(), 2));
    return changed;
}

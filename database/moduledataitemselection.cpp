// moduledataitemselection.cpp — which of the 419 items a module has, turned into read, write and edit marks.
#include <algorithm>
#include <span>

#include "database/itembytes.h"
#include "database/moduledata.h"
#include "telegramtexts/moduleidentity.h"

namespace {

using Identity = ModuleIdentity;
using Has = bool (*)(const Identity&);

// Decides from a module's hardware type, firmware and item contents which items to read, which to
// write and which to call edited or absent. Three tables of item ranges, one per task, pair each
// range with a predicate; the public methods walk them for regular modules and treat couplers and
// bus interfaces separately. The outcome is status bits on the items plus a few module flags.
// Marks are added with OR, so each marking method first clears the old bits that would mislead it.
// The write table must be walked in item order, because some of its rules look at marks set
// earlier in the same pass.
constexpr std::uint16_t kReadMarks = ItemStatus::kAwaited | ItemStatus::kToRequest | ItemStatus::kStale |
                                     ItemStatus::kNotPresent | ItemStatus::kOnDemand | ItemStatus::kNotNeeded |
                                     ItemStatus::kReceived;
// MarkForRead also drops the from-file bit, while PrepareFullRead clears with kReadMarks and
// leaves that bit standing.
constexpr std::uint16_t kReadMarksAndFile = kReadMarks | ItemStatus::kFromFile;

std::int32_t Fw(const Identity& id)
{
    return id.GetFirmwareDate();
}

// Hardware types 12, 33 and 212 couple segments and keep only their coupler items; 16 and 34
// are bus interfaces without any parameter items.
bool IsSegmentCoupler(const Identity& id)
{
    return IsSegmentCouplerType(id.hardwareType);
}

bool IsRegular(const Identity& id)
{
    return id.IsRegularModule();
}

// Light scenes per register: 10 from kFirstWithTenScenes, 5 from kFirstWithFiveScenes, none before.
int IdentitySceneCount(const Identity& id)
{
    if (!IsRegular(id))
        return 0;
    return Fw(id) >= kFirstWithTenScenes ? 10 : Fw(id) >= kFirstWithFiveScenes ? 5 : 0;
}

// Each key table takes 16 items: entries 0 to 7 hold first actions, 8 to 15 second actions. Offset
// 25 is table 1, entry 9, so it needs at least two tables and firmware with second actions.
constexpr int kSelectionEntriesPerTable = 16;
constexpr int kSecondActionEntry = 8;

// Whether key item `item` exists: its table lies below the key-table count and a second-action
// entry also needs the firmware that has second actions.
bool HasKeyEntry(const Identity& id, int item)
{
    const int table = (item - Item::kKeyFirst) / kSelectionEntriesPerTable;
    const int entry = (item - Item::kKeyFirst) % kSelectionEntriesPerTable;
    return table < id.GetKeyTableCount() && (entry < kSecondActionEntry || id.SupportsSecondKeyAction());
}

bool HasScene(const Identity& id, int item)
{
    // Scene items come in tens per register even when fewer are usable. With five scenes, offset
    // 14 is place 4 and exists, while offset 17 is place 7 and does not.
    return (item - Item::kLightSceneFirst) % 10 < IdentitySceneCount(id);
}

bool Always(const Identity&) { return true; }
bool Never(const Identity&) { return false; }
bool From090101(const Identity& id) { return Fw(id) >= kFirstWithBinarySensors; }
bool From160701(const Identity& id) { return Fw(id) >= kFirstWithExtendedRegulators; }
// This and NewOutputs exclude each other, so item 5 and items 49 to 52 are never both admitted for
// one module.
bool OldOutputs(const Identity& id) { return Fw(id) >= kFirstWithBinarySensors && !id.HasNewOutputItems(); }
bool NewOutputs(const Identity& id) { return Fw(id) >= kFirstWithBinarySensors && id.HasNewOutputItems(); }
bool PPort(const Identity& id) { return id.HasPPort(); }
bool NewVariables(const Identity& id) { return id.HasNewVariables(); }
bool VariableItem11(const Identity& id) { return id.HasVariableItem11(); }
bool Regulators(const Identity& id) { return id.HasRegulators(); }
bool ExtendedRegulators(const Identity& id) { return id.HasExtendedRegulators(); }
bool Items17To21(const Identity& id) { return id.HasItems17To21(); }
bool Lamps(const Identity& id) { return id.HasLamps(); }
bool Timer(const Identity& id) { return id.HasTimer(); }
bool Transponder(const Identity& id) { return id.HasTransponder(); }
bool Item53(const Identity& id) { return id.GetItem53Variant() != 0; }
bool WithTPortSettings(const Identity& id) { return id.HasTPortSettings(); }
bool MotorFunctions(const Identity& id) { return id.HasExtendedMotorFunctions(); }

// ---- Reading: the items of a regular module outside the key and light-scene cascades.
struct ReadRule {
    int first;
    int last;
    Has has;
    std::uint16_t mark;   // the mark when the rule admits the item; otherwise not present
};

// Applies to regular modules only. An item in a range whose predicate fails is marked not present,
// which is why ranges with Never are listed: leaving them out would leave those items without any
// mark.
constexpr ReadRule kReadRules[] = {
    {1, 2, From090101, ItemStatus::kToRequest},
    {3, 3, Always, ItemStatus::kToRequest},
    {4, 4, PPort, ItemStatus::kToRequest},
    {5, 5, OldOutputs, ItemStatus::kToRequest},
    {6, 10, NewVariables, ItemStatus::kToRequest},
    {11, 11, VariableItem11, ItemStatus::kToRequest},
    {12, 12, Never, ItemStatus::kToRequest},
    {13, 13, Regulators, ItemStatus::kToRequest},
    {14, 14, ExtendedRegulators, ItemStatus::kToRequest},
    {15, 15, Regulators, ItemStatus::kToRequest},
    {16, 16, ExtendedRegulators, ItemStatus::kToRequest},
    // The T-Port mapping is asked for later by its own cascade.
    {17, 22, Items17To21, ItemStatus::kNotNeeded},
    {23, 23, Always, ItemStatus::kToRequest},
    {24, 30, From160701, ItemStatus::kToRequest},
    {31, 31, Always, ItemStatus::kToRequest},
    {32, 36, Lamps, ItemStatus::kToRequest},
    {37, 38, Never, ItemStatus::kToRequest},
    {39, 39, Timer, ItemStatus::kToRequest},
    {40, 48, Transponder, ItemStatus::kToRequest},
    {49, 52, NewOutputs, ItemStatus::kToRequest},
    {53, 53, Item53, ItemStatus::kToRequest},
    {54, 54, WithTPortSettings, ItemStatus::kToRequest},
    {55, 56, MotorFunctions, ItemStatus::kToRequest},
    {219, 219, Always, ItemStatus::kToRequest},
};

// ---- A module added without the bus: what it has is edited, the rest not present.
struct NewModuleRule {
    int first;
    int last;
    // Takes the item number as well, because for keys and scenes the answer differs within one
    // range.
    bool (*has)(const Identity&, int item);
};

// Fits a predicate that looks only at the identity to the table's signature. The predicate is a
// template argument, so the result is still a plain function pointer and the table can be
// constexpr.
template <Has rule>
bool Whole(const Identity& id, int)
{
    return rule(id);
}

bool Fw090101To120100(const Identity& id, int) { return Fw(id) >= kFirstWithBinarySensors && Fw(id) < kFirstWithNewOutputs; }
bool From120101(const Identity& id, int) { return Fw(id) >= kFirstWithNewOutputs; }
bool From08060D(const Identity& id, int) { return Fw(id) >= kFirstWithSecondKeyAction; }
bool From0C040D(const Identity& id, int) { return Fw(id) >= kFirstWithTransponder; }
bool From200616(const Identity& id, int) { return Fw(id) >= kFirstWithSceneMask; }
bool From160901(const Identity& id, int) { return Fw(id) >= kFirstWithNewVariables; }
bool From170110(const Identity& id, int) { return Fw(id) >= kFirstWithVariableItem11; }

constexpr NewModuleRule kNewModuleRules[] = {
    {1, 2, Whole<From090101>},
    {3, 3, Whole<Always>},
    {4, 4, Whole<PPort>},
    {5, 5, Fw090101To120100},
    {6, 10, From160901},
    {11, 11, From170110},
    {12, 12, Whole<Never>},
    {13, 16, Whole<Regulators>},
    {17, 22, Whole<Items17To21>},
    {23, 23, Whole<Always>},
    {24, 30, Whole<From160701>},
    {31, 31, Whole<Always>},
    {32, 36, Whole<Lamps>},
    {37, 38, Whole<Never>},
    {39, 39, Whole<Timer>},
    {40, 48, From0C040D},
    {49, 52, From120101},
    {53, 53, Whole<Item53>},
    {54, 54, Whole<WithTPortSettings>},
    {55, 56, Whole<MotorFunctions>},
    {57, 57, Whole<Always>},
    {58, 58, From08060D},
    {Item::kKeyFirst, Item::kKeyLast, HasKeyEntry},
    {219, 219, Whole<Always>},
    {Item::kLightSceneFirst, 415, HasScene},
    {Item::kSceneMask, Item::kSceneMask, From200616},
};

// ---- Programming: which items are written, and which of them only when they hold something.
// `all` also writes items whose content is empty (0xFF).
struct WriteRule {
    int first;
    int last;
    // Gets the module too, since many rules depend on what the item holds or on a mark already set
    // on an earlier item.
    bool (*admit)(const ModuleData& module, const Identity& id, int item, bool all);
};

const ModuleItem& ItemAt(const ModuleData& module, int item)
{
    return module.items[static_cast<std::size_t>(item)];
}

bool Byte2Set(const ModuleData& module, int item)
{
    // 0xFF is the empty value throughout these rules.
    return ItemAt(module, item).data[2] != 0xFF;
}

bool IsMarkedToWrite(const ModuleData& module, int item)
{
    return (ItemAt(module, item).status & ItemStatus::kToWrite) != 0;
}

// "Unless empty": with `all` the item is written whatever it holds.
bool FilledOrAll(bool filled, bool all)
{
    return all || filled;
}

// An item holds two 32-bit values, at bytes 2 and 6, and counts as empty only when both are all
// ones.
bool ThresholdFilled(const ModuleData& module, int item)
{
    const ModuleItem& it = ItemAt(module, item);
    return ItemU32(it, 2) != 0xFFFFFFFF || ItemU32(it, 6) != 0xFFFFFFFF;
}

template <Has rule>
bool WriteWhole(const ModuleData&, const Identity& id, int, bool)
{
    return rule(id);
}

template <Has rule>
bool WriteUnlessByte2Empty(const ModuleData& module, const Identity& id, int item, bool all)
{
    return rule(id) && FilledOrAll(Byte2Set(module, item), all);
}

bool WriteRegulator(const ModuleData& module, const Identity& id, int item, bool all)
{
    return id.HasRegulators() && FilledOrAll(ItemU16(ItemAt(module, item), 2) != 0xFFFF, all);
}

// The second half of a regulator or threshold follows its first half.
template <Has rule, int distance>
bool WriteWithEarlier(const ModuleData& module, const Identity& id, int item, bool all)
{
    // The distance leads back to the first half: 14 looks at 13 with distance 1, and 27 to 30 look
    // at 23 to 26 with distance 4. The earlier mark must belong to this pass, so old write marks
    // have to be gone before the table is walked.
    return rule(id) && (all || IsMarkedToWrite(module, item - distance));
}

bool WriteThreshold23(const ModuleData& module, const Identity& id, int item, bool all)
{
    // Firmware before the extended regulators gets item 23 whatever it holds; later firmware only
    // when it is filled or everything is wanted.
    return Fw(id) < kFirstWithExtendedRegulators || FilledOrAll(ThresholdFilled(module, item), all);
}

bool WriteThreshold(const ModuleData& module, const Identity& id, int item, bool all)
{
    return Fw(id) >= kFirstWithExtendedRegulators && FilledOrAll(ThresholdFilled(module, item), all);
}

bool WriteTransponder(const ModuleData& module, const Identity& id, int item, bool all)
{
    const ModuleItem& it = ItemAt(module, item);
    // The item has two parts, starting at bytes 2 and 8, and one filled part is enough to write
    // it.
    return id.HasTransponder() && (it.data[2] != 0xFF || FilledOrAll(it.data[8] != 0xFF, all));
}

bool WriteMotor(const ModuleData& module, const Identity& id, int item, bool all)
{
    const ModuleItem& it = ItemAt(module, item);
    return id.HasExtendedMotorFunctions() && (ItemU16(it, 2) != 0xFFFF || FilledOrAll(ItemU16(it, 6) != 0xFFFF, all));
}

bool WriteKey(const ModuleData& module, const Identity& id, int item, bool all)
{
    // For keys byte 3 tells whether the entry is filled, not byte 2 as in most other rules.
    return HasKeyEntry(id, item) && FilledOrAll(ItemAt(module, item).data[3] != 0xFF, all);
}

bool WriteScene(const ModuleData& module, const Identity& id, int item, bool all)
{
    const ModuleItem& it = ItemAt(module, item);
    // The four bytes 2, 4, 6 and 8 are checked one by one, so a scene with a single value set is
    // still written.
    const bool values = it.data[2] != 0xFF || it.data[4] != 0xFF || it.data[6] != 0xFF;
    return HasScene(id, item) && (values || FilledOrAll(it.data[8] != 0xFF, all));
}

// Items that no range covers are never written by this table. Items 22 and 48, for instance,
// belong to ranges of the read table but are left out here.
constexpr WriteRule kRegularWriteRules[] = {
    {1, 2, WriteWhole<From090101>},
    {3, 3, WriteWhole<Always>},
    {4, 4, WriteWhole<PPort>},
    {5, 5, WriteWhole<OldOutputs>},
    {6, 10, WriteWhole<NewVariables>},
    {11, 11, WriteWhole<VariableItem11>},
    {13, 13, WriteRegulator},
    {14, 14, WriteWithEarlier<ExtendedRegulators, 1>},
    {15, 15, WriteRegulator},
    {16, 16, WriteWithEarlier<ExtendedRegulators, 1>},
    {17, 21, WriteWhole<Items17To21>},
    {23, 23, WriteThreshold23},
    {24, 26, WriteThreshold},
    {27, 30, WriteWithEarlier<From160701, 4>},
    {31, 31, WriteWhole<Always>},
    {32, 36, WriteWhole<Lamps>},
    {39, 39, WriteUnlessByte2Empty<Timer>},
    {40, 47, WriteTransponder},
    {49, 52, WriteWhole<NewOutputs>},
    {53, 53, WriteUnlessByte2Empty<Item53>},
    {54, 54, WriteUnlessByte2Empty<WithTPortSettings>},
    {55, 56, WriteMotor},
    {Item::kKeyFirst, Item::kKeyLast, WriteKey},
    {219, 219, WriteWhole<Always>},
    {Item::kLightSceneFirst, 415, WriteScene},
};

// Checks that ranges ascend without overlapping; gaps are allowed. An overlap would judge an item
// twice, and in the read table that could leave it marked both to request and not present. The
// order also keeps earlier halves ahead of the items that follow them.
template <typename Rule>
constexpr bool SortedAndApart(std::span<const Rule> rules)
{
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].first > rules[i].last || (i > 0 && rules[i].first <= rules[i - 1].last))
            return false;
    }
    return true;
}
// The rule type is spelled out because it cannot be deduced through the conversion from array to
// span. A misplaced row stops the build.
static_assert(SortedAndApart<ReadRule>(kReadRules));
static_assert(SortedAndApart<NewModuleRule>(kNewModuleRules));
static_assert(SortedAndApart<WriteRule>(kRegularWriteRules));

void SetMark(ModuleItem& item, std::uint16_t mark)
{
    // Adds bits and never removes any, so contradictory marks must be cleared beforehand.
    item.status |= mark;
}

bool HoldsEmptyByte(const ModuleItem& item, int from, int count)
{
    const auto bytes = std::span(item.data).subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
    return std::ranges::find(bytes, std::uint8_t{0xFF}) != bytes.end();
}

// Name, comment, change stamps and the comment store: the same for every hardware type.
void MarkTextsForWrite(ModuleData& module, const Identity& id)
{
    auto& items = module.items;
    const auto write = [&](int i, bool admitted) {
        if (admitted)
            SetMark(items[i], ItemStatus::kToWrite);
    };
    write(220, Byte2Set(module, 220));
    // The second part of the name counts only when the first is full. A name of seven characters
    // leaves 0xFF in byte 9 of item 220, so item 221 is not written even if it still holds old
    // text. The comment in 222 to 224 follows the same pattern.
    write(221, Byte2Set(module, 221) && !HoldsEmptyByte(items[220], 2, 10));
    write(222, Byte2Set(module, 222));
    write(223, Byte2Set(module, 223) && !HoldsEmptyByte(items[222], 2, 12));
    // Reads the mark set one line above, so these two lines must keep their order.
    write(224, Byte2Set(module, 224) && IsMarkedToWrite(module, 223));
    write(225, true);
    write(226, true);
    // The store is one string over its items: everything behind its end stays as it is.
    const int blocks = id.GetTextBlockCount();
    for (int k = 0; k < blocks; ++k) {
        ModuleItem& item = items[Item::kCommentStoreFirst + k];
        if (item.data[2] == 0xFF)
            break;
        SetMark(item, ItemStatus::kToWrite);
        // A block with a gap is the last one of the string. A text of 30 characters fills two
        // blocks of 12 and half of a third, so three items are marked.
        if (HoldsEmptyByte(item, 2, 12))
            break;
    }
}

bool IsIPortIdentity(const Identity& id)
{
    return IsRegular(id) && id.hardwareType != 31 && Fw(id) >= kFirstWithIPort;
}

}  // namespace

// Rebuilds the write marks from scratch; couplers get their two coupler items, and bus interfaces
// only the texts. With `all`, empty items a regular module supports are written too, but the
// end-of-text rules still hold.
void ModuleData::MarkForProgramming(bool all)
{
    const Identity& id = *GetIdentity();
    // Requests are cancelled along with old write marks. A leftover write mark would also make the
    // rules for second halves admit items whose first half is not being written.
    for (ModuleItem& item : items)
        item.status &= static_cast<std::uint16_t>(~(ItemStatus::kToWrite | ItemStatus::kToRequest));
    MarkTextsForWrite(*this, id);
    if (IsSegmentCoupler(id)) {
        SetMark(items[37], ItemStatus::kToWrite);
        SetMark(items[38], ItemStatus::kToWrite);
    } else if (IsRegular(id)) {
        // In item order, so a rule that follows an earlier item sees that item's mark.
        for (const WriteRule& rule : kRegularWriteRules)
            for (int i = rule.first; i <= rule.last; ++i)
                if (rule.admit(*this, id, i, all))
                    SetMark(items[i], ItemStatus::kToWrite);
    }
    // Can be set without looking at the items, because 225 and 226 are marked in every case.
    flags |= ModuleFlag::kHasItemsToWrite;
    if (IsIPortIdentity(id))
        for (auto& device : devices)
            if (device && (device->state & DeviceState::kEdited))
                device->MarkForWrite();
}

// Returns false, with nothing changed, when the module may not be read now. Otherwise it replaces
// the old read marks, so every item is judged afresh from the identity.
bool ModuleData::MarkForRead(bool readScenesNow, bool scanRunning, bool readOption)
{
    const Identity& id = *GetIdentity();
    const auto serial = std::span(items[Item::kIdentity].data).subspan(1, 6);
    // A serial number of six zero bytes means the identity is not known yet. Everything below
    // depends on hardware type and firmware, so only the identity and the last stamp are
    // requested, and the marked-for-read flag stays as it was.
    if (std::ranges::all_of(serial, [](std::uint8_t b) { return b == 0; })) {
        SetMark(items[Item::kIdentity], ItemStatus::kToRequest);
        SetMark(items[Item::kStampLast], ItemStatus::kToRequest);
        return true;
    }
    // Pending writes refuse the read, since the next loop would wipe their marks. The other two
    // parts demand a module that is plainly present and whose ID is not in doubt.
    if ((flags & (ModuleFlag::kReadState | ModuleFlag::kDoubleIdUnsettled | ModuleFlag::kHasItemsToWrite)) !=
            ModuleFlag::kPresent || (scanRunning && IsSegmentCoupler(id)))
        return false;

    for (ModuleItem& item : items)
        item.status &= static_cast<std::uint16_t>(~(ItemStatus::kEdited | ItemStatus::kToWrite));
    const auto clear = [&](int first, int last) { ClearItemStatusBits(first, last, kReadMarksAndFile); };
    const auto request = [&](int i) { SetMark(items[i], ItemStatus::kToRequest); };
    const auto absent = [&](int first, int last) { SetItemStatusBits(first, last, ItemStatus::kNotPresent); };
    if (scanRunning) {
        // A scan keeps the names and stamps it has already received.
        clear(1, 219);
        clear(227, kItemCount - 1);
        for (int i = Item::kNameFirst; i <= Item::kStampPrevious; ++i)
            if (!(items[i].status & ItemStatus::kReceived))
                request(i);
    } else {
        // Item 225 is left out of both clearing and requesting; item 226 keeps its old marks and
        // is requested on top of them.
        clear(1, 224);
        clear(227, kItemCount - 1);
        for (int i : {220, 221, 222, 223, 224, 226})
            request(i);
    }
    absent(312, 315);
    const int blocks = id.GetTextBlockCount();
    // The store has 85 places. Those past the module's own block count are marked not present, so
    // each place gets one of the two marks.
    for (int k = 0; k < 85; ++k)
        SetMark(items[Item::kCommentStoreFirst + k], k < blocks ? ItemStatus::kToRequest : ItemStatus::kNotPresent);
    request(417);
    SetMark(items[418], IsRegular(id) && Fw(id) >= kFirstWithExtendedDiagnostics ? ItemStatus::kToRequest : ItemStatus::kNotPresent);

    if (!IsRegular(id)) {
        // Couplers have items 37 and 38, bus interfaces have neither; the remaining parameter
        // items are absent for both.
        const std::uint16_t couplerItems = IsSegmentCoupler(id) ? ItemStatus::kToRequest : ItemStatus::kNotPresent;
        SetMark(items[37], couplerItems);
        SetMark(items[38], couplerItems);
        absent(1, 36);
        absent(39, 219);
        absent(Item::kLightSceneFirst, Item::kSceneMask);
    } else {
        for (const ReadRule& rule : kReadRules)
            for (int i = rule.first; i <= rule.last; ++i)
                SetMark(items[i], rule.has(id) ? rule.mark : ItemStatus::kNotPresent);
        // Keys and light scenes are not in the read table, so these two calls must supply their
        // marks.
        MarkKeysToRead();
        MarkLightScenesToRead(!readScenesNow);
        if (IsIPortIdentity(id))
            for (auto& device : devices)
                if (device)
                    device->MarkForRead();
    }
    // The flag has the opposite sense of the parameter: it is set when the option is not to be
    // read.
    if (readOption)
        flags &= ~ModuleFlag::kReadWithoutOption;
    else
        flags |= ModuleFlag::kReadWithoutOption;
    flags |= ModuleFlag::kMarkedForRead;
    return true;
}

// Works from the identity passed in, not from GetIdentity(). Nothing is requested from the bus: an
// item the module has becomes edited.
void ModuleData::MarkItemsForNewModule(const ModuleIdentity& id)
{
    const auto mark = [&](int i, bool has) {
        ModuleItem& item = items[i];
        // Swaps the two marks so that exactly one of them is set, and keeps the other status bits.
        // A later call for the same item therefore overrides an earlier one.
        item.status = static_cast<std::uint16_t>((item.status & ~(ItemStatus::kEdited | ItemStatus::kNotPresent)) |
                                                 (has ? ItemStatus::kEdited : ItemStatus::kNotPresent));
        // Keys and light scenes a module lacks hold nothing, so no view shows stale bytes.
        const bool cleared = (i >= Item::kKeyFirst && i <= Item::kKeyLast) || (i >= Item::kLightSceneFirst && i <= 415);
        if (!has && cleared)
            item.data.fill(0xFF);
    };
    const int blocks = id.GetTextBlockCount();
    for (int i = Item::kNameFirst; i <= Item::kCommentFirst + 2; ++i)
        mark(i, true);
    for (int i = 312; i <= 315; ++i)
        mark(i, false);
    for (int k = 0; k < 85; ++k)
        mark(Item::kCommentStoreFirst + k, k < blocks);
    // Items 417 and 418 are granted only to modules whose comment store has the full 85 blocks.
    mark(417, blocks >= 85);
    mark(418, blocks >= 85);
    if (!IsRegular(id)) {
        mark(37, IsSegmentCoupler(id));
        mark(38, IsSegmentCoupler(id));
        for (int i = 1; i <= 36; ++i)
            mark(i, false);
        for (int i = 39; i <= 219; ++i)
            mark(i, false);
        for (int i = Item::kLightSceneFirst; i <= Item::kSceneMask; ++i)
            mark(i, false);
        return;
    }
    for (const NewModuleRule& rule : kNewModuleRules)
        for (int i = rule.first; i <= rule.last; ++i)
            mark(i, rule.has(id, i));
}

// Unlike MarkForRead, it does not refuse when writes are pending, because the bits it clears do
// not include the edit and write marks. Of the items, it requests only number 6.
bool ModuleData::PrepareFullRead()
{
    const Identity& id = *GetIdentity();
    if ((flags & (ModuleFlag::kReadState | ModuleFlag::kDoubleIdUnsettled)) != ModuleFlag::kPresent)
        return false;
    ClearItemStatusBits(1, 224, kReadMarks);
    ClearItemStatusBits(227, Item::kSceneMask, kReadMarks);
    const auto absent = [&](int first, int last) { SetItemStatusBits(first, last, ItemStatus::kNotPresent); };
    // Items 6 to 12 depend on three firmware steps: before the first all are absent, before the
    // second 11 and 12, before the third only 12.
    if (!IsRegular(id) || Fw(id) < kFirstWithNewVariables) {
        absent(6, 12);
    } else {
        SetMark(items[6], ItemStatus::kToRequest);
        if (Fw(id) < kFirstWithVariableItem11)
            absent(11, 12);
        else if (Fw(id) < kFirstWithVariableItem12)
            absent(12, 12);
    }
    if (IsIPortIdentity(id)) {
        for (auto& device : devices)
            if (device)
                device->MarkForRead();
        // The devices have just been marked for reading again, so the module no longer counts as
        // in step.
        flags &= ~ModuleFlag::kInStep;
    }
    flags |= ModuleFlag::kReadWithoutOption | ModuleFlag::kMarkedForRead;
    return true;
}

// moduledatareadcascades.cpp — the item reads that follow other items: keys, light scenes, transponder codes, T-Port mapping.
#include "database/moduledata.h"

namespace {

// Works out which items a read still has to fetch when that depends on the firmware, the number of
// key tables or an item read earlier. The marking methods rewrite the request marks in the item
// status, and the light scene mask and the transponder enable item then take out what holds
// nothing. AreCascadesFinished goes over the same status words to tell whether something is still
// open. The mask and enable items must have arrived before their followers are marked from them.
constexpr int kTPortCheckedLast = 21;

// MarkKeysToRead drops these together before setting one, so a key item never keeps an older,
// contradicting request mark.
constexpr std::uint16_t kRequestMarks =
    ItemStatus::kNotNeeded | ItemStatus::kOnDemand | ItemStatus::kNotPresent | ItemStatus::kToRequest;

// The drop is applied before the mark, so a bit named in both ends up set. Callers rely on this
// when they pass a whole group as the drop.
void Remark(ModuleItem& item, std::uint16_t drop, std::uint16_t mark)
{
    item.status = static_cast<std::uint16_t>((item.status & ~drop) | mark);
}

bool IsSettled(const ModuleItem& item)
{
    return (item.status & ItemStatus::kSettled) != 0;
}

// Items the module lacks or reads separately never hold a cascade up.
bool AllSettled(const ModuleData& module, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        const ModuleItem& item = module.items[static_cast<std::size_t>(i)];
        if (!(item.status & (ItemStatus::kNotPresent | ItemStatus::kOnDemand)) && !IsSettled(item))
            return false;
    }
    return true;
}

int SceneCount(ModuleData& module)
{
    if (module.IsCoupler())
        return 0;
    const std::int32_t fw = module.Firmware();
    return fw >= kFirstWithTenScenes ? 10 : fw >= kFirstWithFiveScenes ? 5 : 0;
}

// Two enable bits per code pair: both set means both codes are off and the item holds nothing.
void MarkTransponderGroup(ModuleData& module, int firstItem, std::uint8_t enableBits)
{
    // Bits 0..1 belong to the first item, bits 6..7 to the fourth, where 192 or more means that
    // both top bits are set. With 0xC3 the first and fourth items are not needed and the two
    // between are requested.
    for (int k = 0; k < 4; ++k) {
        const bool off = k < 3 ? ((enableBits >> (2 * k)) & 0x3) == 0x3 : enableBits >= 192;
        Remark(module.items[static_cast<std::size_t>(firstItem + k)], ItemStatus::kNotNeeded | ItemStatus::kToRequest,
               off ? ItemStatus::kNotNeeded : ItemStatus::kToRequest);
    }
}

}  // namespace

// Each key table takes 16 items, and the upper eight exist only with the second key action. With
// two tables, offset 24 is table 1, second half, so it is requested only from that firmware on;
// offset 32 is table 2 and not present.
void ModuleData::MarkKeysToRead()
{
    const bool coupler = IsCoupler();
    const int tables = GetIdentity()->GetKeyTableCount();
    const bool secondAction = !coupler && Firmware() >= kFirstWithSecondKeyAction;
    Remark(items[Item::kKeyMaskFirst], kRequestMarks, coupler ? ItemStatus::kNotPresent : ItemStatus::kToRequest);
    Remark(items[Item::kKeyMaskSecond], kRequestMarks, secondAction ? ItemStatus::kToRequest : ItemStatus::kNotPresent);
    for (int i = Item::kKeyFirst; i <= Item::kKeyLast; ++i) {
        const int table = (i - Item::kKeyFirst) / 16;
        const bool second = (i - Item::kKeyFirst) % 16 >= 8;
        ModuleItem& item = items[static_cast<std::size_t>(i)];
        if (table < tables && (!second || secondAction)) {
            Remark(item, kRequestMarks, ItemStatus::kToRequest);
        } else {
            Remark(item, kRequestMarks, ItemStatus::kNotPresent);
            // Leaves no bytes of an earlier read behind in an item the module does not have.
            item.data.fill(0xFF);
        }
    }
}

// Returns true only if something was marked for the current read; marking on demand leaves the
// module flags alone.
bool ModuleData::MarkLightScenesToRead(bool onDemand)
{
    const int count = SceneCount(*this);
    const std::uint16_t wanted = onDemand ? ItemStatus::kOnDemand : ItemStatus::kToRequest;
    // kNotNeeded is not dropped, so a register that ApplyLightSceneMask ruled out stays ruled out.
    constexpr std::uint16_t kDrop = ItemStatus::kOnDemand | ItemStatus::kNotPresent | ItemStatus::kToRequest;
    bool toRequest = false;
    for (int i = Item::kLightSceneFirst; i <= Item::kLightSceneLast; ++i) {
        // The items lie register by register with ten scenes each. With five scenes, offset 17 is
        // register 1, scene 7, and so not present.
        const bool has = (i - Item::kLightSceneFirst) % 10 < count;
        Remark(items[static_cast<std::size_t>(i)], kDrop, has ? wanted : ItemStatus::kNotPresent);
        toRequest = toRequest || (has && !onDemand);
    }
    const bool mask = !IsCoupler() && Firmware() >= kFirstWithSceneMask;
    Remark(items[Item::kSceneMask], kDrop, mask ? wanted : ItemStatus::kNotPresent);
    toRequest = toRequest || (mask && !onDemand);
    if (toRequest) {
        // With kReadComplete cleared, CheckReadComplete goes through the items again during a read
        // pass.
        flags &= ~(ModuleFlag::kInStep | ModuleFlag::kReadComplete);
        flags |= ModuleFlag::kStateChanged;
    }
    return toRequest;
}

bool ModuleData::ApplyLightSceneMask()
{
    const ModuleItem& mask = items[Item::kSceneMask];
    if (!(mask.status & ItemStatus::kReceived))
        return false;
    const int count = SceneCount(*this);
    // One presence bit per (scene, register), scene-major, from bit 0 of data byte 1.
    for (int scene = 0; scene < 10; ++scene) {
        for (int reg = 0; reg < 10; ++reg) {
            // Scene 2, register 3 gives bit 23, which is bit 7 of data byte 3, while its item lies
            // at offset 32 because the items run register-major.
            const int bit = scene * 10 + reg;
            ModuleItem& item = items[static_cast<std::size_t>(Item::kLightSceneFirst + 10 * reg + scene)];
            if (scene >= count)
                item.status |= ItemStatus::kNotPresent;
            else if (!(mask.data[static_cast<std::size_t>(1 + bit / 8)] >> (bit % 8) & 1))
                item.status |= ItemStatus::kNotNeeded;
        }
    }
    return true;
}

void ModuleData::UpdateTransponderItems()
{
    const ModuleItem& enable = items[Item::kTransponderEnable];
    MarkTransponderGroup(*this, Item::kTransponderFirst, enable.data[5]);
    MarkTransponderGroup(*this, Item::kTransponderFirst + 4, enable.data[4]);
}

bool ModuleData::UpdateTPortMappingItems()
{
    const bool coupler = IsCoupler();
    const std::int32_t fw = Firmware();
    // An unknown item 2 gives 255, which lies outside the panel range, so nothing is requested
    // before that item is read.
    const int panel = items[2].IsKnown() ? items[2].data[1] : 255;
    const bool mapped = panel >= 193 && panel <= 200 && panel != 195 && !coupler && fw >= kFirstWithTPortMapping;
    for (int i = Item::kTPortFirst; i <= Item::kTPortLast; ++i) {
        ModuleItem& item = items[static_cast<std::size_t>(i)];
        if (mapped)
            Remark(item, ItemStatus::kNotNeeded | ItemStatus::kNotPresent, ItemStatus::kToRequest);
        else
            Remark(item, ItemStatus::kToRequest,
                   !coupler && fw >= kFirstWithTPortMapping ? ItemStatus::kNotNeeded : ItemStatus::kNotPresent);
    }
    return mapped;
}

bool ModuleData::IsUnsolicitedItem(int item) const
{
    return item == Item::kIdentity || item == Item::kKeyMaskSecond || (item >= Item::kNameFirst && item <= 224);
}

// The light scenes follow a looser rule than the other ranges: an item holds the cascade up only
// if kToRequest is the sole one of the tested marks. One without a request mark passes here but
// would fail in AllSettled unless it is settled, absent or on demand.
bool ModuleData::AreCascadesFinished() const
{
    if (!AllSettled(*this, Item::kKeyFirst, Item::kKeyLast) || !AllSettled(*this, Item::kNameFirst, Item::kCommentStoreLast) ||
        !AllSettled(*this, Item::kTransponderFirst, Item::kTransponderEnable) || !AllSettled(*this, Item::kTPortFirst, kTPortCheckedLast))
        return false;
    for (int i = Item::kLightSceneFirst; i <= Item::kLightSceneLast; ++i)
        if ((items[static_cast<std::size_t>(i)].status & (ItemStatus::kAlwaysValid | ItemStatus::kEdited |
                                                          ItemStatus::kFromFile | ItemStatus::kToRequest |
                                                          ItemStatus::kNotNeeded |
                                                          ItemStatus::kReceived)) == ItemStatus::kToRequest)
            return false;
    return true;
}

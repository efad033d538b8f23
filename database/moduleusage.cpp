// moduleusage.cpp — the usage summary: how many of each resource a module has and how many it uses.
#include "database/moduleusage.h"

#include <algorithm>
#include <bit>

#include "database/allmoduledata.h"
#include "database/modulelamps.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Counts, for one module, how many of each resource are in use and how many its identity offers.
// GetModuleUsageSummary holds the model lock while Summarise fills the pairs, partly through the
// helpers for keys, outputs, thresholds, regulators and scenes. Use is mostly read from the raw
// item bytes, where 0xFF or a field of all ones means unused and an unknown item adds nothing. The
// firmware date selects between item layouts, so the used count and the available count of a
// resource must follow the same date limits.
constexpr int kKeyTableLimit = 10;
constexpr int kFirstKeyItem = 59;
constexpr int kSecondKeyItem = 67;
// A table spans 16 items, with its second commands starting 8 items after the first ones. Key 2 of
// table 1 has its first command in item 59 + 16 + 2 = 77 and its second in item 85.
constexpr int kKeyTableStride = 16;
constexpr int kKeyCommandByte = 3;


constexpr int kThresholdRegisters = 4;
constexpr int kRegulators = 2;
constexpr int kSumSlots = 6;
constexpr int kSceneRegisters = 10;

// Lets the rows read like the item tables they come from.
class Items {
public:
    explicit Items(const ModuleData& module) : module_(module) {}
    bool Known(int item) const { return module_.items[item].IsKnown(); }
    std::uint8_t Byte(int item, int d) const { return module_.items[item].data[d]; }
    std::uint16_t Word(int item, int d) const { return static_cast<std::uint16_t>(Byte(item, d) << 8 | Byte(item, d + 1)); }
    bool IsSet(int item, int d) const { return Byte(item, d) != 0xFF; }

private:
    const ModuleData& module_;
};

std::uint8_t UsageCount(int n)
{
    // Keeps the low byte, so counts must stay below 256. Ten scene registers of ten scenes give
    // 100.
    return static_cast<std::uint8_t>(n);
}

void CountKeys(const Items& in, const ModuleIdentity& identity, ModuleUsageSummary& summary)
{
    using enum UsageResource;
    const int tables = std::min(identity.GetBaseKeyTableCount(), kKeyTableLimit);
    const bool second = identity.GetFirmwareDate() >= kFirstWithSecondKeyAction;
    const auto command = [&](int firstItem, int t, int k) {
        const int item = firstItem + kKeyTableStride * t + k;
        return in.Known(item) && in.IsSet(item, kKeyCommandByte);
    };
    int usedTables = 0, first = 0, secondUsed = 0;
    for (int t = 0; t < tables; ++t) {
        bool used = false;
        for (int k = 0; k < kKeysPerTable; ++k) {
            const bool a = command(kFirstKeyItem, t, k);
            // For older firmware the items at the second positions are not read as commands,
            // whatever they hold.
            const bool b = second && command(kSecondKeyItem, t, k);
            first += a;
            secondUsed += b;
            // One command of either kind on one key is enough to make the table count as used.
            used = used || a || b;
        }
        usedTables += used;
    }
    summary[KeyTables] = {UsageCount(usedTables), UsageCount(tables)};
    summary[FirstCommands] = {UsageCount(first), UsageCount(kKeysPerTable * tables)};
    summary[SecondCommands] = second ? UsagePair{UsageCount(secondUsed), UsageCount(kKeysPerTable * tables)} : UsagePair{};
}

int UsedOutputs(const Items& in, const ModuleIdentity& identity, int available)
{
    if (identity.GetFirmwareDate() >= kFirstWithNewOutputs) {
        const std::uint8_t type = identity.hardwareType;
        // For these hardware types the four outputs count as used without a look at the item, even
        // if it is unknown.
        if (type == 25 || type == 27 || type == 31)
            return 4;
        if (!in.Known(Item::kOutputs))
            return 0;
        int used = 0;
        // An output has one byte, from byte 2 on, and its low nibble 0x0F means unused. The high
        // nibble plays no part.
        for (int i = 0; i < available; ++i)
            used += (in.Byte(Item::kOutputs, 2 + i) & 0x0F) != 0x0F;
        return used;
    }
    if (!in.Known(Item::kOutputsOld))
        return 0;
    const std::uint8_t bits = in.Byte(Item::kOutputsOld, 1);
    // Two outputs share one byte as three-bit fields, and all ones means unused. 0x3A has 2 in the
    // low field and 7 in the upper one, which gives one used output.
    return ((bits & 0x07) != 0x07) + ((bits & 0x38) != 0x38);
}

int UsedThresholds(const Items& in, std::int32_t firmware)
{
    int used = 0;
    if (firmware >= kFirstWithExtendedRegulators) {
        for (int r = 0; r < kThresholdRegisters; ++r) {
            const int item = Item::kThresholdLimitFirst + r;
            // A register spans two items, four apart. Its limits count only if both items are
            // known, the word at byte 12 is not 0xFFFF and byte 10 is set.
            if (!in.Known(item) || !in.Known(item + kThresholdRegisters) || in.Word(item, 12) == 0xFFFF ||
                !in.IsSet(item, 10))
                continue;
            for (int d = 2; d <= 8; d += 2)
                used += in.Word(item, d) != 0xFFFF;
        }
        return used;
    }
    if (!in.Known(Item::kThresholdLimitFirst) || in.Word(Item::kThresholdLimitFirst, 12) == 0xFFFF)
        return 0;
    // Older firmware has one register with five limits, so byte 10 starts the fifth limit here,
    // while the newer layout tests it as a condition.
    for (int d = 2; d <= 10; d += 2)
        used += in.Word(Item::kThresholdLimitFirst, d) != 0xFFFF;
    return used;
}

int UsedRegulators(const Items& in, std::int32_t firmware)
{
    // The two bytes that show a regulator in use lie in the second item of its pair: bytes 2 and 3
    // with extended regulators, otherwise 4 and 5. Both must differ from 0xFF.
    const int firstSetByte = firmware >= kFirstWithExtendedRegulators ? 2 : 4;
    int used = 0;
    for (int i = 0; i < kRegulators; ++i) {
        const int a = Item::kRegulatorFirst + 2 * i;
        used += in.Known(a) && in.Known(a + 1) && in.IsSet(a + 1, firstSetByte) && in.IsSet(a + 1, firstSetByte + 1);
    }
    return used;
}

int UsageSceneCount(const ModuleIdentity& identity)
{
    const std::int32_t firmware = identity.GetFirmwareDate();
    if (identity.IsCouplerOrInterface())
        return 0;
    // The newer limit must be tested first, since firmware with ten scenes also passes the test
    // for five.
    return firmware >= kFirstWithTenScenes ? 10 : firmware >= kFirstWithFiveScenes ? 5 : 0;
}

int UsedScenes(const Items& in, int scenes)
{
    int used = 0;
    for (int t = 0; t < kSceneRegisters; ++t)
        for (int s = 0; s < scenes; ++s) {
            // The step between registers stays ten items even when the firmware has five scenes,
            // so the items for scenes 5 to 9 are skipped then.
            const int item = Item::kLightSceneFirst + kSceneRegisters * t + s;
            // A scene counts only when all four bytes are set; a partly filled one is left out.
            used += in.Known(item) && in.IsSet(item, 3) && in.IsSet(item, 5) && in.IsSet(item, 7) && in.IsSet(item, 9);
        }
    return used;
}

void Summarise(ModuleData& module, ModuleUsageSummary& summary)
{
    using enum UsageResource;
    const ModuleIdentity& identity = *module.GetIdentity();
    const std::int32_t firmware = identity.GetFirmwareDate();
    const bool coupler = identity.IsCouplerOrInterface();
    const Items in(module);

    CountKeys(in, identity, summary);
    const int outputs = identity.GetOutputCount();
    summary[Outputs] = {UsageCount(UsedOutputs(in, identity, outputs)), UsageCount(outputs)};
    summary[TPort] = {UsageCount(in.Known(Item::kPort) && in.IsSet(Item::kPort, 1)), UsageCount(identity.HasTPort())};
    // No item is consulted here: the port counts as used as soon as the module has it.
    summary[IPort] = identity.HasIPort() ? UsagePair{1, 1} : UsagePair{};
    // Empty slots come in three forms: no device record, type 0 and type 0xFF.
    const int devices = static_cast<int>(std::ranges::count_if(module.devices, [](const auto& device) {
        return device && device->type != 0 && device->type != 0xFF;
    }));
    summary[IPortDevices] = {UsageCount(devices), UsageCount(identity.SupportsIPort() ? kDeviceSlotCount : 0)};
    // Either byte can show use: byte 1 being set, or the top two bits of byte 2 not both being
    // one.
    const bool pPortUsed = in.Known(Item::kPPort) && (in.IsSet(Item::kPPort, 1) || (in.Byte(Item::kPPort, 2) & 0xC0) != 0xC0);
    summary[PPort] = {UsageCount(pPortUsed), UsageCount(identity.HasPPort())};
    if (identity.HasNewVariables()) {
        int used = 0;
        for (int d = 2; d <= 13; ++d)
            used += in.Known(Item::kVariableFirst) && in.IsSet(Item::kVariableFirst, d);
        summary[Variables] = {UsageCount(used), 12};
    } else {
        summary[Variables] = {3, 3};   // the fixed variables of older firmware and couplers
    }
    const int thresholds = coupler ? 0 : firmware >= kFirstWithExtendedRegulators ? 16 : 5;
    summary[Thresholds] = {UsageCount(UsedThresholds(in, firmware)), UsageCount(thresholds)};
    summary[Regulators] = {UsageCount(UsedRegulators(in, firmware)), UsageCount(identity.HasRegulators() ? kRegulators : 0)};
    int lamps = 0;
    for (int i = 0; i < kModuleLampCount; ++i) {
        // An item holds three lamps of four bytes. Lamp 4 is in the second lamp item at byte 2 + 4
        // * 1 = 6, and a clear top bit there means used.
        const int item = Item::kLampFirst + i / 3;
        lamps += in.Known(item) && !(in.Byte(item, 2 + 4 * (i % 3)) & 0x80);
    }
    summary[Lamps] = {UsageCount(lamps), UsageCount(identity.HasLamps() ? kModuleLampCount : 0)};
    int sums = 0;
    for (int i = 0; i < kSumSlots; ++i)
        sums += in.Known(Item::kSums) && in.IsSet(Item::kSums, 2 + 2 * i) && in.IsSet(Item::kSums, 3 + 2 * i);
    summary[Sums] = {UsageCount(sums), UsageCount(identity.GetSumCount())};
    summary[Timer] = {UsageCount(in.Known(Item::kTimer) && in.IsSet(Item::kTimer, 2)), UsageCount(identity.HasTimer())};
    // A zero bit marks a code in use, so the inverted word is counted: 0xFFFC gives 2. The cast
    // drops the upper bits that the inversion sets after promotion to int.
    const int codes = in.Known(Item::kTransponderEnable)
                          ? std::popcount(static_cast<std::uint16_t>(~in.Word(Item::kTransponderEnable, 4)))
                          : 0;
    summary[TransponderCodes] = {UsageCount(codes), UsageCount(identity.HasTransponder() ? 16 : 0)};
    const int scenes = UsageSceneCount(identity);
    summary[LightScenes] = {UsageCount(UsedScenes(in, scenes)), UsageCount(kSceneRegisters * scenes)};
}

}  // namespace

ModuleUsageSummary GetModuleUsageSummary(AllModuleData& model, int segment, int module)
{
    ModuleUsageSummary summary;
    auto lock = model.Lock();
    if (ModuleData* record = model.GetModuleUnlocked(segment, module))
        Summarise(*record, summary);
    return summary;
}

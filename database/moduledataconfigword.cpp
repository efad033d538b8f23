// moduledataconfigword.cpp — the configuration word, the feature bits, the mains option and the step-mode adaptation.
#include <fmt/format.h>

#include <algorithm>

#include "database/moduledata.h"
#include "telegramtexts/modulefeaturetable.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Reads and writes a module's configuration word and derives the feature nibble and the
// mains-frequency setting from it. Reading goes through one decoder, so the step-mode bit that
// older firmware lacks comes out the same for GetConfigWord and GetFeatureNibble. A successful
// write ends with an edit mark on the item and a stale mark in the feature table. The last method
// works on the key tables instead: it rescales the levels in commands aimed at one target.
constexpr int kProjectCategory = 201;
constexpr int kOptionUnsupported = 228;
constexpr int kConfigUnknown = 226;

// Bytes 1 and 2 give the low 16 bits, and only the top two bits of byte 3 count, as bits 22 and
// 23. Bytes 0x12, 0x34, 0xDF give 0xC03412. Firmware before the step-mode bit has it forced on,
// whatever the item holds.
std::uint32_t DecodeConfigWord(const ModuleItem& item, std::int32_t firmware)
{
    const auto& d = item.data;
    std::uint32_t word = static_cast<std::uint32_t>(d[3] & 0xC0) << 16 | static_cast<std::uint32_t>(d[2]) << 8 | d[1];
    if (firmware < kFirstWithStepModeBit)
        word |= kStepModeBit;
    return word;
}

// Command codes whose first parameter is a level in the module's step mode.
bool IsLevelCommand(std::uint8_t code)
{
    return code == 3 || code == 4 || code == 5 || code == 35;
}

// Levels from 200 on are codes and stay as they are. Scaling up clamps at the byte's top instead
// of wrapping round to a small level.
std::uint8_t AdaptLevel(std::uint8_t level, bool divide)
{
    if (level >= 200)
        return level;
    // The division drops the remainder: 199 becomes 49. Upwards, 60 becomes 240, while 64 would be
    // 256 and is held at 255.
    return divide ? static_cast<std::uint8_t>(level / 4) : static_cast<std::uint8_t>(std::min(level * 4, 0xFF));
}

}  // namespace

bool ModuleData::GetConfigWord(std::uint32_t& word)
{
    if (IsCoupler() || !items[Item::kConfigWord].IsKnown())
        return false;
    word = DecodeConfigWord(items[Item::kConfigWord], Firmware());
    return true;
}

bool ModuleData::SetConfigWord(std::uint32_t word)
{
    if (IsCoupler())
        return false;
    auto& d = items[Item::kConfigWord].data;
    d[1] = static_cast<std::uint8_t>(word);
    // Bits 3 to 5 of this byte are forced on, and the decoder does not mask them. Writing 0xC03412
    // stores 0x12, 0x3C, 0xDF and reads back as 0xC03C12.
    d[2] = static_cast<std::uint8_t>(word >> 8 | 0x38 | (Firmware() < kFirstWithStepModeBit ? 0x40 : 0));
    d[3] = static_cast<std::uint8_t>(word >> 16 | 0x1F);
    MarkItemEdited(Item::kConfigWord);
    MarkFeaturesStale();
    return true;
}

void ModuleData::MarkFeaturesStale() const
{
    // Telegrams of the own segment carry segment 0, so its row 0 may hold this module too;
    // a needless stale mark only costs one refresh.
    ModuleFeatures().MarkStale(static_cast<int>(segment), static_cast<int>(moduleId));
    ModuleFeatures().MarkStale(0, static_cast<int>(moduleId));
}

bool ModuleData::GetFeatureNibble(std::uint8_t& nibbles)
{
    const std::int32_t firmware = Firmware();
    std::uint8_t bits = 0;
    if (firmware >= kFirstWithNewVariables)
        bits |= 1;
    if (GetIdentity()->GetOutputCount() == 4)
        bits |= 2;
    // Only newer firmware needs the item here, since the decoder supplies the bit for older
    // firmware by itself. On failure the caller's byte stays untouched.
    if (firmware >= kFirstWithStepModeBit && !items[Item::kConfigWord].IsKnown())
        return false;
    if (DecodeConfigWord(items[Item::kConfigWord], firmware) & kStepModeBit)
        bits |= 4;
    // Two modules share one byte: odd IDs own the low nibble, even IDs the high one, and the
    // neighbour's half is kept. Module 5 with bits 5 turns 0xA0 into 0xA5.
    nibbles = moduleId % 2 == 1 ? static_cast<std::uint8_t>((nibbles & 0xF0) | bits)
                                : static_cast<std::uint8_t>((nibbles & 0x0F) | bits << 4);
    return true;
}

bool ModuleData::ApplyProjectOption(bool sixtyHz, bool severalSegments, std::vector<DeferredReport>& reports)
{
    if (IsCoupler())
        return true;
    // Returns false so that a caller can queue the report and leave in one statement.
    const auto refuse = [&](int code) {
        const std::string prefix = severalSegments ? fmt::format("S{} ", segment) : std::string();
        reports.push_back({1, kProjectCategory, code, fmt::format("{}M{}", prefix, moduleId), 0});
        return false;
    };
    if (sixtyHz && Firmware() < kFirstWithMainsOption)
        return refuse(kOptionUnsupported);
    std::uint32_t word = 0;
    if (!GetConfigWord(word))
        return refuse(kConfigUnknown);
    const std::uint32_t wanted = sixtyHz ? word & ~kFiftyHzBit : word | kFiftyHzBit;
    // An unchanged word is not written, so a module that already has the right setting gets no
    // edit mark.
    if (wanted != word)
        SetConfigWord(wanted);
    return true;
}

bool ModuleData::AdaptKeyCommandsForTarget(int targetSegment, int targetModule, bool divide)
{
    bool adapted = false;
    SettingsRecord settings;
    GetSettingsRecord(settings);
    const int groupCount = std::min<int>(settings.groupCount, kSettingsGroupMax);
    const auto inGroups = [&](std::uint8_t group) {
        return std::find(settings.groups.begin(), settings.groups.begin() + groupCount, group) !=
               settings.groups.begin() + groupCount;
    };
    const int tables = GetIdentity()->GetKeyTableCount();
    const int actions = GetIdentity()->SupportsSecondKeyAction() ? 2 : 1;
    for (int table = 0; table < tables; ++table) {
        for (int key = 0; key < kKeysPerTable; ++key) {
            for (int action = 0; action < actions; ++action) {
                KeyEntry entry;
                if (!GetKeyCommand(table, key, action, entry) || !entry.valid)
                    continue;
                // Zero in an entry stands for the module's own segment or its own ID, so both are
                // resolved before they are compared with the target.
                const int entrySegment = entry.targetSegment == 0 ? static_cast<int>(segment) : entry.targetSegment;
                const int entryModule = entry.target == 0 ? static_cast<int>(moduleId) : entry.target;
                if (entrySegment != targetSegment)
                    continue;
                if (entry.groupFlag ? !inGroups(entry.target) : entryModule != targetModule)
                    continue;
                bool changed = false;
                for (KeyCommand& command : entry.commands) {
                    if (!IsLevelCommand(command.code))
                        continue;
                    const std::uint8_t adapted = AdaptLevel(command.param1, divide);
                    changed = changed || adapted != command.param1;
                    command.param1 = adapted;
                }
                // Levels from 200 on and zero come out unchanged, so an entry holding only those
                // is not written back.
                if (changed) {
                    SetKeyCommand(table, key, action, entry);
                    ModuleFeatures().Reset();
                    adapted = true;
                }
            }
        }
    }
    return adapted;
}

// simulatedwrites.cpp — what a simulated module keeps of the programming telegrams it takes.
#include "tests/sim/simulatedwrites.h"

#include <algorithm>

#include "database/itemtable.h"
#include "protocol/commandcodes.h"
#include "protocol/telegramframe.h"

namespace {

constexpr std::uint8_t kKeyMaskWrite = 0xF0;
constexpr std::uint8_t kKeyMaskSecondWrite = 0xE0;
constexpr std::uint8_t kSettingsCommand = 0x7B;   // the settings record's group list
constexpr std::uint8_t kTextWrite = 0xFC;
constexpr std::uint8_t kSceneMaskTable = 0x90;
constexpr std::uint8_t kSettingsClear = 0xFD;
constexpr std::uint8_t kSettingsAddGroup = 0xFB;
constexpr std::uint8_t kLampsAndSums = 0xED;
constexpr std::uint8_t kLampsEnd = 12;   // lamp and sum parts 0..11, three per item
constexpr std::uint8_t kTransponders = 0xE9;
constexpr std::uint8_t kMotorRunTimes = 0xE4;
constexpr int kGroupSlots = 12;

// The item a write of (command, sub-command, parameter) lands in, looked up as the reads
// name it; a sub-command of one item only names it whatever the parameter. -1 when none.
int ItemNamed(std::uint8_t command, std::uint8_t sub, std::uint8_t param)
{
    int only = -1;
    int count = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const ItemCode& code = ItemTable[static_cast<std::size_t>(i)];
        if (code.command != command || code.subCommand != sub)
            continue;
        if (code.param1 == param || code.param1 == 0xFF)
            return i;
        only = i;
        ++count;
    }
    return count == 1 ? only : -1;
}

// The configuration items take one byte per telegram: byte 8 numbers it (n for the item's data
// byte n - 1), byte 9 holds it.
int ConfigItem(std::uint8_t sub)
{
    switch (sub) {
    case 0xFC: return 1;
    case 0xFA: return 2;
    case 0xF9: return 3;
    case 0xF8: return 4;
    case 0xF7: return 5;
    default: return -1;
    }
}

class WriteStore {
public:
    WriteStore(SimulatedModule& module, const Telegram& request) : module_(module), b_(request.bytes) {}

    bool Parameter()
    {
        const std::uint8_t sub = b_[6];
        const std::uint8_t p = b_[7];
        if (const int item = ConfigItem(sub); item >= 0 && b_[8] >= 1 && b_[8] <= 13) {
            Data(item)[b_[8] - 1u] = b_[9];
            return true;
        }
        // A record written in parts answers under the number of its first part.
        if (sub == kLampsAndSums && p < kLampsEnd) {
            auto& d = Data(32 + p / 3);
            d[1] = static_cast<std::uint8_t>(p - p % 3);
            std::copy_n(b_.begin() + 8, 4, d.begin() + 2 + 4 * (p % 3));
            return true;
        }
        if (sub == kTransponders && p < 16) {
            auto& d = Data(Item::kTransponderFirst + p / 2);
            d[1] = static_cast<std::uint8_t>(p - p % 2);
            const std::size_t first = 2 + 6 * static_cast<std::size_t>(p % 2);
            d[first] = b_[8];
            std::copy_n(b_.begin() + 9, 5, d.begin() + static_cast<std::ptrdiff_t>(first) + 1);
            return true;
        }
        if (sub == kMotorRunTimes) {
            const int item = ItemNamed(Command::kParameter, sub, p);
            if (item < 0)
                return false;
            auto& d = Data(item);
            d[1] = p;
            std::copy_n(b_.begin() + 8, 4, d.begin() + 2);
            std::copy_n(b_.begin() + 13, 4, d.begin() + 6);
            return true;
        }
        return Tail(ItemNamed(Command::kParameter, sub, p), true);
    }

    bool Key()
    {
        const std::uint8_t sub = b_[6];
        if (sub == kKeyMaskWrite)
            return Tail(Item::kKeyMaskFirst, false);
        if (sub == kKeyMaskSecondWrite)
            return Tail(Item::kKeyMaskFirst + 1, false);
        return Tail(ItemNamed(Command::kKeyTable, static_cast<std::uint8_t>(0xFF - (sub >> 4)), b_[7]), true);
    }

    bool Text()
    {
        if (b_[6] == kTextWrite)
            return Tail(ItemNamed(Command::kText, 0xFF, b_[7]), true);
        if ((b_[6] & 0xF8) == 0x80 && b_[7] == 0xFF)
            return Tail(ItemNamed(Command::kText, 0xF1, b_[6] & 7), true);
        return false;
    }

    bool LightScene()
    {
        const std::uint8_t table = b_[6] & 0x7F;
        if (b_[6] == kSceneMaskTable)
            return Tail(Item::kSceneMask, true);
        return Tail(ItemNamed(Command::kLightScene, table, b_[7]), true);
    }

    // The group list: cleared, then one group per telegram into the next free place.
    bool Settings()
    {
        auto& d = Data(Item::kSettingsRecord);
        if (b_[6] == kSettingsClear) {
            std::fill(d.begin() + 2, d.end(), 0xFF);
        } else if (b_[6] == kSettingsAddGroup) {
            auto place = std::find(d.begin() + 2, d.end(), 0xFF);
            if (place == d.end())
                return false;
            *place = b_[7];
        } else {
            return false;
        }
        const auto groups = static_cast<std::uint8_t>(std::count_if(d.begin() + 2, d.end(), [](std::uint8_t g) { return g != 0xFF; }));
        d[0] = groups;
        d[1] = static_cast<std::uint8_t>(kGroupSlots - groups);
        return true;
    }

private:
    std::array<std::uint8_t, 14>& Data(int item)
    {
        auto [at, added] = module_.items.try_emplace(item);
        if (added)
            at->second.fill(0xFF);
        module_.written.insert(item);
        return at->second;
    }

    // Bytes 8..19 are the item's data bytes 2..13; an item written under its own index keeps it
    // in byte 1, as its read answers.
    bool Tail(int item, bool indexInByte1)
    {
        if (item <= Item::kIdentity)
            return false;
        auto& d = Data(item);
        if (indexInByte1 && ItemTable[static_cast<std::size_t>(item)].param1 == b_[7])
            d[1] = b_[7];
        std::copy_n(b_.begin() + 8, 12, d.begin() + 2);
        return true;
    }

    SimulatedModule& module_;
    const std::array<std::uint8_t, 20>& b_;
};

}  // namespace

bool IsProgrammingWrite(const Telegram& request)
{
    const auto& b = request.bytes;
    const int length = GetTelegramLength(request);
    if (!(b[1] & kHeaderAnswerWanted))
        return false;
    if (b[5] == kSettingsCommand)
        return length == 8 && (b[6] == kSettingsClear || b[6] == kSettingsAddGroup);
    if (length != 20)
        return false;
    return b[5] == Command::kKeyTable || b[5] == Command::kText || b[5] == Command::kLightScene ||
           (b[5] == Command::kParameter && b[6] != 0xFB);
}

bool StoreWrite(SimulatedModule& module, const Telegram& request)
{
    WriteStore store(module, request);
    switch (request.bytes[5]) {
    case Command::kParameter: return store.Parameter();
    case Command::kKeyTable: return store.Key();
    case Command::kText: return store.Text();
    case Command::kLightScene: return store.LightScene();
    case kSettingsCommand: return store.Settings();
    default: return false;
    }
}

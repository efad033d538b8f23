// telegramclass.cpp — sorts telegrams into acknowledgements, status, errors, commands and values.
#include "protocol/telegramclass.h"

#include <algorithm>
#include <initializer_list>

#include "protocol/telegramframe.h"

namespace {

// Sorts a telegram by its header, command byte and first two data bytes. ClassifyTelegram picks
// out garbage records first, then decodes the addresses, and last hands the command to the group 4
// rules or to CommandCategory, which passes the commands with finer rules on to helpers. The
// helpers keep no state and work on plain numbers, so the outcome depends on the telegram alone.
constexpr std::uint8_t kStatusGroup = 4;

bool IsGarbageRecord(const Telegram& t)
{
    const auto& b = t.bytes;
    // An all-zero buffer counts as garbage too, not only the 0xFF header; the byte count in byte 2
    // is not looked at.
    return b[0] == 0 && b[3] == 0 && b[4] == 0 && b[5] == 0 && (b[1] == 0 || b[1] == kGarbageHeader);
}

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::ranges::find(values, value) != values.end();
}

bool ValueInRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Telegrams to group 4 are the modules' status, value and error reports.
TelegramCategory StatusGroupCategory(int command, int d6)
{
    if (command == 0x64)
        return CategoryError;
    if (ValueInRange(command, 0x40, 0x4B))
        return d6 == 0x7F ? CategoryError : CategoryValue;
    return CategoryStatus;
}

TelegramCategory AcknowledgeCategory(int d6, int d7)
{
    if (ValueInRange(d6, 1, 4) || ValueInRange(d6, 8, 16) || ValueInRange(d6, 129, 131))
        return CategoryError;
    // Code 128 is settled by the second byte: 0 acknowledges, 3 is an error, 5 falls to other.
    if (d6 == 128) {
        if (d7 == 0)
            return CategoryAck;
        return ValueInRange(d7, 1, 4) ? CategoryError : CategoryOther;
    }
    return CategoryOther;
}

// Programming answers 0x76 and 0x7C: commands, except the patterns that report a refusal.
TelegramCategory ProgrammingCategory(int length, int d6, int d7)
{
    if (length == 8) {
        // Pairs outside this list stay commands: 81 with 0xFC is refused by its own clause, since
        // 0xFC lies above 128, while 81 with 3 matches nothing.
        const bool refused = OneOf(d6, {3, 4, 194, 253, 254})
                             || (ValueInRange(d6, 5, 128) && ValueInRange(d7, 5, 128))
                             || (d6 == 81 && OneOf(d7, {0xFC, 0xFD, 0xFF}))
                             || (d6 == 82 && d7 >= 0xFC) || (d6 == 83 && d7 == 0xFD)
                             || (d6 == 131 && OneOf(d7, {1, 0xFF})) || (d6 == 255 && d7 == 0);
        if (refused)
            return CategoryError;
    }
    if (length == 20 && (d6 == 0xC1 || (d6 == 0 && OneOf(d7, {2, 3}))))
        return CategoryError;
    return CategoryCommand;
}

TelegramCategory InterfaceCategory(int length, int d6, int d7)
{
    if (length == 8) {
        if (d6 == 8 && d7 == 0xFF)
            return CategoryError;
        return d6 == 4 ? CategoryCommand : CategoryOther;
    }
    if (length == 20)
        return OneOf(d6, {4, 8, 0x7F, 0xFF}) ? CategoryCommand : CategoryOther;
    return CategoryOther;
}

TelegramCategory CommandCategory(int command, int length, int d6, int d7)
{
    switch (command) {
    case 0x00:
        if (length == 6)
            return CategoryAck;
        return d6 == 0 ? CategoryCommand : CategoryError;
    case 0x10:
        return length > 8 ? CategoryCommand : CategoryOther;
    case 0x28:
        return CategoryValue;
    case 0x64:
        return AcknowledgeCategory(d6, d7);
    case 0x68:
        return CategoryStatus;
    case 0x6E:
        return d6 == 0x78 || d6 == 0xF8 ? CategoryCommand : CategoryOther;
    case 0x70:
    case 0x78:
    case 0x79:
    case 0x7A:
    case 0x7B:
    case 0x7E:
    case 0x7F:
        return CategoryCommand;
    case 0x76:
    case 0x7C:
        return ProgrammingCategory(length, d6, d7);
    case 0xFE:
        return InterfaceCategory(length, d6, d7);
    default:
        return CategoryOther;
    }
}

}  // namespace

bool ClassifyTelegram(const Telegram& telegram, TelegramClass& outClass)
{
    const auto& b = telegram.bytes;
    // Must precede the segment decoding: header 0xFF has both segment bits set and would be
    // rejected there.
    if (IsGarbageRecord(telegram)) {
        outClass = TelegramClass{0xFF, 0xFF, 0xFF, 0xFF, 0, CategoryGarbage, 0};
        return true;
    }
    outClass.category = CategoryOther;
    outClass.isGroup = (b[1] & kHeaderGroupTarget) != 0 ? 1 : 0;
    outClass.target = b[4];
    switch (b[1] & kHeaderSegmentMask) {
    case 0:
        outClass.sourceSegment = b[3];
        outClass.targetSegment = 0;
        break;
    case kHeaderTargetSegment:
    case kHeaderSegmentGroup:
        outClass.sourceSegment = 0;
        outClass.targetSegment = b[3];
        break;
    default:
        // By now category, isGroup and target are overwritten, while source and both segments keep
        // what the caller had in them.
        return false;
    }
    outClass.source = b[0];

    const int command = b[5];
    // In a 6-byte frame bytes 6 and 7 lie past its end but inside the buffer, so reading them
    // stays in bounds.
    const int d6 = b[6];
    const int d7 = b[7];
    // The group rules win over the command rules: 0x64 with 128 and 0 is an error to group 4 but
    // an acknowledgement to a module.
    if (outClass.isGroup != 0 && b[4] == kStatusGroup)
        outClass.category = StatusGroupCategory(command, d6);
    else
        outClass.category = CommandCategory(command, GetTelegramLength(telegram), d6, d7);
    return true;
}

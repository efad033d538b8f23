// moduleidentity.cpp — a module's serial number, firmware date and hardware type, and the features they give it.
#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

#include <algorithm>
#include <span>
#include <initializer_list>
#include <limits>

#include "common/datetimetext.h"
#include "platform/localtime.h"
#include "telegramtexts/nametables.h"

namespace {

// Reads serial number, firmware date and hardware type from a module's answer and derives from
// them what the module can do. Decode fills the fields first, because the queries work on them.
// Capability then searches a table sorted by rule, where a set of types and a packed date decide
// and the first fitting row wins. Decode itself ends with such a query, to accept only supported
// modules.
struct TypeRange {
    constexpr TypeRange(int type) : first(type), last(type) {}  // implicit: a lone type in a list
    constexpr TypeRange(int from, int to) : first(from), last(to) {}
    int first;
    int last;
};

// A set of hardware type codes 0..255.
class TypeSet {
public:
    // Braces matter here: an inner pair is a run with both ends included, while numbers directly
    // in the list are lone types. {12, 212} therefore holds two types and {{0, 255}} holds all
    // 256.
    constexpr TypeSet(std::initializer_list<TypeRange> ranges)
    {
        for (const TypeRange& range : ranges) {
            for (int type = range.first; type <= range.last; ++type)
                Add(type);
        }
    }
    // The types for which `holds` is true.
    constexpr explicit TypeSet(bool (*holds)(int))
    {
        // For the constexpr sets below this loop runs at compile time, so the function passed in
        // must be constexpr too.
        for (int type = 0; type <= 255; ++type) {
            if (holds(type))
                Add(type);
        }
    }
    // The one-byte argument keeps the word index within 0 to 3; type 212 is bit 20 of word 3.
    constexpr bool Contains(std::uint8_t type) const { return (words_[type / 64] >> (type % 64) & 1) != 0; }

private:
    // The one must be 64 bits wide, since the shift goes up to 63.
    constexpr void Add(int type) { words_[static_cast<std::size_t>(type / 64)] |= std::uint64_t{1} << (type % 64); }

    std::array<std::uint64_t, 4> words_{};
};

constexpr TypeSet kAnyType{{0, 255}};
constexpr TypeSet kCouplersAndInterfaces{IsCouplerOrInterfaceType};
constexpr TypeSet kWithoutIPort{IsTypeWithoutIPort};
constexpr TypeSet kWithoutTPort{12, 16, {30, 34}, 212};
constexpr TypeSet kWithoutLamps{4, 6, 9, 10, 12, 16, 33, 34, 212};

// No date is below this value, so a row with it depends on the type alone.
constexpr std::int32_t kAlways = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kForever = std::numeric_limits<std::int32_t>::max();
constexpr int kBaseKeyTables = -1;  // value: ask the rule BaseKeyTableCount

// For its rule, the first row whose types hold the module's type and whose firmware date
// is reached gives the answer; a module that no row takes gives 0.
struct RuleRow {
    CapabilityRule rule;
    TypeSet types;
    // Packed as year, month and day, one byte each, so that plain integer comparison follows the
    // calendar. The date itself is included.
    std::int32_t fromFirmware;
    int value;
};

// The rows name their rules without the enum's name; the using stays inside this class, so the
// rule names do not spill into the files a unity build compiles together with this one.
struct RuleTable {
    using enum CapabilityRule;
    // Within one rule the order decides. Rows that exclude types with a 0 stand before the
    // kAnyType rows, and later dates stand before earlier ones. A text block query for firmware
    // 0x190101 passes over the rows for 85 and 77 and stops at 53; with the oldest row first it
    // would get 26.
    static constexpr RuleRow kRows[] = {
        {IsRegularModule, kCouplersAndInterfaces, kAlways, 0},
        {IsRegularModule, kAnyType, kAlways, 1},
        {IsCouplerOrInterface, kCouplersAndInterfaces, kAlways, 1},
        {SupportsIPort, kWithoutIPort, kAlways, 0},
        {SupportsIPort, kAnyType, kFirstWithIPort, 1},
        {SupportsIPortFragments, kWithoutIPort, kAlways, 0},
        {SupportsIPortFragments, kAnyType, kFirstWithIPortFragments, 1},
        {HasExtendedDiagnostics, kCouplersAndInterfaces, kAlways, 0},
        {HasExtendedDiagnostics, kAnyType, kFirstWithExtendedDiagnostics, 1},
        {HasTPort, kWithoutTPort, kAlways, 0},
        {HasTPort, kAnyType, kAlways, 1},
        {HasPPort, {8, 9, 30, 31}, kAlways, 1},
        {HasPPort, {14}, 0x080717, 1},
        {HasPPort, {7, 11, 15, {17, 29}, 32}, kFirstWithPPort, 1},
        {HasPortKeyInputs, {7, 11, 17, 18, 19, 23, 25, 26, 27, 31}, kFirstWithPPort, 1},
        {HasLamps, kWithoutLamps, kAlways, 0},
        {HasLamps, kAnyType, kFirstWithLamps, 1},
        {SumCount, kWithoutLamps, kAlways, 0},
        {SumCount, kAnyType, kFirstWithSixSums, 6},
        {SumCount, kAnyType, kFirstWithLamps, 4},
        {OutputCount, kCouplersAndInterfaces, kAlways, 0},
        {OutputCount, kAnyType, kFirstWithFourOutputs, 4},
        {OutputCount, kAnyType, kFirstWithThreeOutputs, 3},
        {OutputCount, kAnyType, kAlways, 2},
        {LampCommandRowCount, kCouplersAndInterfaces, kAlways, 0},
        {LampCommandRowCount, kAnyType, kFirstWithNewVariables, 12},
        {LampCommandRowCount, kAnyType, kAlways, 1},
        {Item53Variant, kCouplersAndInterfaces, kAlways, 0},
        {Item53Variant, kAnyType, 0x100708, 10},
        {Item53Variant, kAnyType, kFirstWithSettingsReceivers, 4},
        {KeyTableCount, kCouplersAndInterfaces, kAlways, 0},
        {KeyTableCount, kAnyType, kFirstWithKeyLinks, 10},
        {KeyTableCount, kAnyType, kFirstWithFiveKeyTables, 5},
        {KeyTableCount, kAnyType, kAlways, kBaseKeyTables},
        {BaseKeyTableCount, kCouplersAndInterfaces, kAlways, 0},
        {BaseKeyTableCount, {4, 10, 11}, 0x0A0C15, 4},
        {BaseKeyTableCount, {4, 10, 11}, kFirstWithBinarySensors, 3},
        {BaseKeyTableCount, {4, 10, 11}, kAlways, 1},
        {BaseKeyTableCount, {9, 30}, 0x0A0C15, 4},
        {BaseKeyTableCount, {9, 30}, kAlways, 3},
        {BaseKeyTableCount, kAnyType, 0x0A0901, 4},
        {BaseKeyTableCount, kAnyType, kAlways, 3},
        {EditorKeyTableCount, kCouplersAndInterfaces, kAlways, 0},
        {EditorKeyTableCount, kAnyType, 0x0D0B01, 4},
        {EditorKeyTableCount, kAnyType, kFirstWithBinarySensors, 3},
        {EditorKeyTableCount, kAnyType, 0x060901, 2},
        {IsSupportedModule, {4, {6, 12}, {14, 34}, 212}, 0x080101, 1},
        {HasExtendedMotorFunctions, {8, 9, 15, 20, 21, 22, 24, 25, 28, 29, 30}, 0x1E0907, 1},
        {HasExtendedMotorFunctions, {27, 31}, 0x230901, 1},
        {HasOutputStatusCommands, kCouplersAndInterfaces, kAlways, 0},
        {HasOutputStatusCommands, kAnyType, kFirstWithBinarySensors, 1},
        {HasIPort, kWithoutIPort, kAlways, 0},
        {HasIPort, kAnyType, kAlways, 1},
        {HasTimer, kCouplersAndInterfaces, kAlways, 0},
        {HasTimer, kAnyType, 0x0C0201, 1},
        {HasTransponder, kCouplersAndInterfaces, kAlways, 0},
        {HasTransponder, kAnyType, kFirstWithTransponder, 1},
        {HasNewVariables, kCouplersAndInterfaces, kAlways, 0},
        {HasNewVariables, kAnyType, kFirstWithNewVariables, 1},
        {HasRegulators, kCouplersAndInterfaces, kAlways, 0},
        {HasRegulators, kAnyType, kFirstWithIndexedValues, 1},
        {SupportsSecondKeyAction, kCouplersAndInterfaces, kAlways, 0},
        {SupportsSecondKeyAction, kAnyType, kFirstWithSecondKeyAction, 1},
        {HasItems17To21, kCouplersAndInterfaces, kAlways, 0},
        {HasItems17To21, kAnyType, kFirstWithTPortMapping, 1},
        {HasNewOutputItems, kCouplersAndInterfaces, kAlways, 0},
        {HasNewOutputItems, kAnyType, kFirstWithNewOutputs, 1},
        {HasExtendedRegulators, kCouplersAndInterfaces, kAlways, 0},
        {HasExtendedRegulators, kAnyType, kFirstWithExtendedRegulators, 1},
        {HasTPortSettings, kCouplersAndInterfaces, kAlways, 0},
        {HasTPortSettings, kAnyType, kFirstWithTPortSettings, 1},
        {HasVariableItem11, kCouplersAndInterfaces, kAlways, 0},
        {HasVariableItem11, kAnyType, kFirstWithVariableItem11, 1},
        {SupportsIPortDeviceTemplates, kCouplersAndInterfaces, kAlways, 0},
        {SupportsIPortDeviceTemplates, kAnyType, kFirstWithIPortDeviceTemplates, 1},
        {ModuleClass, {12, 212}, kAlways, 2},
        {ModuleClass, {16, 34}, kAlways, 0},
        {ModuleClass, kAnyType, kAlways, 1},
        {TextBlockCount, kAnyType, 0x1D0C01, 85},
        {TextBlockCount, kAnyType, 0x1B040A, 77},
        {TextBlockCount, kAnyType, 0x180201, 53},
        {TextBlockCount, kAnyType, 0x10050E, 45},
        {TextBlockCount, kAnyType, 0x0E0616, 37},
        {TextBlockCount, kAnyType, 0x080701, 26},
    };
};
constexpr const auto& kRules = RuleTable::kRows;
// Capability finds the rows by binary search, which needs them in the order of the enum's values.
// The check does not cover the order within one rule, which has to be kept by hand.
static_assert(std::ranges::is_sorted(kRules, {}, &RuleRow::rule), "rows of one rule stay together");

struct PeripheryTypeRow {
    std::uint8_t code;
    std::int32_t fromFirmware;
    std::int32_t untilFirmware;  // included
};

// The result lists codes in this row order. A row that ends at 0x1D0A13 no longer applies from
// 0x1D0A14 on.
constexpr PeripheryTypeRow kPeripheryTypes[] = {
    {252, 0x080601, kForever}, {225, 0x0B0806, kForever}, {226, 0x0B0606, kForever},
    {227, kFirstWithDerivedDevices, kForever}, {228, 0x0F0101, 0x1D0A13}, {229, 0x120510, kForever},
    {230, 0x120510, kForever}, {231, 0x120510, kForever}, {232, 0x100101, kForever},
    {233, 0x10050A, kForever}, {197, 0x17060F, kForever}, {193, 0x120A1B, kForever},
    {198, 0x17060F, kForever}, {194, 0x13011E, kForever}, {196, 0x1B0000, kForever},
    {199, 0x1B071F, kForever}, {200, 0x1E0B0F, kForever}, {38, kAlways, kForever},
    {46, kAlways, kForever},   {209, 0x0B0A05, 0x1D0A13}, {210, 0x0B0A05, 0x1D0A13},
    {211, 0x0B0A05, 0x1D0A13}, {212, 0x0B0A05, 0x1D0A13}, {213, 0x0B0301, 0x1D0A13},
};

constexpr std::uint32_t kDateOfTypeField = 0x03070A;  // older answers carry no hardware type
constexpr std::int32_t kUnsetFirmwareField = 0x010101;
constexpr std::uint8_t kRejectLimit = 5;

std::int32_t PackedDate(std::uint8_t year, std::uint8_t month, std::uint8_t day)
{
    // Only the low nibble of the month byte is kept. Year 24, month 2, day 1 becomes 0x180201.
    return year << 16 | (month & 0x0F) << 8 | day;
}

}  // namespace

// A too short answer changes nothing, but a false result after that point leaves the new values in
// the fields. Callers must not take false as a sign that the old identity is still there.
bool ModuleIdentity::Decode(std::span<const std::uint8_t> answer)
{
    // Has to cover the fixed positions read below, the highest being index 11.
    if (answer.size() < kSerialAnswerMinLength)
        return false;
    std::ranges::copy(answer.subspan(1, serial.size()), serial.begin());
    // The first three serial bytes double as a date, which also stands in for a missing firmware
    // date.
    serialDate = static_cast<std::uint32_t>(PackedDate(answer[1], answer[2], answer[3]));
    firmwareDate = 0;
    if (answer[0] != ParameterCode::kIdentityWithoutFirmware) {
        firmwareDate = PackedDate(answer[7], answer[8], answer[9]);
        // This value counts as no date at all and leads to the serial date below.
        if (firmwareDate == kUnsetFirmwareField)
            firmwareDate = 0;
    }
    if (firmwareDate == 0)
        firmwareDate = static_cast<std::int32_t>(serialDate);
    // One of the two dates is enough to trust the type byte. Otherwise the type is 0, which no
    // IsSupportedModule row holds, so the answer is refused.
    const bool typed = static_cast<std::uint32_t>(firmwareDate) >= kDateOfTypeField || serialDate >= kDateOfTypeField;
    hardwareType = typed ? answer[11] : 0;
    // The checks stop at the first failure, so one answer raises the reject count by one at most.
    return IsPlausibleDate(firmwareDate) && IsPlausibleDate(static_cast<std::int32_t>(serialDate)) &&
           IsSupportedModule();
}

bool ModuleIdentity::IsPlausibleDate(std::int32_t date)
{
    // After six rejected times the checks are skipped and any date passes. On a computer whose
    // clock is behind, genuine dates look like future ones and would otherwise be refused for
    // good.
    if (dateRejectCount > kRejectLimit)
        return true;
    const int month = (date >> 8) & 0xFF;
    const int day = date & 0xFF;
    // Such a failure, like a day past the month's end, does not raise the reject count; only the
    // time check below does.
    if (month < 1 || month > 12)
        return false;
    // February may have 29 days whatever the year; the calendar check below does the rest.
    const int longest = month == 2 ? 29 : (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
    if (day > longest)
        return false;
    const std::int64_t time = PackedDateToTime(date);
    // Dates later than now are refused, as is a negative time.
    if (time < 0 || time > CurrentCalendarTime()) {
        ++dateRejectCount;
        return false;
    }
    return true;
}

bool ModuleIdentity::HasSerial() const
{
    // A serial of zero bytes only counts as none.
    return std::ranges::any_of(serial, [](std::uint8_t b) { return b != 0; });
}

std::uint8_t ModuleIdentity::GetEffectiveHardwareType() const
{
    // 212 is worked out on request and never stored here: hardwareType stays 12, and Capability
    // looks up that raw value. The type sets that name 212 therefore hold 12 as well.
    return hardwareType == 12 && firmwareDate >= kFirstWithNewerCoupler ? 212 : hardwareType;
}

std::string_view ModuleIdentity::GetHardwareTypeName(bool longForm) const
{
    return GetModuleTypeName(GetEffectiveHardwareType(), longForm);
}

std::vector<std::uint8_t> ModuleIdentity::GetSupportedPeripheryTypes() const
{
    std::vector<std::uint8_t> codes;
    // Without a T port the list is empty, even for the rows that apply to any firmware date.
    if (!HasTPort())
        return codes;
    for (const PeripheryTypeRow& row : kPeripheryTypes) {
        if (firmwareDate >= row.fromFirmware && firmwareDate <= row.untilFirmware)
            codes.push_back(row.code);
    }
    return codes;
}

int ModuleIdentity::Capability(CapabilityRule rule) const
{
    // The two bounds enclose the run of rows for this rule; a rule without rows gives an empty run
    // and the answer 0.
    const auto first = std::ranges::lower_bound(kRules, rule, {}, &RuleRow::rule);
    const auto last = std::ranges::upper_bound(kRules, rule, {}, &RuleRow::rule);
    for (const RuleRow& row : std::span(first, last)) {
        if (!row.types.Contains(hardwareType) || firmwareDate < row.fromFirmware)
            continue;
        // The marker sends the question on to a second rule, whose rows hold only real counts, so
        // the call nests one level deep. A type 9 module that reaches this row gets 4 from
        // firmware 0x0A0C15 on and 3 before.
        return row.value == kBaseKeyTables ? Capability(CapabilityRule::BaseKeyTableCount) : row.value;
    }
    return 0;
}

int ModuleIdentity::GetThresholdCount() const
{
    // Tested before the date, as a coupler with newer firmware would otherwise get 4.
    if (kCouplersAndInterfaces.Contains(hardwareType))
        return 5;
    return firmwareDate >= kFirstWithNewVariables ? 4 : 5;
}

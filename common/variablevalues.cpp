// variablevalues.cpp — a variable's 16-bit raw value read as a temperature, lux, percent, volts ... by its value kind.
#include "common/variablevalues.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "common/decimaltext.h"

namespace {

// The kinds 9, 10, 11 and 13 are used in the tables by number. kFromReference lies outside
// 0..kLastKind, so KnownKind treats it as native wherever a value is converted.
enum Kind : int {
    kNative = 0,
    kTemperature = 1,
    kLux = 5,
    kHumidity = 6,
    kPercent = 7,
    kPpm = 8,
    kAngle = 12,
    kLastKind = 13,
    kFromReference = -2,
};

// Kinds whose raw value is the value times a scale, some counted from 1000 with the offset flag.
struct LinearKind {
    int kind;
    double scale;
    bool offset;
};
constexpr LinearKind kLinearKinds[] = {
    {kTemperature, 10, true},
    {9, 10, false},     // metres per second
    {10, 400, false},   // volts
    {11, 100, false},   // amperes
    {kAngle, 10, true},
    {13, 100, false},
};

// Points into the constant table, or is null for a kind without a scale; the callers then take the
// raw value as the value itself.
const LinearKind* FindLinearKind(int kind)
{
    const auto it = std::ranges::find(kLinearKinds, kind, &LinearKind::kind);
    return it == std::end(kLinearKinds) ? nullptr : &*it;
}

// The 1000 counts only when both the kind and the variable's flag ask for it. A temperature of
// 21.5 with the flag is stored as 215 + 1000 = 1215 and read back as (1215 - 1000) / 10.
double OffsetOf(const LinearKind& linear, bool offsetFlag)
{
    return linear.offset && offsetFlag ? 1000.0 : 0.0;
}

struct SourceKinds {
    int kind;
    std::span<const std::uint8_t> sources;
};
constexpr std::uint8_t kHumiditySources[] = {1, 2, 3, 4, 39};
constexpr std::uint8_t kTemperatureSources[] = {13, 50, 51, 52, 53, 66, 67, 68, 69, 104, 112, 113, 114, 116,
                                                117, 145, 147, 152, 153, 224, 225, 232, 233};
constexpr std::uint8_t kLuxSources[] = {88, 89, 90, 91, 106, 107, 108, 120, 226, 227};
constexpr std::uint8_t kPercentSources[] = {54, 144, 146, 231};
constexpr std::uint8_t kPpmSources[] = {122, 230};
constexpr std::uint8_t kWindSources[] = {105};
constexpr std::uint8_t kAngleSources[] = {109, 110};
constexpr std::uint8_t kHundredthSources[] = {121};
constexpr std::uint8_t kReferenceSources[] = {16, 17, 18, 24, 25, 32, 33, 96, 97, 98, 99};
constexpr SourceKinds kSourceKinds[] = {
    {kHumidity, kHumiditySources}, {kTemperature, kTemperatureSources}, {kLux, kLuxSources},
    {kPercent, kPercentSources},   {kPpm, kPpmSources},                 {9, kWindSources},
    {kAngle, kAngleSources},       {13, kHundredthSources},             {kFromReference, kReferenceSources},
};

// Any number outside 0..13 is handled as native, which also keeps the switches below free of
// unknown kinds.
int KnownKind(int kind)
{
    return kind < 0 || kind > kLastKind ? kNative : kind;
}

// The raw value of v before it is cut to a whole number, by the rules of a typed value.
double UncutRawOfTypedValue(int kind, bool offsetFlag, bool halvingFlag, double v)
{
    if (kind == kLux)
        return 100 * std::log(1 + v);
    if (kind == kHumidity)
        return halvingFlag ? v / 2 : 2 * v;
    if (const LinearKind* linear = FindLinearKind(kind))
        return v * linear->scale + OffsetOf(*linear, offsetFlag);
    return v;
}

// The way back from UncutRawOfTypedValue, except for light, which would come out as the bare raw
// value: callers handle kLux before they get here. Humidity raw 101 reads as 50.5 without the
// halving flag and as 202 with it.
double ValueOfRaw(int kind, bool offsetFlag, bool halvingFlag, int raw)
{
    if (kind == kHumidity)
        return halvingFlag ? 2.0 * raw : raw / 2.0;
    if (const LinearKind* linear = FindLinearKind(kind))
        return (raw - OffsetOf(*linear, offsetFlag)) / linear->scale;
    return raw;
}

}  // namespace

// Source 122 gives kPpm and 16 gives kFromReference; a source in no group, such as 0, is native.
int GetVariableKindOfSource(std::uint8_t source)
{
    for (const SourceKinds& group : kSourceKinds) {
        if (std::ranges::find(group.sources, source) != group.sources.end())
            return group.kind;
    }
    return kNative;
}

int TemperatureToRaw(bool offsetFlag, double v)
{
    const double tenths = 10 * v;
    double raw = std::trunc(tenths);
    // The difference is negative for values below zero, so only positive ones round up: 21.46
    // gives 214.6 and then 215, while -21.46 stays at -214.
    if (tenths - raw >= 0.5)
        raw += 1;
    return TruncateToInt(offsetFlag ? raw + 1000 : raw);
}

int ScaleHumidityValue(bool halvingFlag, double v)
{
    // NaN is caught first because std::clamp would pass it through.
    const double percent = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 100.0);
    return TruncateToInt(halvingFlag ? percent / 2 : 2 * percent);
}

std::optional<std::uint16_t> ParseVariableValue(std::string_view text, bool offsetFlag, int kind, bool halvingFlag)
{
    if (text.empty())
        return kNoVariableValue;
    std::string copy(text);
    std::ranges::replace(copy, ',', '.');
    const double v = ReadLeadingNumber(copy).value_or(0.0);
    kind = KnownKind(kind);
    // Negative raw values are kept in two's complement, so both readings of 16 bits count.
    constexpr double kLowest = -32768;
    constexpr double kHighest = 65535;
    const double uncut = UncutRawOfTypedValue(kind, offsetFlag, halvingFlag, v);
    // Checked before the conversion to int. The margin of 1 lets through what truncation brings
    // back into range: 65535.9 becomes 65535, but 65536 fails. NaN comes from the logarithm of a
    // light value below -1.
    if (std::isnan(uncut) || uncut <= kLowest - 1 || uncut >= kHighest + 1)
        return std::nullopt;
    const int raw = kind == kTemperature ? TemperatureToRaw(offsetFlag, v) : TruncateToInt(uncut);
    // Needed again because temperatures round: 6553.55 without the offset gives 65535.5, which
    // passes the first check and may then round up to 65536.
    if (raw < kLowest || raw > kHighest)
        return std::nullopt;
    // The cast wraps negatives: -5 degrees without the offset is raw -50 and is returned as 65486.
    return static_cast<std::uint16_t>(raw);
}

std::string FormatVariableValue(int raw, bool offsetFlag, int kind, bool halvingFlag)
{
    if (raw == kNoVariableValue)
        return {};
    switch (KnownKind(kind)) {
    case kNative:
    case kPercent:
    case kPpm:
        return fmt::format("{}", raw);
    case kLux:
        // No 1 is subtracted to match the 1 + v of the way in; the truncations make up for it
        // here: 100 lux gives raw 461, and exp(4.61) is about 100.48, shown as 100.
        return fmt::format("{}", TruncateToInt(std::exp(raw / 100.0)));
    default:
        return FormatTrimmedDecimals(ValueOfRaw(KnownKind(kind), offsetFlag, halvingFlag, raw));
    }
}

std::string NormalizeVariableValueText(std::string_view text, int parseKind, int formatKind, bool offsetFlag,
                                       bool halvingFlag)
{
    // A value that does not fit 16 bits becomes kNoVariableValue and so gives an empty text, just
    // as an empty input does.
    const std::uint16_t raw = ParseVariableValue(text, offsetFlag, parseKind, halvingFlag).value_or(kNoVariableValue);
    return FormatVariableValue(raw, offsetFlag, formatKind, halvingFlag);
}

double ConvertVariableValue(int fromKind, int toKind, bool offsetFlag, bool halvingFlag, double v)
{
    int raw = 0;
    switch (KnownKind(fromKind)) {
    case kTemperature:
        raw = TemperatureToRaw(offsetFlag, v);
        break;
    case kLux:
        // A light value of 0 is taken as 1, which gives raw 69 instead of 0.
        raw = TruncateToInt(100 * std::log(1 + (v == 0 ? 1 : v)));
        break;
    case kHumidity:
        // Limits the percentage to 0..100 first, which ParseVariableValue does not do for typed
        // humidity.
        raw = ScaleHumidityValue(halvingFlag, v);
        break;
    default:
        // Stays a signed int and is not wrapped to 16 bits, so a negative raw value is read back
        // as negative below.
        raw = TruncateToInt(UncutRawOfTypedValue(KnownKind(fromKind), offsetFlag, halvingFlag, v));
        break;
    }
    switch (KnownKind(toKind)) {
    case kLux:
        // The cap is applied to the raw value before the exponential, so the result ends at about
        // 100,700 lux.
        return TruncateToInt(std::exp(std::min(raw, 1152) / 100.0));
    case kHumidity:
        return std::min(ValueOfRaw(kHumidity, offsetFlag, halvingFlag, raw), 100.0);
    case kPercent:
        return std::min(raw, 100);
    default:
        return ValueOfRaw(KnownKind(toKind), offsetFlag, halvingFlag, raw);
    }
}

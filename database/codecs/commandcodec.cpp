// commandcodec.cpp — record layouts of the dynamic-group, threshold, counting and key-table commands, raw programming bytes and step-snapped percentages.
#include "database/codecs/commandcodec.h"

#include <algorithm>
#include <cctype>

#include "protocol/commandcodes.h"

namespace {

// Packs the settings of dynamic-group, threshold, counting and key-table commands into records of
// a code and two parameters, and unpacks them again. The functions share no state, but each pair
// relies on the same bit positions, and the layout flag passed to a threshold or counting decoder
// must equal the one used for encoding. The decoders do not verify that the command code belongs
// to their family, so the caller has to choose the right one. The remaining helpers turn typed hex
// text into raw bytes and round percentages to dimmer steps.
constexpr std::uint8_t kNoParameter = 0xFF;
// The index is the action number 0-2 in both directions, so reordering the entries changes what
// stored settings mean.
constexpr std::array<std::uint8_t, 3> kGroupActionCodes = {DynamicGroupCode::kJoin, DynamicGroupCode::kLeave,
                                                           DynamicGroupCode::kLeaveAll};

// Threshold parameter 1: bit 7 the second mode of a pair, bits 1-0 the value's bits 9-8.
constexpr std::uint8_t kThresholdOddMode = 0x80;
constexpr std::uint8_t kValueHighBits = 0x03;
// Without registers, thresholds 0-4 take one bit each, bits 2-6, between the value bits and the
// mode bit.
constexpr int kSingleRegisterFirstBit = 2;
constexpr int kSingleRegisterThresholds = 5;

// Counting parameter 1 of the variable layout: the variable in the high nibble.
constexpr std::uint8_t kAmountHighNibble = 0x0F;

std::uint8_t Low8(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

CommandRecord EncodeDynamicGroup(const DynamicGroupSettings& settings)
{
    // An unknown action still yields a record, with 0xFF in both parameters, so the caller gets no
    // error to test.
    if (settings.action < 0 || settings.action >= static_cast<int>(kGroupActionCodes.size()))
        return {Command::kDynamicGroup, kNoParameter, kNoParameter};
    const std::uint8_t p1 = kGroupActionCodes[static_cast<std::size_t>(settings.action)];
    return {Command::kDynamicGroup, p1, p1 == DynamicGroupCode::kLeaveAll ? std::uint8_t{0} : Low8(settings.group)};
}

std::optional<DynamicGroupSettings> DecodeDynamicGroup(const CommandRecord& record)
{
    const auto* code = std::ranges::find(kGroupActionCodes, record[1]);
    if (code == kGroupActionCodes.end())
        return std::nullopt;
    const int action = static_cast<int>(code - kGroupActionCodes.begin());
    return DynamicGroupSettings{action, record[1] == DynamicGroupCode::kLeaveAll ? 0 : record[2]};
}

CommandRecord EncodeThreshold(const ThresholdSettings& settings, bool registerLayout)
{
    // The four modes are spread over two codes and bit 7: mode 2 is the later code with the bit
    // clear, mode 3 the same code with it set.
    const std::uint8_t code = settings.mode >= 2 ? Command::kSetThresholdLater : Command::kSetThreshold;
    int p1 = settings.mode == 1 || settings.mode == 3 ? kThresholdOddMode : 0;
    if (registerLayout)
        p1 |= (settings.reg & 3) << 4 | (settings.threshold & 3) << 2;
    else
        p1 |= 1 << (std::clamp(settings.threshold, 0, kSingleRegisterThresholds - 1) + kSingleRegisterFirstBit);
    // Clamping comes before the split so that both bytes describe the same number; a negative
    // value is sent as 0.
    const int value = std::clamp(settings.value, 0, kThresholdValueMax);
    p1 |= (value >> 8) & kValueHighBits;
    return {code, Low8(p1), Low8(value)};
}

ThresholdSettings DecodeThreshold(const CommandRecord& record, bool registerLayout)
{
    const auto [code, p1, p2] = record;
    ThresholdSettings settings;
    settings.mode = (code == Command::kSetThresholdLater ? 2 : 0) + ((p1 & kThresholdOddMode) != 0 ? 1 : 0);
    if (registerLayout) {
        settings.reg = (p1 >> 4) & 3;
        settings.threshold = (p1 >> 2) & 3;
    } else {
        // The lowest set bit wins; with none set, the threshold keeps its default.
        for (int t = 0; t < kSingleRegisterThresholds; ++t)
            if ((p1 & (1 << (t + kSingleRegisterFirstBit))) != 0) {
                settings.threshold = t;
                break;
            }
    }
    // With registers, parameters 0xA5 and 0x2C read as an odd mode, register 2, threshold 1 and
    // value 1 * 256 + 44 = 300.
    settings.value = (p1 & kValueHighBits) * 256 + p2;
    return settings;
}

CommandRecord EncodeCounting(const CountingSettings& settings, bool variableLayout)
{
    // Set mode has no code of its own: it travels as a count-down with this reserved amount, which
    // DecodeCounting recognises by its size.
    int amount = kCountingSetAmount;
    std::uint8_t code = Command::kCountDown;
    if (!settings.setMode) {
        // Only 16 bits of the typed amount count, so 40000 wraps to -25536 and counts down. Zero
        // also takes the count-down code.
        const int typed = static_cast<std::int16_t>(settings.amount);
        code = typed > 0 ? Command::kCountUp : Command::kCountDown;
        amount = std::min(typed < 0 ? -typed : typed, kCountingAmountMax);
    }
    // With variables, variable 3 and amount 0x123 give parameter 1 = 0x31 and parameter 2 = 0x23;
    // otherwise parameter 1 is simply the amount's high byte.
    const int p1 = variableLayout ? (settings.variable & 0x0F) * 16 + ((amount >> 8) & kAmountHighNibble) : amount >> 8;
    return {code, Low8(p1), Low8(amount)};
}

CountingSettings DecodeCounting(const CommandRecord& record, bool variableLayout)
{
    const auto [code, p1, p2] = record;
    CountingSettings settings;
    int amount = static_cast<std::int16_t>(p1 * 256 + p2);
    settings.variable = kSingleCountingVariable;
    if (variableLayout) {
        settings.variable = p1 >> 4;
        amount = (p1 & kAmountHighNibble) * 256 + p2;
    }
    if (amount >= kCountingSetAmount) {
        settings.setMode = true;
        return settings;
    }
    // The sign restores the direction: a typed -5 is sent as count-down 5 and comes back as -5.
    settings.amount = code == Command::kCountUp ? amount : -amount;
    return settings;
}

CommandRecord EncodeKeyTableCommand(std::optional<int> typedNumber)
{
    // Empty input stands for -1 and the sign is dropped, so it selects table 1, sent as 0; both 3
    // and -3 are sent as 2.
    const int n = typedNumber.value_or(-1);
    return {Command::kSelectKeyTable, SelectKeyTableCode::kTable, Low8((n < 0 ? -n : n) - 1)};
}

int DecodeKeyTableNumber(const CommandRecord& record)
{
    return record[2] + 1;
}

int CountHexGroups(std::string_view text)
{
    int groups = 0;
    bool inGroup = false;
    for (char c : text) {
        // The cast is needed because isxdigit is undefined for negative char values, which
        // non-ASCII text can produce.
        const bool digit = std::isxdigit(static_cast<unsigned char>(c)) != 0;
        if (digit && !inGroup)
            ++groups;
        inGroup = digit;
    }
    return groups;
}

RawCommandBytes ParseRawCommandBytes(std::string_view text)
{
    RawCommandBytes raw;
    std::size_t i = 0;
    // Groups beyond the limit are ignored here, whereas CountHexGroups counts them all.
    while (i < text.size() && raw.count < static_cast<int>(kRawCommandBytesMax)) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        unsigned value = 0;
        for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            // Masking at each digit keeps the last two of a long run, so "1A2B" gives 0x2B, and no
            // length can overflow the value.
            value = (value << 4 | static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10)) & 0xFF;
        }
        raw.bytes[static_cast<std::size_t>(raw.count++)] = static_cast<std::uint8_t>(value);
    }
    return raw;
}

bool IsSendableRawByteCount(int count)
{
    return count == 3 || count == 7 || count == 15;
}

double SnapPercentToSteps(double typed, bool fiftySteps)
{
    const double percent = std::clamp(typed, 0.0, 100.0);
    // The cast truncates: 33.3 becomes step 16 of 50, shown as 32, or step 66 of 200, shown as 33.
    const int steps = std::clamp(static_cast<int>(percent * (fiftySteps ? 0.5 : 2.0)), 0, 200);
    return steps * (fiftySteps ? 2.0 : 0.5);
}

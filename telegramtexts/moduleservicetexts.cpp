// moduleservicetexts.cpp — texts of the module service telegrams (two codes with the same texts).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "common/langformat.h"
#include "common/ownsender.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"
#include "telegramtexts/textmodel.h"

namespace {

// Builds the text of a module service telegram from its length and parameters.
// DecodeModuleServiceText takes ShortDetail for 8 bytes and LongDetail for 20, then sets the
// result into one common frame text. Both helpers go from special values to the general case: p1
// is tested as a module id, 5 to 128, only after the special values have had their turn. An empty
// optional means that no detail text fits, and the caller then puts a general text in its place.
bool IsServiceTextModuleId(int id)
{
    return id >= 5 && id <= 128;
}

struct DetailText {
    std::uint8_t p1;
    std::uint8_t p2;
    int textNo;
};

// Short forms with a fixed text for one (p1, p2) pair.
constexpr DetailText kShortPairs[] = {
    {1, 0, Text::kStatus_972},       {81, 0xFC, Text::kStartScan},  {81, 0xFD, Text::kEndScan},  {81, 0xFF, Text::kScanAll},  {82, 0xFC, Text::kReadStart},
    {82, 0xFD, Text::kReadEnd},  {82, 0xFE, Text::kReadAll_1171},  {82, 0xFF, Text::kReadAbort},  {83, 0xFD, Text::kReadEnd},  {131, 0, Text::kStopped},
    {131, 1, Text::kRunning},    {131, 2, Text::kPaused},
};
// Puts p1 above p2 in one number, so {82, 0xFD} gives 82 * 256 + 253 = 21245. p2 has to stay below
// 256 or it would run into p1.
constexpr int PairKey(const DetailText& d)
{
    return d.p1 << 8 | d.p2;
}
// The binary search in ShortDetail needs the rows in order of p1, then p2; a row added out of
// order stops the build here.
static_assert(std::ranges::is_sorted(kShortPairs, {}, PairKey));

std::optional<std::string> ShortDetail(int p1, int p2)
{
    // Exact pairs go first because 81, 82 and 83 are module ids too: (81, 0xFC) finds its row,
    // while (81, 10) falls through to the module pair at the end.
    const auto pair = std::ranges::lower_bound(kShortPairs, p1 << 8 | p2, {}, PairKey);
    if (pair != std::end(kShortPairs) && PairKey(*pair) == (p1 << 8 | p2))
        return LangText(pair->textNo);
    switch (p1) {
    case 3:
        return FormatLangText(Text::kModules, p2);
    case 4:
        return LangText(Text::kCoupler);
    case 131:
        // 0, 1 and 2 were found in the table already. Other values but 0xFF end as nullopt, since
        // 131 is above the module ids.
        if (p2 == 0xFF)
            return FormatLangText(Text::kError_1165, 1);
        break;
    case 194:
        return FormatLangText(Text::kModule_1173, p2);
    case 253:
        return LangText(Text::kInterface);
    case 254:
        return LangText(Text::kNoAnswer);
    case 255:
        if (p2 == 0)
            return FormatLangText(Text::kError_1165, 2);
        return std::nullopt;
    default:
        break;
    }
    if (IsServiceTextModuleId(p1) && IsServiceTextModuleId(p2))
        return FormatLangText(Text::kModuleTo, p2, p1);
    return std::nullopt;
}

// Little-endian numbers of the 20-byte forms.
std::uint32_t Le32(const CommandInput& in, int first)
{
    // The top byte is made unsigned before the shift, since 128 or more shifted by 24 does not fit
    // a signed int. Bytes 0x10, 0x27, 0, 0 give 10000.
    return static_cast<std::uint32_t>(in.P(first)) | in.P(first + 1) << 8 | in.P(first + 2) << 16 |
           static_cast<std::uint32_t>(in.P(first + 3)) << 24;
}

std::optional<std::string> LongDetail(const CommandInput& in)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (p1) {
    case 0:
        switch (p2) {
        case 1:
            return LangText(Text::kStatus_972);
        case 2:
            return FormatLangText(Text::kState, in.P(3));
        case 3:
            return FormatLangText(Text::kModules, in.P(3));
        case 255:
            return FormatLangText(Text::kState_1190, GetPeripheryName(in.P(3), 0), in.P(3));
        default:
            return std::nullopt;
        }
    case 1:
    case 2:
        // Parameters 2 to 5 form the 32-bit number, 6 and 7 a 16-bit one, low byte first.
        return FormatLangText(p1 == 1 ? Text::kStamp : Text::kTime, Le32(in, 2), in.P(6) | in.P(7) << 8);
    case 3:
        if (p2 == 1) {
            const int device = in.P(8);
            if (device == 0)
                return LangText(Text::kPeriphery_1180);
            return FormatLangText(Text::kPeriphery_1181, GetPeripheryName(device, 0), device, in.P(10));
        }
        if (p2 == 2 || p2 == 3)
            return LangText(Text::kPeripheryServices[p2]);
        return std::nullopt;
    case 4:
        return FormatLangText(Text::kValue_1191, GetPeripheryName(p2, 0), p2, in.P(4), in.P(6), in.P(5));
    case 129:
        return FormatLangText(Text::kVersion_1188, p2, in.P(3));
    case 130:
        return FormatLangText(Text::kDate_1186, p2, in.P(3));
    case 193:
        return FormatLangText(Text::kAddress_1184, p2);
    default:
        break;
    }
    if (!IsServiceTextModuleId(p1))
        return std::nullopt;
    // The same record reads as a slot when this program's own bus id sent it; slot 5 counts as
    // empty when parameters 4 and 5 are both zero.
    if (in.context->sourceId == CurrentTextModel().OwnBusId())
        return FormatLangText(p1 == 5 && in.P(4) == 0 && in.P(5) == 0 ? Text::kEmptySlot : Text::kSlot, p1);
    return FormatLangText(Text::kRecord, p1);
}

}  // namespace

void DecodeModuleServiceText(const CommandInput& in, TextBuffer& out)
{
    std::optional<std::string> detail;
    // Any other length returns before Assign, so the buffer keeps what it held.
    if (in.length == 8)
        detail = ShortDetail(in.P(1), in.P(2));
    else if (in.length == 20)
        detail = LongDetail(in);
    else
        return;
    out.Assign(FormatLangText(Text::kDetail, detail ? *detail : LangText(Text::kValue)));
}

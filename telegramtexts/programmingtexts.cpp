// programmingtexts.cpp — texts of the programming and configuration telegrams in their 8-, 12- and 20-byte forms.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/nametables.h"

namespace {

// A sub-command shown as "prefix: text".
struct PrefixedRow {
    std::uint8_t code;
    int prefix;
    int textNo;
};

constexpr PrefixedRow kLongRows[] = {
    {100, kLongFormPrefix, 2045},     {103, kLongFormPrefix, 1224},     {105, kLongFormPrefix, 1220},
    {107, kLongFormPrefix, 1218},     {109, kLongFormPrefix, 1216},     {110, kLongFormPrefix, 1215},
    {111, kLongFormPrefix, 1214},     {112, kLongFormPrefix, 1213},     {116, kLongFormPrefix, 1210},
    {117, kLongFormPrefix, 1209},     {120, kLongFormPrefix, 1207},     {121, kLongFormPrefix, 1206},
    {122, kLongFormPrefix, 1205},     {126, kLongFormPrefix, 1202},     {127, kLongFormPrefix, 1201},
    {228, kExtendedFormPrefix, 2045}, {233, kExtendedFormPrefix, 1220}, {234, kExtendedFormPrefix, 1219},
    {235, kExtendedFormPrefix, 1218}, {236, kExtendedFormPrefix, 1217}, {237, kExtendedFormPrefix, 1216},
    {238, kExtendedFormPrefix, 1215}, {239, kExtendedFormPrefix, 1214}, {240, kExtendedFormPrefix, 1213},
    {245, kExtendedFormPrefix, 1209}, {247, kExtendedFormPrefix, 1208}, {248, kExtendedFormPrefix, 1207},
    {249, kExtendedFormPrefix, 1206}, {250, kExtendedFormPrefix, 1205}, {251, kExtendedFormPrefix, 1201},
    {252, kExtendedFormPrefix, 1204}, {253, kLongFormPrefix, 1203},
};
constexpr PrefixedRow kShortRows[] = {
    {119, kLongFormPrefix, 1208},     {124, kLongFormPrefix, 1204},     {228, kShortFormPrefix, 2045},
    {230, kShortFormPrefix, 1223},    {231, kShortFormPrefix, 1224},    {233, kShortFormPrefix, 1220},
    {234, kShortFormPrefix, 1219},    {235, kShortFormPrefix, 1218},    {236, kShortFormPrefix, 1217},
    {237, kShortFormPrefix, 1216},    {238, kShortFormPrefix, 1215},    {239, kShortFormPrefix, 1214},
    {240, kShortFormPrefix, 1213},    {241, kShortFormPrefix, 1212},    {245, kShortFormPrefix, 1209},
    {247, kShortFormPrefix, 1208},    {248, kShortFormPrefix, 1207},    {249, kShortFormPrefix, 1206},
    {250, kShortFormPrefix, 1205},    {252, kShortFormPrefix, 1204},    {254, kShortFormPrefix, 1202},
    {255, kShortFormPrefix, 1201},
};
constexpr PrefixedRow kMediumRows[] = {
    {102, kLongFormPrefix, 1223}, {105, kLongFormPrefix, 1199}, {106, kLongFormPrefix, 1219},
    {108, kLongFormPrefix, 1217}, {116, kLongFormPrefix, 1211}, {120, kLongFormPrefix, 1207},
    {122, kLongFormPrefix, 1205}, {124, kLongFormPrefix, 1204}, {250, kLongFormPrefix, 1204},
};
static_assert(std::ranges::is_sorted(kLongRows, {}, &PrefixedRow::code));
static_assert(std::ranges::is_sorted(kShortRows, {}, &PrefixedRow::code));
static_assert(std::ranges::is_sorted(kMediumRows, {}, &PrefixedRow::code));

struct StepText {
    std::uint8_t code;   // the step
    int textNo;
};
constexpr StepText kSteps[] = {{1, 1226}, {17, 1227}, {33, 1228}, {34, 1229}, {41, 1230}, {45, 1231}, {46, 1232}};
static_assert(std::ranges::is_sorted(kSteps, {}, &StepText::code));

// "prefix: <step word>: <step>".
std::string StepLine(int prefix, int step)
{
    const StepText* row = FindCode(kSteps, step);
    const int textNo = row ? row->textNo : 1047;
    return fmt::format("{}: {}: ", LangText(prefix), LangText(1225)) + LangText(textNo);
}

// "prefix: <device word> <periphery name> (count)".
std::string DeviceLine(int prefix, int device, int count)
{
    return fmt::format("{}: {} {} ({})", LangText(prefix), LangText(1250), GetPeripheryName(device, 0), count);
}

// Sub-commands whose text follows p2.
std::string ChoiceLine(int prefix, int p1, int p2)
{
    switch (p1) {
    case 104:   // 'A' and '1' select the first form
        return PrefixedText(prefix, p2 == 'A' || p2 == '1' ? 1221 : 1222);
    case 232:
        return PrefixedText(prefix, p2 != 0 ? 1222 : 1221);
    default:   // 244
        return PrefixedText(prefix, p2 == 17 ? 1211 : 1210);
    }
}

void DecodeLongProgramming(int p1, int p2, int p3, TextBuffer& out)
{
    if (const PrefixedRow* row = FindCode(kLongRows, p1))
        return out.Assign(PrefixedText(row->prefix, row->textNo));
    switch (p1) {
    case 101:
        return out.Assign(DeviceLine(kLongFormPrefix, p2, p3));
    case 229:
        return out.Assign(DeviceLine(kExtendedFormPrefix, p2, p3));
    case 104:
        return out.Assign(ChoiceLine(kLongFormPrefix, p1, p2));
    case 232:
    case 244:
        return out.Assign(ChoiceLine(kExtendedFormPrefix, p1, p2));
    case 118:
        return out.Assign(StepLine(kLongFormPrefix, p2));
    case 246:
        return out.Assign(StepLine(kExtendedFormPrefix, p2));
    default:
        out.Clear();
        return out.AppendFormat("CMD 120 14 bytes {:03d} ", p1);
    }
}

void DecodeShortProgramming(int p1, int p2, TextBuffer& out)
{
    if (const PrefixedRow* row = FindCode(kShortRows, p1))
        return out.Assign(PrefixedText(row->prefix, row->textNo));
    switch (p1) {
    case 232:
    case 244:
        return out.Assign(ChoiceLine(kShortFormPrefix, p1, p2));
    case 246:
        return out.Assign(StepLine(kShortFormPrefix, p2));
    default:
        out.Clear();
        return out.AppendFormat("CMD 120 2 bytes  {:3d}", p1);
    }
}

void DecodeMediumProgramming(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    if (p1 < 100) {
        bool allZero = true;
        for (int i = 1; i <= 6; ++i)
            allZero = allZero && in.P(i) == 0;
        if (allZero)
            return out.Assign(LangText(1195));
        return out.Assign(FormatLangText(p1 != 0 ? 1197 : 1196, p1, in.P(2), in.P(3), in.P(4), in.P(5)));
    }
    if (const PrefixedRow* row = FindCode(kMediumRows, p1))
        return out.Assign(PrefixedText(row->prefix, row->textNo));
    if (p1 == 229)
        return out.Assign(DeviceLine(kShortFormPrefix, in.P(2), in.P(3)));
    out.Clear();
    out.AppendFormat("CMD 120 6 bytes {:03d} ", p1);
}

}  // namespace

void DecodeProgrammingText(const CommandInput& in, TextBuffer& out)
{
    switch (in.length) {
    case 8:
        return DecodeShortProgramming(in.P(1), in.P(2), out);
    case 12:
        return DecodeMediumProgramming(in, out);
    case 20:
        return DecodeLongProgramming(in.P(1), in.P(2), in.P(3), out);
    default:
        return;
    }
}

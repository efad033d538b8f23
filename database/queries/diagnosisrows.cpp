// diagnosisrows.cpp — the diagnosis sweep, its progress, the rows of raw values and how they show and sort.
#include "database/queries/diagnosisrows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "common/byteorder.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/plannedcomponent.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/nametables.h"

namespace {

// Runs a diagnosis over the modules of chosen segments and turns their stored data blocks into
// table rows. StartDiagnosisSweep fills the model's pending set and returns its requests;
// DiagnosisProgress derives the share answered from what is still in that set. BuildDiagnosisRows
// copies module data under the model mutex and formats it through RowOf after releasing it. The
// rows hold raw strings, which DiagnosisDisplayText turns into shown text and
// CompareDiagnosisValues orders.
constexpr std::string_view kNoValue = "---";
// These column indices must match the order of the push_back calls in RowOf, since display and
// sorting pick their treatment by index.
constexpr int kSerialColumn = 5;
constexpr int kFirmwareColumn = 6;
constexpr int kShareColumn = 7;
constexpr int kRunTimeColumn = 9;
constexpr int kArrivalColumn = 10;
constexpr std::uint16_t kNoWord = 0xFFFF;
constexpr std::uint8_t kNoByte = 0xFF;

// Any mode other than kDiagnosisCouplers selects the regular modules.
bool TakenByMode(const ModuleIdentity& identity, int mode)
{
    const bool coupler = IsCouplerOrInterfaceType(identity.GetEffectiveHardwareType());
    return mode == kDiagnosisCouplers ? coupler : !coupler;
}

std::uint32_t Be24(const std::array<std::uint8_t, 14>& d, std::size_t at)
{
    return std::uint32_t{d[at]} << 16 | std::uint32_t{d[at + 1]} << 8 | d[at + 2];
}

std::string WordOrNone(std::uint16_t value)
{
    return value == kNoWord ? std::string(kNoValue) : std::to_string(value);
}

// The second part appears only when the last byte does not mark it as absent: 01 A2 0F 00 1B gives
// "01A20F-001B", otherwise "01A20F".
std::string SerialText(const std::array<std::uint8_t, 6>& s)
{
    std::string text = fmt::format("{:02X}{:02X}{:02X}", s[0], s[1], s[2]);
    if (s[5] != kSerialWithoutSecondPart)
        text += fmt::format("-{:02X}{:02X}", s[3], s[4]);
    return text;
}

// A copy of all that one row needs, so that formatting touches no model data once the mutex is
// released.
struct DiagnosisSource {
    int segment;
    int module;
    ModuleIdentity identity;
    std::string name;
    std::string comment;
    std::array<std::uint8_t, 14> block1;
    std::array<std::uint8_t, 14> block2;
    bool block2Valid;
};

DiagnosisRow RowOf(const DiagnosisSource& m, int mode)
{
    const auto& b1 = m.block1;
    const auto& b2 = m.block2;
    const bool regular = !IsCouplerOrInterfaceType(m.identity.GetEffectiveHardwareType());
    DiagnosisRow row;
    row.push_back(std::string(GetModuleTypeName(m.identity.GetEffectiveHardwareType(), false)));
    row.push_back(std::to_string(m.segment));
    row.push_back(std::to_string(m.module));
    row.push_back(m.name);
    row.push_back(m.comment);
    row.push_back(SerialText(m.identity.serial));
    row.push_back(std::to_string(m.identity.GetFirmwareDate()));
    // Three bytes, high byte first. A total of 0 shows no value, which also keeps the division
    // below from dividing by zero; 5 of 200 gives "5/200 (2.50%)".
    const std::uint32_t total = b2[1] << 16 | b2[2] << 8 | b2[3];
    const std::uint16_t count = GetU16Be(b1, 7);
    row.push_back(total == 0 ? std::string(kNoValue)
                             : fmt::format("{}/{} ({:.2f}%)", count, total, count * 100.0 / total));
    row.push_back(WordOrNone(GetU16Be(b1, 5)));
    // Run time counts as missing only when all four bytes are 0xFF; a single 0xFF is an ordinary
    // value.
    const bool noRunTime = b1[1] == kNoByte && b1[2] == kNoByte && b1[3] == kNoByte && b1[4] == kNoByte;
    // Bytes 1 to 3 hold minutes and byte 4 seconds, joined into seconds: 90 minutes and 30 seconds
    // become 5430.
    row.push_back(noRunTime ? std::string(kNoValue) : std::to_string(std::uint64_t{Be24(b1, 1)} * 60 + b1[4]));
    // Eight bytes of milliseconds, high word first; the row keeps whole seconds, the unit
    // DiagnosisDisplayText compares with `now`.
    const std::uint64_t arrivalMs = std::uint64_t{GetU32Be(b2, 6)} << 32 | GetU32Be(b2, 10);
    row.push_back(regular && m.block2Valid ? std::to_string(static_cast<std::int64_t>(arrivalMs) / 1000)
                                           : std::string(kNoValue));
    // A regular module whose second block is not known yet gets 0 here, while a coupler or
    // interface gets no value.
    row.push_back(regular ? std::to_string(m.block2Valid ? b2[5] : 0) : std::string(kNoValue));
    row.push_back(WordOrNone(GetU16Be(b1, 9)));
    row.push_back(b1[11] == kNoByte ? std::string(kNoValue) : std::to_string(b1[11]));
    row.push_back(regular ? std::to_string(m.block2Valid ? b2[4] : 0) : std::string(kNoValue));
    if (mode == kDiagnosisCouplers)
        row.push_back(std::to_string(regular ? 0 : b1[12]));
    return row;
}

std::string LowerText(std::string_view text)
{
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would be with a signed char.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Text without a leading number, "---" included, yields 0. The share column sorts by its
// percentage, so "5/200 (2.50%)" counts as 2.5 and not as 5.
float NumberOf(int column, const std::string& raw)
{
    if (column == kShareColumn) {
        float share = 0;
        return std::sscanf(raw.c_str(), "%*d/%*d (%f%%)", &share) == 1 ? share : 0.0f;
    }
    return std::strtof(raw.c_str(), nullptr);
}

}  // namespace

std::vector<SendRequestItem> StartDiagnosisSweep(AllModuleData& model, std::span<const std::uint8_t> segments,
                                                 int mode, bool everySegment)
{
    auto lock = model.Lock();
    DiagnosticPendingSet& pending = model.diagnosticPending;
    pending.Clear();
    const int own = model.OwnSegment();
    for (const std::uint8_t segment : segments) {
        const SegmentData* s = model.GetSegmentUnlocked(segment);
        if (!s || (!everySegment && (s->flags & SegmentFlag::kBeingRead)))
            continue;
        std::array<std::uint8_t, 256> ids{};
        const int count = GetModuleIds(model, segment, 0, 0, ids);
        for (int i = 0; i < count; ++i) {
            const ModuleData* m = model.GetModuleUnlocked(segment, ids[static_cast<std::size_t>(i)]);
            if (!m || (m->flags & ModuleFlag::kPresent) == 0 || (m->flags & ModuleFlag::kFirmwareChecked) != 0)
                continue;
            // A module without a firmware date is asked in either mode, because the mode test
            // applies only once that date is known.
            if (m->identity.firmwareDate != 0 && !TakenByMode(m->identity, mode))
                continue;
            // The request addresses the own segment as 0, while the pending key below keeps the
            // real segment id.
            const SendRequestItem item{SendRequestKind::RequestDiagnostic,
                                       static_cast<std::uint8_t>(segment == own ? 0 : segment), ids[static_cast<std::size_t>(i)], 0, 0};
            pending.Insert(DiagnosticPendingSet::Key(segment, ids[static_cast<std::size_t>(i)]), item);
        }
    }
    return pending.Items();
}

int DiagnosisProgress(AllModuleData& model, int sweepTotal)
{
    auto lock = model.Lock();
    const auto remaining = static_cast<int>(model.diagnosticPending.Size());
    if (remaining == 0 || sweepTotal <= 0)
        return -1;
    // The remaining share is truncated before the subtraction: 1 of 3 left gives 100 - 33 = 67,
    // and a sweep with nothing answered gives 0.
    return 100 - static_cast<int>(static_cast<double>(remaining) / sweepTotal * 100);
}

std::vector<DiagnosisRow> BuildDiagnosisRows(AllModuleData& model, std::span<const std::uint8_t> segments, int mode)
{
    std::vector<DiagnosisSource> sources;
    {
        auto lock = model.Lock();
        for (const std::uint8_t segment : segments) {
            std::array<std::uint8_t, 256> ids{};
            const int count = GetModuleIds(model, segment, 0, 0, ids);
            const SegmentData* seg = model.GetSegmentUnlocked(segment);
            for (int i = 0; i < count; ++i) {
                ModuleData* m = model.GetModuleUnlocked(segment, ids[static_cast<std::size_t>(i)]);
                // Unlike the sweep, the table leaves out modules whose firmware date is still 0.
                if (!m || m->identity.firmwareDate == 0 || !TakenByMode(m->identity, mode))
                    continue;
                // A module only planned has nothing on the bus to diagnose.
                if (seg != nullptr && IsPlannedModuleNotOnBusUnlocked(*seg, *m))
                    continue;
                DiagnosisSource s{segment, ids[static_cast<std::size_t>(i)], m->identity, {}, {},
                                  m->items[Item::kStatus].data, m->items[Item::kDiagnosis].data,
                                  (m->items[Item::kDiagnosis].status & ItemStatus::kKnown) != 0};
                m->GetName(s.name);
                m->GetComment(s.comment);
                sources.push_back(std::move(s));
            }
        }
    }
    std::vector<DiagnosisRow> rows;
    rows.reserve(sources.size());
    for (const DiagnosisSource& s : sources)
        rows.push_back(RowOf(s, mode));
    return rows;
}

std::string DiagnosisDisplayText(int column, const std::string& raw, std::time_t now)
{
    // Must come before the conversion, which would read "---" as 0 and show it as firmware
    // "000000".
    if (raw == kNoValue)
        return raw;
    const long long value = std::atoll(raw.c_str());
    switch (column) {
    case kFirmwareColumn:
        // The raw value is decimal and shown as six hex digits: 1180185 becomes "120219".
        return fmt::format("{:06X}", value);
    case kRunTimeColumn:
        if (value == 0)
            return std::string(kNoValue);
        // Days, hours, minutes and seconds: 5430 shows as "0:01:30:30".
        return fmt::format("{}:{:02}:{:02}:{:02}", value / 86400, value / 3600 % 24, value / 60 % 60, value % 60);
    case kArrivalColumn: {
        if (value <= 0 || value > now)
            return std::string(kNoValue);
        const auto time = static_cast<std::time_t>(value);
        std::tm local{};
        localtime_r(&time, &local);
        return fmt::format("{:02}.{:02}.{:4} {:02}:{:02}:{:02}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                           local.tm_hour, local.tm_min, local.tm_sec);
    }
    default:
        return raw;
    }
}

int CompareDiagnosisValues(int column, const std::string& a, const std::string& b)
{
    // Serial numbers are hex digits of a fixed width, which read as decimals ("1E5" as 100000)
    // would sort wrongly: their text is in order already, a second part after the first.
    if (column == kSerialColumn)
        return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    const float x = NumberOf(column, a);
    const float y = NumberOf(column, b);
    // One nonzero number is enough to compare by value, so "---" sorts before "5". With two zeros
    // the text decides, which orders names without a leading number and puts "---" before "0".
    if (x != 0 || y != 0)
        return x < y ? -1 : x > y ? 1 : 0;
    const std::size_t length = std::min(a.size(), b.size());
    const std::string la = LowerText(std::string_view(a).substr(0, length));
    const std::string lb = LowerText(std::string_view(b).substr(0, length));
    return la < lb ? -1 : la > lb ? 1 : 0;
}

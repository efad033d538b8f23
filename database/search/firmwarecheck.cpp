// firmwarecheck.cpp — the firmware check: census by hardware type, the newest firmware date and the search for older modules.
#include "database/search/firmwarecheck.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "common/datetimetext.h"
#include "common/langformat.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/search/projectsearch.h"
#include "database/moduleflags.h"
#include "database/plannedcomponent.h"
#include "database/search/searchmatch.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"

namespace {

// Takes stock of hardware types and firmware dates, then searches the project for anything older
// than the newest date found. RunFirmwareCheck drives it: the census goes segment by segment
// through modules and unprogrammed components, and its newest date feeds both the page description
// and the search criteria. The lock is taken anew for the steps of the walk, so the census is no
// snapshot of one moment.
constexpr std::size_t kDescriptionMax = 99;
constexpr std::size_t kTypeMessageMax = 199;
constexpr int kFirmwareResultPage = 0;

void CountIdentity(FirmwareCensus& census, const ModuleIdentity& identity, bool countType)
{
    // The year sits in the highest byte, then month, then day, so the larger integer is the later
    // date.
    census.newestDate = std::max(census.newestDate, identity.firmwareDate);
    // A type gets its map entry only when something is counted, so the size of typeCounts is the
    // number of different types.
    if (countType)
        ++census.typeCounts[identity.GetEffectiveHardwareType()];
}

// The check takes stock of the bus: what was only planned offline has no firmware there yet.
bool PlannedAndNotOnBus(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(segment);
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    // A segment or module that is gone gives false here; the identity lookup in CountSegment then
    // skips it.
    return seg != nullptr && record != nullptr && IsPlannedModuleNotOnBusUnlocked(*seg, *record);
}

void CountSegment(AllModuleData& model, int segment, FirmwareCensus& census)
{
    std::array<std::uint8_t, 256> ids{};
    int count = 0;
    {
        // The hold covers only the copying of the ids and ends before PlannedAndNotOnBus locks
        // again.
        auto lock = model.Lock();
        count = GetModuleIds(model, segment, 0, 0, ids);
    }
    for (int i = 0; i < count; ++i) {
        const int module = ids[static_cast<std::size_t>(i)];
        if (PlannedAndNotOnBus(model, segment, module))
            continue;
        const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
        if (!identity)
            continue;   // gone since the list was taken
        // Modules already checked stay out of the type count; their date still counts.
        const bool counted = GetModuleFlags(model, segment, module, ModuleFlag::kFirmwareChecked) == 0;
        CountIdentity(census, *identity, counted);
    }
    UnprogComponent component;
    for (int index = 0; GetUnprogComponent(model, segment, index, component); ++index) {
        if (component.IsPlanned())
            continue;   // its firmware date is the day it was planned
        ModuleIdentity identity;
        (void)identity.Decode(component.Answer());   // an implausible date still names the type
        // Components have no test for an earlier check here, so one that is not planned counts for
        // its type on every run.
        CountIdentity(census, identity, true);
    }
}

}  // namespace

FirmwareCensus TakeFirmwareCensus(AllModuleData& model)
{
    FirmwareCensus census;
    std::array<std::uint8_t, 256> segments{};
    const int count = GetSegmentIdsLocked(model, 0, segments);
    for (int i = 0; i < count; ++i)
        CountSegment(model, segments[static_cast<std::size_t>(i)], census);
    return census;
}

std::string FirmwareCheckDescription(std::int32_t newestDate)
{
    // 0x210B02 gives day 2, month 11 and year 1990 + 33 = 2023.
    const int day = newestDate & 0xFF;
    const int month = (newestDate >> 8) & 0xFF;
    const int year = 1990 + ((newestDate >> 16) & 0xFF);
    const std::string date = fmt::format("{:06X} ({:02d}.{:02d}.{:4d})",
                                         static_cast<std::uint32_t>(newestDate) & 0xFFFFFF, day, month, year);
    return Utf8Prefix(FormatLangText(Text::kFirmwareDateOlderThan, date), kDescriptionMax);
}

SearchCriteria FirmwareCheckCriteria(std::int32_t newestDate)
{
    SearchCriteria criteria;
    criteria.kind = SearchKind::kFirmware;
    criteria.time = PackedDateToTime(newestDate);   // as the search reads the modules' dates
    // Strictly less: modules that carry the newest date itself are not meant to be hits.
    criteria.flags = SearchFlag::kLess;
    criteria.filterSegment = -1;
    criteria.filterModule = -1;
    criteria.resultPage = kFirmwareResultPage;
    return criteria;
}

std::string FirmwareTypeList(const FirmwareCensus& census)
{
    std::string list;
    for (const auto& [type, count] : census.typeCounts)
        list += fmt::format("{}: {}x\n", GetModuleTypeName(type, false), count);
    return list;
}

std::string FirmwareTypeCountMessage(const FirmwareCensus& census)
{
    return Utf8Prefix(FormatLangText(Text::kDifferentModuleTypesFoundOnBus, static_cast<int>(census.typeCounts.size())), kTypeMessageMax);
}

FirmwareCensus RunFirmwareCheck(AllModuleData& model)
{
    FirmwareCensus census = TakeFirmwareCensus(model);
    // The census has to come first because the description needs its date, and the reset has to
    // come before the search, which fills the same page.
    Ui().ResetSearchResults(kFirmwareResultPage, FirmwareCheckDescription(census.newestDate));
    SearchProject(model, FirmwareCheckCriteria(census.newestDate));
    return census;
}

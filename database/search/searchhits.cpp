// searchhits.cpp — the hit lines of modules and unprogrammed components, cut to the result page's line size.
#include "database/search/searchhits.h"

#include <cstddef>
#include <string_view>

#include <fmt/format.h>

#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/moduledata.h"
#include "database/segmentdata.h"
#include "telegramtexts/nametables.h"

namespace {

// Builds the tab-separated line that tells where a hit was found and hands it to its result page.
// Both entry points choose the leading columns by whether the installation is offline, then go
// through DeliverHit, which adds the value to the model's hit list and the line to the page.
// Nothing here takes the model lock, so the caller must hold it.
constexpr std::size_t kHitLineBytes = 1024;   // a hit line, its terminating zero included

// An offline installation shows no segment numbers: segment 5 holds the placeholder coupler.
bool IsOfflineInstallation(const AllModuleData* model)
{
    const SegmentData* first = model ? model->GetSegmentUnlocked(kFirstSegmentId) : nullptr;
    return first && first->couplerId == kPlaceholderId;
}

void DeliverHit(AllModuleData* model, int page, std::uint32_t hitValue, std::string line)
{
    if (page != 0 && page != 1)
        return;
    // One byte stays free for the terminating zero: a line of 1024 bytes or more is cut to 1023.
    if (line.size() >= kHitLineBytes)
        line.resize(kHitLineBytes - 1);
    // Without an owning model the line still reaches the page, but no hit value is kept.
    if (model)
        model->searchResults[static_cast<std::size_t>(page)].push_back(hitValue);
    Ui().AddSearchResultLine(page, line);
}

}  // namespace

void AddSearchHit(ModuleData& module, int page, std::uint32_t hitValue, const std::string& text)
{
    const std::string line = IsOfflineInstallation(module.owner)
                                 ? fmt::format("Mod: {}\t{}\n", module.moduleId, text)
                                 : fmt::format("Seg: {}\tMod: {}\t{}\n", module.segment, module.moduleId, text);
    DeliverHit(module.owner, page, hitValue, line);
}

void AddUnprogSearchHit(AllModuleData& model, int page, std::uint32_t hitValue, int segmentId,
                        std::uint8_t hardwareType, const std::string& text)
{
    const std::string_view typeName = GetModuleTypeName(hardwareType, false);
    const std::string line = IsOfflineInstallation(&model) ? fmt::format("{}\t{}\n", typeName, text)
                                                           : fmt::format("Seg: {}\t{}\t{}\n", segmentId, typeName, text);
    DeliverHit(&model, page, hitValue, line);
}

// steplisting.cpp — counting old modules and listing the modules by their dimming-step bit.
#include "database/queries/steplisting.h"

#include <fmt/format.h>

#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"

namespace {

// Copies what the listing needs from the model in one lock hold, then decides and formats from the
// copy alone. SurveyModules fills one entry for each module found; ListStepModes passes over the
// entries twice. The first pass counts modules and old modules, which settles the mode. The second
// needs that mode, because it decides whether modules with the step bit set or clear become lines.
constexpr std::size_t kStepNameMax = 64;
constexpr std::size_t kStepCommentMax = 119;

struct SurveyedModule {
    int segment;
    int module;
    bool old;
    bool wordKnown;
    bool fiftySteps;
    std::string name;
    std::string comment;
};

std::vector<SurveyedModule> SurveyModules(AllModuleData& model)
{
    std::vector<SurveyedModule> out;
    auto lock = model.Lock();
    std::array<std::uint8_t, 256> segments{};
    const int segmentCount = GetSegmentIds(model, SegmentFlag::kAnswered, segments);
    for (int s = 0; s < segmentCount; ++s) {
        const int segment = segments[static_cast<std::size_t>(s)];
        std::array<std::uint8_t, 256> ids{};
        const int count = GetModuleIds(model, segment, ModuleFlag::kPresent, 0, ids);
        for (int i = 0; i < count; ++i) {
            ModuleData* m = model.GetModuleUnlocked(segment, ids[static_cast<std::size_t>(i)]);
            if (!m)
                continue;
            SurveyedModule entry{segment, ids[static_cast<std::size_t>(i)], false, false, false, {}, {}};
            const ModuleIdentity& id = m->identity;
            // A firmware date of 0 does not make a module old, whatever its type.
            entry.old = id.firmwareDate != 0 && id.IsRegularModule() && id.GetFirmwareDate() < kFirstWithStepModeBit;
            std::uint32_t word = 0;
            entry.wordKnown = m->GetConfigWord(word);
            // Means nothing unless wordKnown is set, so the listing tests wordKnown first.
            entry.fiftySteps = (word & kStepModeBit) != 0;
            m->GetName(entry.name);
            m->GetComment(entry.comment);
            out.push_back(std::move(entry));
        }
    }
    return out;
}

}  // namespace

StepListing ListStepModes(AllModuleData& model)
{
    const std::vector<SurveyedModule> modules = SurveyModules(model);
    StepListing listing;
    for (const SurveyedModule& m : modules) {
        ++listing.counted;
        listing.old += m.old ? 1 : 0;
    }
    // 3 old of 20 is few, since 15 < 20; 3 of 15 is many, since 15 is not below 15. From 10 old
    // modules on the mode is many, whatever the total.
    if (listing.old == 0)
        listing.mode = kStepListNoOld;
    else if (listing.old < 10 && listing.old * 5 < listing.counted)
        listing.mode = kStepListFewOld;
    else
        listing.mode = kStepListManyOld;
    const bool listFifty = listing.mode != kStepListManyOld;
    for (const SurveyedModule& m : modules) {
        if (!m.wordKnown || m.fiftySteps != listFifty)
            continue;
        listing.lines.push_back(fmt::format("S{:3} M{:3}\t{}\t{}", m.segment, m.module, m.name.substr(0, kStepNameMax),
                                            m.comment.substr(0, kStepCommentMax)));
    }
    return listing;
}

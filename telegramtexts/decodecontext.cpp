// decodecontext.cpp — builds the decoding context of a telegram or command record.
#include "telegramtexts/decodecontext.h"

#include "telegramtexts/modulefeaturetable.h"

namespace {

bool FineSteps(const ModuleTextFacts& module)
{
    return module.configWord && (*module.configWord & kStepModeBit) == 0;
}

}  // namespace

std::optional<std::uint8_t> ComputeModuleFeatures(const ModuleTextFacts& module)
{
    std::uint8_t bits = 0;
    const bool oldFirmware = !module.identity || module.identity->GetFirmwareDate() < kFirstWithStepModeBit;
    if (!oldFirmware && !module.configWord)
        return std::nullopt;
    if (oldFirmware || (*module.configWord & kStepModeBit) != 0)
        bits |= ModuleFeatureTable::kCoarseSteps;
    if (module.identity && module.identity->HasNewVariables())
        bits |= ModuleFeatureTable::kNewFirmware;
    if (module.identity && module.identity->GetOutputCount() == 4)
        bits |= ModuleFeatureTable::kFourOutputs;
    if (!module.identity)
        bits |= ModuleFeatureTable::kStale;
    return bits;
}

DecodeContext GetDecodeContextByFacts(const ModuleTextFacts* source, const ModuleTextFacts* target)
{
    DecodeContext context;
    if (source)
        context.sourceFineSteps = FineSteps(*source);
    if (target) {
        context.targetFineSteps = FineSteps(*target);
        if (target->identity) {
            context.targetFourOutputs = target->identity->GetOutputCount() == 4;
            context.targetNewFirmware = target->identity->HasNewVariables();
        }
    }
    return context;
}

DecodeContext GetDecodeContextByAddress(int sourceSegment, int sourceId, int targetSegment, int targetId)
{
    ModuleFeatureTable& features = ModuleFeatures();
    const std::uint8_t source = features.Features(sourceSegment, sourceId);
    const std::uint8_t target = features.Features(targetSegment, targetId);
    DecodeContext context;
    context.sourceId = static_cast<std::uint8_t>(sourceId);
    context.sourceFineSteps = (source & ModuleFeatureTable::kCoarseSteps) == 0;
    context.targetFineSteps = (target & ModuleFeatureTable::kCoarseSteps) == 0;
    context.targetFourOutputs = (target & ModuleFeatureTable::kFourOutputs) != 0;
    context.targetNewFirmware = (target & ModuleFeatureTable::kNewFirmware) != 0;
    return context;
}

// decodecontext.cpp — builds the decoding context of a telegram or command record.
#include "decodecontext.h"

#include "modulefeaturetable.h"

// Looks up the feature bits of both ends of a telegram and turns them into plain flags. The two
// step flags are inverted: a module without the kCoarseSteps bit counts as fine-stepped.
DecodeContext GetDecodeContextByAddress(int sourceSegment, int sourceId, int targetSegment, int targetId)
{
    ModuleFeatureTable& features = ModuleFeatures();
    const std::uint8_t source = features.Features(sourceSegment, sourceId);
    const std::uint8_t target = features.Features(targetSegment, targetId);
    DecodeContext context;
    // The id is cut to its low byte, so 256 would be kept as 0.
    context.sourceId = static_cast<std::uint8_t>(sourceId);
    context.sourceFineSteps = (source & ModuleFeatureTable::kCoarseSteps) == 0;
    context.targetFineSteps = (target & ModuleFeatureTable::kCoarseSteps) == 0;
    context.targetFourOutputs = (target & ModuleFeatureTable::kFourOutputs) != 0;
    context.targetNewFirmware = (target & ModuleFeatureTable::kNewFirmware) != 0;
    return context;
}

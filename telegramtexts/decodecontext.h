// decodecontext.h — what the telegram texts must know of a command's source and target modules.
#pragma once

#include <cstdint>
#include <optional>

#include "telegramtexts/moduleidentity.h"

struct DecodeContext {
    std::uint8_t sourceId = 0xFF;      // 0xFF: no source given
    bool sourceFineSteps = false;      // 200 brightness steps of 0.5 % (else 50 of 2 %)
    bool targetFineSteps = false;
    bool targetFourOutputs = false;
    bool targetNewFirmware = false;

    // Ids below 5 are the system and pseudo ids; 255 is no source.
    bool SourceIsModule() const { return sourceId >= 5 && sourceId <= 254; }
};

// From the cached feature bits of the two addressed modules (segment 0 = the own segment);
// stale bits are refreshed from the model on the way.
DecodeContext GetDecodeContextByAddress(int sourceSegment, int sourceId, int targetSegment, int targetId);

// What the context needs of one module record: its identity once decoded (else none) and its
// configuration word once read (else none).
struct ModuleTextFacts {
    const ModuleIdentity* identity = nullptr;
    std::optional<std::uint32_t> configWord;
};

// The feature bits (ModuleFeatureTable::kNewFirmware, kFourOutputs, kCoarseSteps) of a module;
// none while firmware that can choose its step mode has not reported its configuration word.
// Before the identity is read they carry kStale as well: they hold until it arrives.
std::optional<std::uint8_t> ComputeModuleFeatures(const ModuleTextFacts& module);

// From two module records, either of which may be absent; sourceId stays 0xFF.
DecodeContext GetDecodeContextByFacts(const ModuleTextFacts* source, const ModuleTextFacts* target);

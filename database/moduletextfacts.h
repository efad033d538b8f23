// moduletextfacts.h — what the telegram texts need of a module record of the model.
#pragma once

#include "telegramtexts/decodecontext.h"

struct ModuleData;

// The same as GetDecodeContextByFacts from two records of the model; the caller holds the model
// lock. Decodes a read identity that has not been decoded yet, as the record does everywhere.
DecodeContext GetDecodeContextByModule(ModuleData* source, ModuleData* target);

// What the context needs of a record of the model; the caller holds the model lock.
ModuleTextFacts TextFactsOf(ModuleData& module);

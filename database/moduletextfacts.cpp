// moduletextfacts.cpp — the decode context of telegrams between two module records.
#include "database/moduletextfacts.h"

#include "database/moduledata.h"
#include "database/moduleflags.h"

// Gathers what the telegram texts need from one or two module records and passes it on as a decode
// context, leaving out what a record cannot supply.
ModuleTextFacts TextFactsOf(ModuleData& module)
{
    ModuleTextFacts facts;
    ModuleIdentity* identity = module.GetIdentity();
    // Tested after GetIdentity, because that call may decode the identity first.
    if (module.flags & ModuleFlag::kIdentityDecoded)
        facts.identity = identity;
    if (std::uint32_t word = 0; module.GetConfigWord(word))
        facts.configWord = word;
    return facts;
}

DecodeContext GetDecodeContextByModule(ModuleData* source, ModuleData* target)
{
    const std::optional<ModuleTextFacts> sourceFacts = source ? std::optional(TextFactsOf(*source)) : std::nullopt;
    const std::optional<ModuleTextFacts> targetFacts = target ? std::optional(TextFactsOf(*target)) : std::nullopt;
    // The optionals are locals so that these pointers stay valid during the call; a missing module
    // becomes null.
    return GetDecodeContextByFacts(sourceFacts ? &*sourceFacts : nullptr, targetFacts ? &*targetFacts : nullptr);
}

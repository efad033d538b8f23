// modelfixture.cpp — small projects for tests.
#include "tests/support/modelfixture.h"

#include "database/allmoduledata.h"
#include "database/moduleflags.h"

// Prepares modules that look already loaded, and clears or tests their edit marks. Each function
// holds the model's lock while it uses the unlocked accessors; the two edit functions expect the
// module to exist.
ModuleData& AddKnownModule(AllModuleData& model, int segment, int id, std::uint8_t type, std::int32_t firmware)
{
    model.CreateSegment(segment, 0);
    auto lock = model.Lock();
    ModuleData* module = model.CreateModuleUnlocked(segment, id);
    module->identity.hardwareType = type;
    module->identity.firmwareDate = firmware;
    module->flags |= ModuleFlag::kIdentityDecoded;
    // Status and data are set directly in the record, for every item, so a test can start from any
    // of them.
    for (ModuleItem& item : module->items) {
        item.status = ItemStatus::kFromFile;
        item.data.fill(0xFF);
    }
    // The lock ends with this return, so the caller uses the reference without it.
    return *module;
}

void ForgetModuleEdits(AllModuleData& model, int segment, int id)
{
    auto lock = model.Lock();
    model.GetModuleUnlocked(segment, id)->flags &= ~ModuleFlag::kEditMarks;
}

bool ModuleEdited(AllModuleData& model, int segment, int id)
{
    auto lock = model.Lock();
    return (model.GetModuleUnlocked(segment, id)->flags & ModuleFlag::kEditMarks) != 0;
}

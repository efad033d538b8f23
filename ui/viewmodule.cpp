// viewmodule.cpp — a module view's address, title and module identity.
#include "ui/viewmodule.h"

#include <fmt/format.h>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "kivelements/poolgroup.h"

// Gives a view its address and title and copies its module's identity out of the live model. Other
// modes than 0 keep the old address, so the title reads view.module, not the parameter.
void BeginFunctionViewLoad(PoolGroup& view, int segment, int module, int subIndex, int mode, int titleText)
{
    if (mode == 0) {
        view.segment = segment;
        view.module = module;
        view.subIndex = subIndex;
    }
    view.title = fmt::format("M {:d} {}", view.module, LangText(titleText));
}

ModuleIdentity ViewModuleIdentity(const PoolGroup& view)
{
    AllModuleData& model = LiveModel();
    // Held until the identity is copied, since data points into the model.
    auto lock = model.Lock();
    ModuleData* data = model.GetModuleUnlocked(view.segment, view.module);
    return data != nullptr ? *data->GetIdentity() : ModuleIdentity{};
}

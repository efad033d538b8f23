// modulebackup.cpp — a module's backup in the template trash, made before the module is deleted or replaced.
#include "ui/projecttree/modulebackup.h"

// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <optional>

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/templatesinifile.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelflags.h"
#include "database/moduleflags.h"
#include "database/moduleidentities.h"
#include "database/moduletextaccess.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"
#include "ui/kit/messageboxes.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/services/mainwindowdoors.h"

namespace {

constexpr std::size_t kBackupNameLength = 39;

// OK goes on; the second button, Escape and the close box leave the module as it is.
bool ConfirmBackupQuestion()
{
    const std::string title = LangText(Text::kAttention);
    return ShowQuestion(title.c_str(), LangText(Text::kBackupWouldReplaceOrFailed), LangText(Text::kOK).c_str(),
                        LangText(Text::kCancel).c_str(), nullptr, 1, nullptr) == 0;
}

}  // namespace

bool BackUpModuleIntoTrash(AllModuleData& model, int segment, int module)
{
    const std::string name = ModuleBackupName(model, segment, module);
    bool listed = false;
    TemplateTree* tree = MainTemplateTree();
    Fl_Tree_Item* trash = tree != nullptr ? tree->TrashRow() : nullptr;
    for (int k = 0; trash != nullptr && k < trash->children() && !listed; ++k)
        listed = trash->child(k)->label() != nullptr && name == trash->child(k)->label();
    // The backup of the same name may be the only copy left of a module deleted before: the
    // user decides before it is replaced, not after.
    if (listed && !ConfirmBackupQuestion())
        return false;
    if (trash != nullptr && !listed)
        tree->KIVTree::AddItem(name, trash);
    const std::string path = JoinPath(TemplatesIni().TrashFolder(), name + ".kve");
    const bool saved = model.SaveTemplateFile(path, CurrentUserName(), segment, module);
    FILE_LOG->info("backup of module {} {} to {}: {}", segment, module, path, saved ? "saved" : "failed");
    return saved || ConfirmBackupQuestion();
}

std::string ModuleBackupName(AllModuleData& model, int segment, int module)
{
    std::string name;
    GetModuleName(model, segment, module, name);
    name = CleanFileName(name.substr(0, kBackupNameLength));
    if (!name.empty())
        return name;
    name = fmt::format("M {}", module);
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    if (identity.has_value() && GetModuleFlags(model, segment, module, ModuleFlag::kIdentityDecoded) != 0)
        name += fmt::format(" {}", identity->GetHardwareTypeName(false));
    return CleanFileName(name);
}

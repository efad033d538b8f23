// treeselection.cpp — the door through which a module view selects its module's row in the project tree.
#include "ui/viewframe/treeselection.h"

namespace {

TreeModuleSelector installedSelector = nullptr;

}  // namespace

void SetTreeModuleSelector(TreeModuleSelector select) { installedSelector = select; }

bool TreeModuleSelectorInstalled() { return installedSelector != nullptr; }

void SelectModuleInTree(int segment, int module)
{
    if (installedSelector != nullptr)
        installedSelector(segment, module);
}

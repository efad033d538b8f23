// treeselection.h — the door through which a module view selects its module's row in the project tree.
#pragma once

// The program installs the main window's tree; without one, nothing is selected.
using TreeModuleSelector = void (*)(int segment, int module);
void SetTreeModuleSelector(TreeModuleSelector select);
bool TreeModuleSelectorInstalled();

// Selects the module's row through the installed selector.
void SelectModuleInTree(int segment, int module);

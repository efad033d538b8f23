// viewmodule.h — what a module view takes from its module when it loads: its address and title, and the module's identity.
#pragma once

#include "telegramtexts/moduleidentity.h"

class Fl_Choice;
class PoolGroup;

// The start of a view's load: mode 0 takes the address (the view shows this module from now on);
// every mode sets the title "M <module> <name of the view>".
void BeginFunctionViewLoad(PoolGroup& view, int segment, int module, int subIndex, int mode, int titleText);

// The identity of the view's module; an empty one when the module is missing.
ModuleIdentity ViewModuleIdentity(const PoolGroup& view);

// A key-table choice: the dash for no table, then one letter per base key table of the module
// ("A" at least).
void FillKeyTableChoice(Fl_Choice& choice, int tables);

// A key choice: the dash for no key, then the keys 1 to `keys`.
void FillKeyChoice(Fl_Choice& choice, int keys);

// Opens the key view of the view's module on key (table, key) in the module area; nothing while
// table or key is negative (not chosen).
void OpenViewModuleKey(const PoolGroup& view, int table, int key);

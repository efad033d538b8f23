// viewmodule.h — what a module view takes from its module when it loads: its address and title, and the module's identity.
#pragma once

#include "telegramtexts/moduleidentity.h"

class PoolGroup;

// Mode 0 of a load: the view shows this module from now on, titled "M <module> <text>".
void TakeViewAddress(PoolGroup& view, int segment, int module, int subIndex, int titleText);

// The identity of the view's module; an empty one when the module is missing.
ModuleIdentity ViewModuleIdentity(const PoolGroup& view);

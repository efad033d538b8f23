// viewframeanswers.h — the program's answers to what the view frame asks of the model and the main window.
#pragma once

#include "ui/viewframe/viewmodel.h"

// Comments by element id from the live model, the I-Port key mask of a module's devices, and
// the module's row in the main window's project tree.
ViewFrameHooks MainViewFrameHooks();

// modulepassworddialogs.h — the module password dialogs: changing a module's password, asking for it when a module wants it, and a click on a view's password field.
#pragma once

#include "common/modulepassword.h"

class Fl_Widget;
class PoolGroup;

// Current password, new password and its repetition for the module. True when the dialog was
// confirmed with the module's current password; `password` then holds the new one (five 0xFF for
// an empty input). A wrong current password or a differing repetition is reported and the dialog
// stays open.
bool ChangeModulePassword(int segment, int module, ModulePasswordBytes& password);

// Asks for the password of a module that wants one (isComponent: still an unprogrammed component
// of the segment). True when a code was entered and stored. Once the code was given for all
// modules, no more questions follow.
// A question skipped with Escape is not asked again until the user connects anew (segment 0 is the
// own segment); a module that asks again after it was given a password refused it, and is asked
// again, saying so.
bool AskModulePassword(int segment, int module, bool isComponent);

// A click on a view's password field: online, the changed password waits for the module's
// programming mode, which is asked for; offline, a notice explains.
void ClickModulePasswordField(PoolGroup& view);
void cb_modulePasswordField(Fl_Widget* field, void*);

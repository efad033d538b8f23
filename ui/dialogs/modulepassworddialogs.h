// modulepassworddialogs.h — the module password dialogs: changing a module's password, asking for it when a module wants it, and the character check of every password input.
#pragma once

#include "common/modulepassword.h"

class Fl_Input;
class Fl_Widget;
class PoolGroup;

// The character check of a password input: a refused character empties the input after an error
// box, a sixth character empties it without a word. True when the input stays as it is.
bool CheckPasswordField(Fl_Input& input);
// The check as the callback of a password input; `emptied`, when given, is a bool set when the
// check emptied the input.
void cb_checkPasswordInput(Fl_Widget* input, void* emptied);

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
// The user connects: every module may be asked again.
void ForgetModulePasswordQuestions();

// A click on a view's password field: online, the changed password waits for the module's
// programming mode, which is asked for; offline, a notice explains.
void ClickModulePasswordField(PoolGroup& view);
void cb_modulePasswordField(Fl_Widget* field, void*);

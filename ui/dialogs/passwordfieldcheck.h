// passwordfieldcheck.h — the character check of every password input: the module password dialogs' and the connect dialog's access code.
#pragma once

class Fl_Input;
class Fl_Widget;

// The character check of a password input: a refused character empties the input after an error
// box, a sixth character empties it without a word. True when the input stays as it is.
bool CheckPasswordField(Fl_Input& input);
// The check as the callback of a password input; `emptied`, when given, is a bool set when the
// check emptied the input.
void cb_checkPasswordInput(Fl_Widget* input, void* emptied);

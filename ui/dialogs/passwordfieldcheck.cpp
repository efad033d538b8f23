// passwordfieldcheck.cpp — a password input refuses what a module password cannot hold.
#include "ui/dialogs/passwordfieldcheck.h"

#include <FL/Fl_Input.H>

#include "common/modulepassword.h"
#include "ui/kit/messageboxes.h"

// Judges the input's whole text on each call, not the last keystroke, and clears the field on both
// rejecting verdicts, so the callback has a single outcome to report.
bool CheckPasswordField(Fl_Input& input)
{
    switch (CheckPasswordInput(input.value())) {
    case PasswordInputVerdict::Keep:
        return true;
    case PasswordInputVerdict::TooLong:
        input.value("");
        return false;
    case PasswordInputVerdict::Refused:
        ShowMessageBox(kErrorBox, RefusedPasswordCharacterText());
        input.value("");
        return false;
    }
    return false;
}

void cb_checkPasswordInput(Fl_Widget* input, void* emptied)
{
    // Sets the flag but does not clear it, so its owner resets it.
    if (!CheckPasswordField(*static_cast<Fl_Input*>(input)) && emptied != nullptr)
        *static_cast<bool*>(emptied) = true;
}

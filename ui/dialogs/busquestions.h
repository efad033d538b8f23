// busquestions.h — what the bus threads' events ask and tell about modules: the password, a
// repeated read, read or send, a component that reported itself, and the notices.
#pragma once

#include <functional>

#include "ui/dialogs/modulepassworddialogs.h"

// Asks for the module's password; true when one was entered and stored.
using PasswordAsker = std::function<bool(int segment, int module, bool forComponent)>;

// Puts the handlers of these events in place; the password is asked through `ask` (tests
// answer it themselves).
void InstallBusQuestions(PasswordAsker ask = AskModulePassword);

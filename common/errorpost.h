// errorpost.h — reporting an error from any thread, and handing the reports to the messages tab.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Makes the message (which logs it at once) and queues it for the messages tab. Worker threads
// wait while the "Error" mailbox is full; the user-interface thread, and every thread before
// one is marked, never waits: its message goes behind the full ring instead.
void PostErrorMessage(int severity, int category, int code, int value);
void PostErrorMessageWithText(int severity, int category, int code, std::string_view extra, int value);
// For callers that hold the model mutex: never waits, on any thread.
void PostErrorMessageNoWait(int severity, int category, int code, std::string_view extra, int value);

// The user-interface tick: takes every waiting message, formats it for the messages tab,
// deletes it and hands each non-empty text to `show`. Returns the number of messages taken.
int DrainErrorMessages(const std::function<void(const std::string&)>& show);

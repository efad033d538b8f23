// eventsourcetext.h — the text of an event source code of a device's event rows.
#pragma once

#include <string>

inline constexpr int kLastEventSource = 87;

// "---" for 0, a key, input or table key by its code; empty for a code that names nothing.
std::string FormatEventSourceText(int code);

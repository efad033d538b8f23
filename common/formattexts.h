// formattexts.h — the language texts the code uses as printf formats, with the conversions it passes.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/langformat.h"

struct FormatTextEntry {
    int textNo;
    const char* conversions;  // as a text would hold them, each after a blank: " %d %s"
};

// Sorted by text number. Conversions hold neither a comma nor a quote: both would end the text
// in a text file.
std::span<const FormatTextEntry> FormatTexts();

// The argument kinds the code passes to text n; empty for a text that is no format.
std::vector<FormatArg> FormatTextArguments(int textNo);

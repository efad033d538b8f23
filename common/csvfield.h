// csvfield.h — one field of the program's ";"-separated exports.
#pragma once

#include <string>
#include <string_view>

// Appends the field and its ";". A field holding the separator, a quote or a line break is
// quoted, its quotes doubled, so a text never splits its row or shifts the columns after it.
void AppendCsvField(std::string& line, std::string_view field);

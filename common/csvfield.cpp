// csvfield.cpp — quoting of the fields of ";"-separated exports.
#include "common/csvfield.h"

void AppendCsvField(std::string& line, std::string_view field)
{
    if (field.find_first_of(";\"\r\n") == std::string_view::npos) {
        line += field;
    } else {
        line += '"';
        for (char c : field) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    line += ';';
}

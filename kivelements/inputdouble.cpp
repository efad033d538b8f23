// inputdouble.cpp — puts decimal numbers into text fields and reads them back.
#include "kivelements/inputdouble.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include <FL/Fl_Input_.H>

void SetInputDouble(Fl_Input_* field, double number, double noValue, const char* format)
{
    if (number == noValue) {
        field->value("");
        return;
    }
    const char* f = format != nullptr ? format : "%f";
    // Sized by a first measuring call, so a long number is never cut.
    const int length = std::snprintf(nullptr, 0, f, number);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), f, number);
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    field->value(text.c_str());
}

double GetInputDouble(const Fl_Input_* field, double defaultValue)
{
    if (field->size() == 0)
        return defaultValue;
    std::string text(field->value(), static_cast<std::size_t>(std::min(field->size(), 50)));
    std::ranges::replace(text, ',', '.');
    const char* first = text.c_str();
    while (*first == ' ' || *first == '\t')
        ++first;
    if (*first == '+')
        ++first;
    double value = 0.0;
    if (std::from_chars(first, text.c_str() + text.size(), value).ec != std::errc())
        return 0.0;
    return value;
}

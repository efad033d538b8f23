// inputrules.h — the checks a text field applies to its whole text after every edit.
#pragma once

#include <string_view>

struct InputRules {
    int maxChars = 0;   // UTF-8 characters; 0: no limit
    int maxBytes = 0;   // counts a terminating zero; 0: no limit
    bool numeric = false;
    bool allowDecimals = false;
    int minValue = 0;
    int maxValue = 0;
    bool noFileNameChars = false;
};

// True when the text keeps every rule. A number being typed is kept while more digits can still
// make it a value of the range: a range of 5..127 takes "1", "12" and "17", and refuses "128" or
// "2000"; whether it lies in the range is asked when the field is left or stored.
bool TextKeepsRules(std::string_view text, const InputRules& rules);

// True when the text is no number field's, is empty, or its value lies in the range.
bool NumberInRange(std::string_view text, const InputRules& rules);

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

// True when the text keeps every rule. A number is checked digit by digit: every partial value
// must already lie in the range, so a range of 10..20 refuses a leading 1.
bool TextKeepsRules(std::string_view text, const InputRules& rules);

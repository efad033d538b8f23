// elementname.h — the display name of a module element (output, key, key command ...) for dialogs and reports.
#pragma once

#include <string>

// kind 1..15 as the comment store numbers elements; number and sub count from 0 and are shown
// from 1. For the key kinds 13..15 number is the key table (shown as a letter), sub the key,
// third the entry and fourth the press kind (0 short, 1 long, other release). Any other kind
// gives an empty name.
std::string FormatElementName(int kind, int number, int sub, int third, int fourth);

// moduletexts.h — texts that run over consecutive items of a module, 12 characters or fewer per item, and the user name change stamps carry.
#pragma once

#include <string>

struct ModuleData;

// Collects the characters of consecutive items up to the first 0xFF; false when an item before
// the end is not known. The text goes out in UTF-8 in both cases.
bool ReadTextItems(const ModuleData& module, int firstItem, int itemCount, int perItem, std::string& utf8);
// The program-wide user name that change stamps carry (UTF-8, empty by default).
void SetConfiguredUserName(const std::string& utf8);
std::string ConfiguredUserName();

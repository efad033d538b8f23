// textitems.h — texts that run over consecutive items of a module, 12 characters or fewer per item.
#pragma once

#include <string>

#include "database/moduledata.h"

// Collects the characters of consecutive items up to the first 0xFF; false when an item before
// the end is not known. The text goes out in UTF-8 in both cases.
bool ReadTextItems(const ModuleData& module, int firstItem, int itemCount, int perItem, std::string& utf8);

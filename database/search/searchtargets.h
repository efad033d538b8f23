// searchtargets.h — the project search over where a module's commands and references lead.
#pragma once

#include <string>

#include "common/searchpreset.h"

struct KeyCommand;
struct ModuleData;

// Whether one 3-byte command {code, p1, p2} reaches the element the criterion names.
bool CommandMatchesCriteria(ModuleData& module, const KeyCommand& command, const SearchCriteria& criteria);
// The text of the first matching command (of those in slotMask: 1 short, 2 long, 4 release)
// of the key's entries that reach the criterion's target; a later entry's text wins.
std::string FindKeyCommandText(ModuleData& module, int table, int key, int slotMask, const SearchCriteria& criteria);
// The executors of the kinds that look at where commands and references lead.
void SearchCommandTargets(ModuleData& module, const SearchCriteria& criteria);
void SearchStateReferences(ModuleData& module, const SearchCriteria& criteria);
void SearchVariableSource(ModuleData& module, const SearchCriteria& criteria);

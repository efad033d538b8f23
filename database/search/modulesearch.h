// modulesearch.h — the project search over one module and over an unprogrammed component.
#pragma once

#include "common/searchpreset.h"

class AllModuleData;
struct ModuleData;
struct UnprogComponent;

// A criterion over the module, under the held model mutex; hits go to the criterion's result
// page and their values to the model's hit lists.
void SearchModule(ModuleData& module, const SearchCriteria& criteria);
// A criterion of kinds 7, 8 and 9 over an unprogrammed component of the segment; hits go to the
// model's result pages.
void SearchUnprogComponent(AllModuleData& model, const UnprogComponent& component, int segmentId,
                           const SearchCriteria& criteria);

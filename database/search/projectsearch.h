// projectsearch.h — the project search: one criterion over the segments and modules it admits.
#pragma once

#include "common/jobprogress.h"
#include "common/searchpreset.h"

class AllModuleData;

// Locks per module. Runs the criterion over the segments and modules it admits; hits go to its result page.
// `progress` (when given) counts the segments searched; a cancel stops it at the next module.
void SearchProject(AllModuleData& model, const SearchCriteria& criteria, JobProgress* progress = nullptr);

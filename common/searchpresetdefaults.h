// searchpresetdefaults.h — the eight default search presets: commands aimed at a module, by element type.
#pragma once

#include <vector>

#include "common/searchpreset.h"

// The criteria every default preset shares, with its element type.
SearchCriteria DefaultPresetCriteria(int elementType);

// An empty list gets the eight default presets; otherwise the first preset matching each
// default's criteria gets that default's name in the current language. Nothing is added to a
// list that has presets.
void InitSearchPresets(std::vector<SearchPreset>& presets);
// The same on the settings' preset list; the main window calls it once after the settings are read.
void InitSearchPresets();

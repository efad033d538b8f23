// moduleareas.h — the door to the plain records that a module's parameter areas decode into and encode from.
#pragma once

#include <string>

// Each area's records stand in a header of their own that includes nothing of the model;
// ModuleData converts them in the moduledata*.cpp file named after them.
#include "database/moduleiportsettings.h"
#include "database/modulekeys.h"
#include "database/modulelamps.h"
#include "database/moduleoutputs.h"
#include "database/moduleports.h"
#include "database/moduleregulators.h"
#include "database/modulesettingsrecord.h"
#include "database/modulethresholds.h"
#include "database/moduletimer.h"
#include "database/moduletransponder.h"
#include "database/modulevariables.h"

// A report an operation made while the model mutex was held; the caller posts it after release.
struct DeferredReport {
    int severity = 0;
    int category = 0;
    int code = 0;
    std::string text;
    int value = 0;
};

// steplisting.h — the survey behind the dimming-step dialog: how many modules are old, which way to propose, and which modules to list.
#pragma once

#include <string>
#include <vector>

class AllModuleData;

// 0: no old module, the modules on 50 steps are listed and 200 proposed; 1: many old modules,
// those on 200 steps are listed and 50 proposed; 2: a few old modules, those on 50 steps are
// listed and nothing proposed.
inline constexpr int kStepListNoOld = 0;
inline constexpr int kStepListManyOld = 1;
inline constexpr int kStepListFewOld = 2;

struct StepListing {
    int mode = kStepListNoOld;
    int counted = 0;   // modules of the answered segments that answered
    int old = 0;       // regular modules that know only 50 steps
    std::vector<std::string> lines;   // "S%3d M%3d\tname\tcomment"
};

// Over the segments that answered the broadcast and their modules that answered; a module
// whose configuration word is not known counts but is never listed. Takes the model mutex itself.
StepListing ListStepModes(AllModuleData& model);

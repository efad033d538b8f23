// viewkindproject.h — a saved project with a module for every registered view kind, for the tests
// that walk every kind through the assembled program.
#pragma once

#include <iterator>
#include <string>

#include "kivelements/viewkinds.h"

inline constexpr int kViewKindSegment = 9;
inline constexpr int kViewKindTwin = 10;   // the twin of module m is m + kViewKindTwin

// Each registered kind on a module that shows it as itself.
struct ViewKindCase {
    int kind;
    int module;
};
inline constexpr ViewKindCase kViewKindCases[] = {
    {kInterfaceOverviewViewKind, 41}, {kOverviewViewKind, 20},     {kCouplerOverviewViewKind, 40},
    {kKeyViewKind, 20},               {kVariablesViewKind, 20},    {kVariablesOldViewKind, 21},
    {kRegulatorsViewKind, 20},        {kThresholdViewKind, 20},    {kOutputsViewKind, 20},
    {kTPortViewKind, 20},             {kPPortViewKind, 20},        {kBinarySensorViewKind, 20},
    {kIPortViewKind, 20},             {kIPortDeviceViewKind, 22},  {kLampsViewKind, 20},
    {kSumsViewKind, 23},              {kLightScenesViewKind, 20},  {kTransponderViewKind, 20},
    {kTimerViewKind, 23},             {kSettingsViewKind, 20},     {kCommandsViewKind, 23},
};
static_assert(std::size(kViewKindCases) == kLastViewKind + 1);

// Saves, in a fresh test folder, a project of segment kViewKindSegment holding a module for every
// kind (0xFF bytes throughout, as a fresh module holds) and for modules 20 and 23 a twin of the
// same type and firmware; the twin of 20 holds zeros, the twin of 23 keeps its identity and holds
// zeros otherwise (a zeroed identity has no sums and no key tables to show). The live model is
// left empty. Returns the file's path, empty when it could not be saved.
std::string SaveViewKindProject();

// viewkindproject.h — a saved project with a module for every registered view kind, and the edit a
// user makes in each kind, for the tests that walk every kind through the assembled program.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include "ui/viewframe/poolgroup.h"
#include "common/viewkinds.h"

inline constexpr int kViewKindSegment = 9;
inline constexpr int kViewKindTwin = 10;   // the twin of module m is m + kViewKindTwin
inline constexpr std::uint8_t kViewKindDeviceType = 100;   // the device of module 22; its page shows the range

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

// The widgets a user edits: writable inputs, choices and check buttons, shown and active.
void CollectEditable(Fl_Group& group, std::vector<Fl_Widget*>& found);

// Kinds edited through one of their own widgets; every other kind takes a paste of its twin.
bool EditedInPlace(int kind);

// Copies, for every kind that is pasted, the twin's view into the clipboard module; the twins'
// views are closed again. Returns the first kind whose twin's view did not open as itself, else -1.
int CopyTwinsToClipboard();

// An edit that differs from what the module holds: for an overview its name, for the older
// variables their first value (the clipboard module's firmware has no older variables to carry),
// for the binary inputs their sampling time, for the device its range (the first widget whose
// change marks the view); for the other kinds a paste of what the twin module holds.
void EditView(PoolGroup& view);

// viewkinds.h — the numbers of the module views: the frame, the tree, the overview and the views agree on them.
#pragma once

// Numbers the module views from 0 to 20 without gaps, so a kind can travel as a plain int. Each
// number belongs to one view, and a new kind needs one that is still free.
inline constexpr int kInterfaceOverviewViewKind = 0;
inline constexpr int kOverviewViewKind = 1;
inline constexpr int kCouplerOverviewViewKind = 2;
inline constexpr int kKeyViewKind = 3;
inline constexpr int kVariablesViewKind = 4;
inline constexpr int kVariablesOldViewKind = 5;
inline constexpr int kRegulatorsViewKind = 6;
inline constexpr int kThresholdViewKind = 7;
inline constexpr int kOutputsViewKind = 8;
inline constexpr int kTPortViewKind = 9;
inline constexpr int kPPortViewKind = 10;
inline constexpr int kBinarySensorViewKind = 11;
inline constexpr int kIPortViewKind = 12;
inline constexpr int kIPortDeviceViewKind = 13;
inline constexpr int kLampsViewKind = 14;
inline constexpr int kSumsViewKind = 15;
inline constexpr int kLightScenesViewKind = 16;
inline constexpr int kTransponderViewKind = 17;
inline constexpr int kTimerViewKind = 18;
inline constexpr int kSettingsViewKind = 19;
inline constexpr int kCommandsViewKind = 20;
// Names the highest kind, 20, not the count: a table indexed by kind needs kLastViewKind + 1 = 21
// entries.
inline constexpr int kLastViewKind = kCommandsViewKind;

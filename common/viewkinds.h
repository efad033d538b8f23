// viewkinds.h — the numbers of the module views: the frame, the tree, the overview, the views and the bus side agree on them.
#pragma once

enum ViewKind : int {
    kInterfaceOverviewViewKind = 0,
    kOverviewViewKind = 1,
    kCouplerOverviewViewKind = 2,
    kKeyViewKind = 3,
    kVariablesViewKind = 4,
    kVariablesOldViewKind = 5,
    kRegulatorsViewKind = 6,
    kThresholdViewKind = 7,
    kOutputsViewKind = 8,
    kTPortViewKind = 9,
    kPPortViewKind = 10,
    kBinarySensorViewKind = 11,
    kIPortViewKind = 12,
    kIPortDeviceViewKind = 13,
    kLampsViewKind = 14,
    kSumsViewKind = 15,
    kLightScenesViewKind = 16,
    kTransponderViewKind = 17,
    kTimerViewKind = 18,
    kSettingsViewKind = 19,
    kCommandsViewKind = 20,
    kLastViewKind = kCommandsViewKind,
    kAllViewKinds = 21,  // where a call takes a kind: every kind at once
};

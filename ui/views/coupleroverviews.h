// coupleroverviews.h — the overviews of segment couplers (kind 2: identity, coupling settings, password) and bus interfaces (kind 0).
#pragma once

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/views/modulebaseoverview.h"

class Fl_Check_Button;
class KIVIndexChoice;

// The identity part and the segment number, in the field the view frame adds to it.
class ModuleInterfaceOverview : public ModuleBaseOverview {
public:
    ModuleInterfaceOverview();

    void Load(int segment, int module, int subIndex, int mode) override;
    // The segment field, once the frame has added it; null before.
    KIVOutput* SegmentField() const;

private:
    int ownChildren_ = 0;
};

// What the coupler overview's fields show: the coupling settings, read with what the coupler is.
struct CouplerShown {
    CouplerSettings settings{};
    int module = 0;
    bool older = false;   // an older coupler reads its own id back as its module id
    bool newer = false;   // only the newer couplers know the "active" byte
};

class ModuleVhOverview : public ModuleBaseOverview {
public:
    ModuleVhOverview();

    void Load(int segment, int module, int subIndex, int mode) override;
    // Name and comment, then the coupling settings when they differ from the module's.
    void SaveContent(bool toClipboard) override;
    // The check box "own module id as segment id" was set or cleared by the user.
    void OwnIdToggled();
    // The check box "coupling off" was set or cleared by the user.
    void CouplingToggled();

    KIVInput* segmentId = nullptr;
    Fl_Check_Button* ownIdOption = nullptr;
    Fl_Check_Button* couplingOffOption = nullptr;
    KIVOutput* password = nullptr;
    KIVIndexChoice* behaviourChoice = nullptr;   // byte 2
    KIVIndexChoice* functionChoice = nullptr;    // byte 3
    KIVIndexChoice* modeChoice = nullptr;        // byte 4
    Fl_Check_Button* activeOption = nullptr;     // byte 5

private:
    void BindFields();
    CouplerShown Shown() const;
    void ApplyCouplingState();

    FieldBindings<CouplerShown> fields_;
    CouplerSettings loaded_{};
    bool olderCoupler_ = false;
    bool newerCoupler_ = false;
};

PoolGroup* MakeModuleInterfaceOverview();
PoolGroup* MakeModuleVhOverview();

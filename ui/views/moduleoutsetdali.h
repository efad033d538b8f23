// moduleoutsetdali.h — the DALI settings dialog: short addresses, groups, fade time or rate, level tests and the identification blink.
#pragma once

#include <FL/Fl_Window.H>

class Fl_Button;
class Fl_Choice;
class KIVChoice;
class KIVInput;

class ModuleOutSetDali : public Fl_Window {
public:
    // Every action goes at once to the DALI line of the module's outputs.
    ModuleOutSetDali(int x, int y, int segment, int module);

    void OnShortAddressKind();
    void OnGroupTargetKind();
    void OnShortAddressButton();
    void OnGroupButton();
    void OnFadeButton();
    void OnTestAction();

    int segment = 0;
    int module = 0;
    Fl_Choice* addressAction = nullptr;   // set, delete, delete a group's, reset all
    KIVInput* addressNumber = nullptr;
    Fl_Button* addressButton = nullptr;
    Fl_Choice* groupTarget = nullptr;     // one device, all devices
    KIVInput* groupAddress = nullptr;
    Fl_Choice* groupAction = nullptr;     // add, remove
    KIVInput* groupNumber = nullptr;
    Fl_Button* groupButton = nullptr;
    Fl_Choice* fadeKind = nullptr;        // time, rate
    KIVInput* fadeValue = nullptr;
    KIVChoice* fadeTarget = nullptr;      // device, group, all devices
    KIVInput* fadeNumber = nullptr;
    Fl_Button* fadeButton = nullptr;
    Fl_Choice* testTarget = nullptr;      // device, group
    KIVInput* testNumber = nullptr;
    Fl_Choice* testAction = nullptr;      // -, off, on, blink
};

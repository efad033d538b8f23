// moduleoutputs.h — the view of a module's outputs: port mode, module-wide options, the DALI box and four output groups with their curves.
#pragma once

#include <array>

#include "common/dimmingcurves.h"
#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Group;
class KIVChoice;
class KIVCurveButton;
class KIVIndexChoice;
class KIVInput;
class KIVOutput;

inline constexpr int kOutputGroups = 4;

// The widgets of one output.
struct OutputGroupWidgets {
    Fl_Group* group = nullptr;
    KIVIndexChoice* kind = nullptr;
    KIVChoice* option = nullptr;
    KIVCurveButton* curve = nullptr;
    KIVOutput* comment = nullptr;
    KIVInput* minimum = nullptr;
    Fl_Check_Button* status = nullptr;
    KIVIndexChoice* curveChoice = nullptr;
};

// What the module's hardware type and firmware allow the view to show.
struct OutputGates {
    int hardwareType = 0;          // type 12 with newer firmware counts as 212
    int outputCount = 0;
    bool daliCapable = false;
    bool fixedMotor = false;
    bool extendedOptions = false;  // number, range, curves, the second output option
    bool changeableSteps = false;
    bool motorTime = false;
    bool minimum = false;
    bool daliAddressing = false;
    bool statusCommands = false;
    bool typeWithExtendedOption = false;   // types 26 and 29 offer the second module option
};
OutputGates OutputGatesOf(int segment, int module);

// What the view's fields show: the outputs record, the port configuration (the status bits) and
// the configuration word (the step mode and the DALI options).
struct OutputsShown {
    OutputRecord record;
    PortRecord port;
    std::uint32_t word = 0;
};

class ModuleOutputs : public PoolGroup {
public:
    ModuleOutputs();

    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    void OnModeChanged();
    // Asks before the module's dimming steps change; the answer is written at once.
    void OnStepsChanged();
    void OnKindChanged();
    void OnCurveChoice(int output);
    // The curve editor for the module's user curve; the output then uses that curve.
    void OnCurveButton(int output);
    void OnDaliButton();
    void OnCommentClicked(int output);

    void UpdateVisibility();
    void FillKindChoice(int output, int kind);
    void LoadOutputComment(int output, int mode);
    void ShowOutputCurve(int output);
    // The outputs record the widgets hold; the status bits of the outputs shown and the options
    // of the configuration word are set or cleared in what `shown` held.
    void CollectOutputs(OutputsShown& shown) const;

    KIVChoice* portMode = nullptr;
    Fl_Choice* moduleOption = nullptr;
    KIVChoice* steps = nullptr;
    KIVInput* number = nullptr;
    KIVIndexChoice* range = nullptr;
    KIVChoice* autoOff = nullptr;
    KIVIndexChoice* motorTime = nullptr;
    Fl_Group* daliBox = nullptr;
    KIVChoice* daliAddressing = nullptr;
    KIVChoice* daliOption1 = nullptr;   // bit 0x200
    KIVChoice* daliOption2 = nullptr;   // bit 0x400
    KIVChoice* daliGroup = nullptr;
    Fl_Button* daliButton = nullptr;
    Fl_Check_Button* daliCheck = nullptr;
    std::array<OutputGroupWidgets, kOutputGroups> outputs{};

    // The module's user curve as the view edits it; every output of curve 0 uses it.
    DimmingCurve userCurve{};

private:
    void BuildDaliBox();
    void BuildOutputGroup(int i);
    void BindFields();
    FieldBindings<OutputsShown> OutputFields(std::size_t i);
    // What the module's type and firmware offer, before the values are shown.
    void ShowGatedFields();
    void ShowOutputs(int mode);
    void ResetSteps();

    OutputGates gates_{};
    FieldBindings<OutputsShown> fields_;
};

PoolGroup* MakeModuleOutputs();

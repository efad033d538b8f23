// moduleregulators.h — the regulators view: a module's two setpoint regulators side by side, in the unit the user chose.
#pragma once

#include <array>
#include <cstdint>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/commandeditor/commandtarget.h"

class Fl_Check_Button;
class Fl_Group;
class KIVChoice;
class KIVIndexChoice;
class KIVInput;
class KIVOutput;

struct RegulatorWidgets {
    Fl_Check_Button* enable = nullptr;
    Fl_Group* group = nullptr;
    KIVOutput* comment = nullptr;
    KIVIndexChoice* source = nullptr;
    KIVIndexChoice* mode = nullptr;
    KIVInput* setpoint = nullptr;
    KIVIndexChoice* unit = nullptr;
    KIVInput* day = nullptr;          // absolute value, newer format
    KIVInput* night = nullptr;        // absolute value, newer format
    KIVInput* difference = nullptr;
    KIVIndexChoice* switchA = nullptr;
    Fl_Check_Button* switchB = nullptr;
    KIVOutput* target = nullptr;
    KIVIndexChoice* actuator = nullptr;
    KIVInput* ramp = nullptr;
    KIVInput* level = nullptr;
    Fl_Group* extraGroup = nullptr;
    KIVIndexChoice* extra = nullptr;
    KIVChoice* parameter1 = nullptr;
    KIVChoice* parameter2First = nullptr;    // extra function 1
    KIVChoice* parameter2Second = nullptr;   // extra function 2
    Fl_Group* olderGroup = nullptr;
    KIVIndexChoice* sign = nullptr;
    KIVChoice* slot = nullptr;
    KIVOutput* secondTarget = nullptr;
};

inline constexpr int kFixedSetpointMode = 15;

class ModuleRegulators : public PoolGroup {
public:
    ModuleRegulators();

    void Load(int segment, int module, int subIndex, int mode) override;
    // Every switched-on regulator needs a source, a setpoint (fixed mode), a difference, an
    // actuator and a target; offending labels turn red.
    bool CheckPlausibility() override;
    void SaveContent(bool toClipboard) override;

    // The record the widgets describe; a switched-off regulator is setpoint 0xFFFF, difference 10.
    RegulatorRecord CollectRecord() const;

    void FillSourceChoices(int r, int current);
    // From the source (or the unit choice): takes the new unit and shows the fields' raw values
    // in it. True when the unit changed.
    bool UpdateUnit(int r, bool fromSource);
    void ShowRegulatorComment(int r, int mode);
    void UpdateExtraFunction(int r);

    // The callbacks of regulator r's widgets.
    void EnableToggled(int r);
    void SourceChosen(int r);
    void ModeChosen(int r);
    void UnitChosen(int r);
    void ValueEdited(KIVInput& field, int r);
    void SwitchAChosen(int r);
    void ActuatorChosen(int r);
    void LevelEdited(int r);
    void EditTarget(int r);
    void EditSecondTarget(int r);
    void RampEdited(KIVInput& field);
    void EditComment(int r);

    std::array<RegulatorWidgets, kRegulatorCount> regulators{};
    std::array<CommandTargetBytes, kRegulatorCount> targets{};
    std::array<CommandTargetBytes, kRegulatorCount> secondTargets{};
    std::array<int, kRegulatorCount> units{-1, -1};
    bool doubleFlag = false;
    bool newFormat = true;

private:
    void BuildRegulator(int r);
    void BuildExtraGroup(RegulatorWidgets& widgets, int r, int x0, int c);
    void BuildOlderGroup(RegulatorWidgets& widgets, int r, int x0, int c);
    void BindFields();
    FieldBindings<RegulatorRecord> RegulatorFields(int r);
    FieldBindings<RegulatorRecord> ExtraFunctionFields(int r);
    ValueUnit ShownUnit(int r, bool absolute) const;
    // Before the values: the source list, whether the regulator is on, its comment and unit.
    void ShowRegulatorState(int r, const RegulatorBlock& block, int mode);
    // After the values: what the shown mode and actuator enable, and the targets.
    void ShowRegulatorParts(int r, const RegulatorBlock& block);
    void ShowSetpointState(int r);
    void ShowRampField(int r);
    void ShowTarget(KIVOutput& output, const CommandTargetBytes& target);
    // The source and the targets; a regulator that is off or has no source is stored switched off.
    void CollectOwnParts(int r, RegulatorBlock& block) const;
    bool HasExtraFunction() const;
    bool HasOlderGroup() const;
    void EditTargetOf(int r, bool second);

    FieldBindings<RegulatorRecord> fields_;
    int hardwareType_ = 0;
    std::int32_t firmware_ = 0;
};

PoolGroup* MakeModuleRegulators();

// modulevariables.h — the variables view: the twelve variables of a module, their sources, links, divider lines, formulas and live values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/commandeditor/commandtarget.h"

class Fl_Box;
class Fl_Widget;
class KIVIndexedInput;
class KIVInput;
class KIVLabel;
class KIVOutput;

inline constexpr int kModuleVariables = 12;
inline constexpr int kVariableLinks = 3;
inline constexpr int kVariableDividers = 2;
inline constexpr int kVariableFormulas = 2;
inline constexpr std::uint8_t kNoVariableCode = 255;

// How many parts of the variables record a module holds when it holds them all: the sources,
// their steps, the formulas, the links and divider lines.
inline constexpr int kAllVariableParts = 4;

// What the view's fields show: the variables record and how many of its parts the module holds;
// a store that takes only the links, divider lines and formulas some variable uses sets onlyUsed.
struct VariablesShown {
    VariablesRecord record;
    int parts = kAllVariableParts;
    bool onlyUsed = false;
};

struct VariableRowWidgets {
    KIVIndexedInput* source = nullptr;
    KIVIndexedInput* step = nullptr;
    KIVOutput* value = nullptr;
    KIVOutput* comment = nullptr;
};

struct VariableLinkWidgets {
    KIVOutput* address = nullptr;
    KIVIndexedInput* variable = nullptr;
};

struct VariableDividerWidgets {
    KIVIndexedInput* variable = nullptr;
    KIVIndexedInput* divisor = nullptr;
};

// (A x a + B x b + C x c + d) / e
struct VariableFormulaWidgets {
    std::array<KIVIndexedInput*, 3> variables{};
    std::array<KIVInput*, 3> factors{};
    KIVInput* offset = nullptr;
    KIVInput* divisor = nullptr;
    std::array<Fl_Box*, 2> plusLabels{};
};

class ModuleVariables : public PoolGroup {
public:
    ModuleVariables();
    ~ModuleVariables() override;

    // Mode 0 the module, 2 the clipboard module, 4 every source unassigned. Assigns newly
    // detected sources and the channels of the I-Port devices to free variables, asks the
    // module for its values when connected and arms the refresh of the shown values.
    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    // Shows the module's last reported values; the timer calls it every 10 s.
    void RefreshLiveValues();
    // The refresh timer's callback, armed with the view.
    static void RefreshTimer(void* view);
    // Enables the links, divider lines and formulas some variable uses; disables the others.
    void UpdateSectionStates();

    // The clicks: a pick list below the field, or the dialog of the field.
    void ChooseSource(int row);
    void ChooseStep(int row);
    void ChooseDivisor(int line);
    void ChooseReference(KIVIndexedInput& field);
    void EditLinkAddress(int link);
    void EditComment(int row);
    // The range check of a factor, offset or divisor field; a value outside becomes "0" ("1").
    void CheckNumberField(KIVInput& field);

    // The text of variable i (0..11) as a reference from the calling source code, seen through
    // link 0..2 or none (-1); false when the variable may not be referenced.
    bool ReferenceText(int i, int link, int code, std::string& text) const;

    std::array<VariableRowWidgets, kModuleVariables> rows{};
    std::array<VariableLinkWidgets, kVariableLinks> links{};
    std::array<VariableDividerWidgets, kVariableDividers> dividers{};
    std::array<VariableFormulaWidgets, kVariableFormulas> formulas{};
    std::array<CommandTargetBytes, kVariableLinks> linkTargets{};
    KIVLabel* stepHeader = nullptr;

private:
    void BuildRows(bool expert);
    void BuildLinks();
    void BuildDividers();
    void BuildFormulas();
    void RequestValues() const;
    void ShowVariableComment(int row, int mode);
    void ClearVariable(int row);
    void BindFields();
    FieldBindings<VariablesShown> LinkFields(std::size_t k);
    FieldBindings<VariablesShown> FormulaFields(std::size_t k);
    std::string ReferenceTextOf(int i, int link, int code) const;
    void AssignDetectedSources();
    void AssignIPortChannels(const VariablesRecord& record);
    void ShowLink(int link);
    VariablesRecord CollectRecord();

    FieldBindings<VariablesShown> fields_;
};

PoolGroup* MakeModuleVariables();

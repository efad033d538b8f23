// regulatorpanel.cpp — the panel of the regulator command: one of the source module's two regulators, one of ten functions and its parameter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/actuatorcodec.h"
#include "database/allmoduledata.h"
#include "database/moduleareas.h"
#include "database/access/parameteraccess.h"
#include "database/queries/variablekind.h"
#include "kivelements/buildinto.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/kit/inputchecks.h"

namespace {

namespace Cat = CommandCategory;

// Builds the regulator command panel and converts between its widgets and a command record. The
// regulator radios and the function choice stay, while the parameter widgets are deleted and
// rebuilt at each function change, so one child index holds different widget types depending on
// the function. ReadRegulatorPanel therefore looks at the function before it casts. Typed values
// are checked by a trial encoding that depends on the source module's regulator data, and a failed
// trial shows the note that holds OK. Decoding sets the regulator, then the function, and fills in
// the parameter last.
constexpr double kNoRegulatorValue = -1000.0;
constexpr int kRegulatorValueTypedMax = 2000;
constexpr int kRegulatorOffsetValueMin = -100;
constexpr int kRegulatorVariables = 12;
constexpr std::uint8_t kLastVariableSource = 11;
constexpr std::uint8_t kUnkindedSource = 15;
constexpr int kRegulatorNoteX = 90;
constexpr int kRegulatorNoteY = 168;

// Child indices in creation order. Index 2 is a text field, a choice or a check box depending on
// the function, and index 3 exists only for function 5 with a percentage.
enum RegulatorChild { kRegulatorRadios = 0, kRegulatorFunctionChild = 1, kRegulatorParameter = 2, kRegulatorPercentField = 3 };

// The firmware from which a regular target offers each function; 0: every target.
constexpr std::int32_t kRegulatorFunctionFirmware[kRegulatorFunctions] = {
    0, 0, 0, kFirstWithStatusInputs, kFirstWithStatusInputs, 0, 0,
    kFirstWithNewVariables, kFirstWithSecondRegulator, kFirstWithSecondRegulator};

bool RegularTargetFrom(std::int32_t firmware)
{
    const ModuleIdentity& target = CommandEditor().targetIdentity;
    // Firmware 0 passes for any target, even one that is no regular module; any other date needs
    // both a regular module and firmware at least that new.
    return firmware == 0 || (target.IsRegularModule() && target.GetFirmwareDate() >= firmware);
}

// The source code of regulator r; nothing when the source has no regulators to read (a group
// chosen as the program's source has none).
std::optional<std::uint8_t> RegulatorSourceCode(int r)
{
    const CommandEditorState& editor = CommandEditor();
    if (editor.group && CommandEditorIsProgramSource())
        return std::nullopt;
    RegulatorRecord record{};
    if (!GetRegulators(LiveModel(), editor.sourceSegment, editor.sourceModule, record))
        return std::nullopt;
    return record.regulators[static_cast<std::size_t>(r)].byte8;
}

// Collects what the value encoding needs to know about regulator r's source. Kind and step flag
// are read independently, and each keeps its default when its data can't be read.
RegulatorValueSource ValueSourceOf(int r)
{
    const CommandEditorState& editor = CommandEditor();
    RegulatorValueSource source;
    const std::optional<std::uint8_t> code = RegulatorSourceCode(r);
    // Codes 0 to 11 and 15 are looked up; 12 to 14 keep the default kind.
    if (code && (*code <= kLastVariableSource || *code == kUnkindedSource))
        source.kind = GetVariableKind(editor.sourceSegment, editor.sourceModule, *code);
    std::uint32_t word = 0;
    const bool sourceReadable = !(editor.group && CommandEditorIsProgramSource());
    if (sourceReadable && GetConfigWord(LiveModel(), editor.sourceSegment, editor.sourceModule, word))
        source.stepFlag = (word & kStepModeBit) != 0;
    return source;
}

std::string RegulatorUnit(int r)
{
    const std::optional<std::uint8_t> code = RegulatorSourceCode(r);
    const int kind = ValueSourceOf(r).kind;
    // Code 15 may have a kind but still gets the blank unit, because only codes up to 11 are given
    // a symbol.
    return code && *code <= kLastVariableSource && kind != -1 ? GetUnitSymbol(kind) : " ";
}

// Reads the checked radio and changes nothing. A negative index from the lookup counts as the
// first regulator.
int SetRegulator(Fl_Group& panel)
{
    return std::max(GetCheckedRadioIndex(static_cast<Fl_Group&>(*panel.child(kRegulatorRadios))), 0);
}

int SelectedRegulatorFunction(Fl_Group& panel)
{
    return static_cast<KIVIndexChoice&>(*panel.child(kRegulatorFunctionChild)).GetSelectedValue();
}

Fl_Group& RegulatorPanelOf(Fl_Widget& parameter)
{
    return *parameter.parent();
}

RegulatorSettings ReadRegulatorPanel(Fl_Group& panel)
{
    RegulatorSettings s;
    s.regulator = SetRegulator(panel);
    s.function = SelectedRegulatorFunction(panel);
    // Some functions have no parameter, and function 5 has none on targets that can't take a
    // percentage, so the child count is tested before index 2 is touched.
    const bool hasParameter = panel.children() > kRegulatorParameter;
    if (s.function >= 0 && s.function <= 2 && hasParameter)
        s.value = GetInputDouble(static_cast<Fl_Input*>(panel.child(kRegulatorParameter)), 0);
    if ((s.function == 3 || s.function == 4 || s.function == 7) && hasParameter)
        s.item = static_cast<Fl_Choice&>(*panel.child(kRegulatorParameter)).value();
    // With the box unchecked the percent stays at its default, even if the field beside it holds a
    // number.
    if (s.function == 5 && hasParameter && static_cast<Fl_Button&>(*panel.child(kRegulatorParameter)).value() != 0)
        s.percent = GetInputDouble(static_cast<Fl_Input*>(panel.child(kRegulatorPercentField)), 0);
    return s;
}

// The note holds OK while the typed value has no 11-bit form for the regulator's source.
void ShowRegulatorValueState(Fl_Group& panel)
{
    const RegulatorSettings s = ReadRegulatorPanel(panel);
    // Functions above 2 always end in hiding the note, so changing away from a value that can't be
    // encoded releases OK again.
    if (s.function >= 0 && s.function <= 2 && !EncodeRegulator(s, ValueSourceOf(s.regulator), CommandEditor().fiftySteps))
        ShowUnavailableNote(kRegulatorNoteX, kRegulatorNoteY);
    else
        HideUnavailableNote();
}

// The whole-number part of a field held within its limits; an empty field is left alone.
void HoldWholePart(Fl_Input& field, int low, int high)
{
    if (field.size() == 0)
        return;
    const double typed = GetInputDouble(&field, 0);
    // Only the whole part is compared: with a limit of 2000, 2000.7 stays as typed while 2001 is
    // replaced by 2000.
    if (std::trunc(typed) > high)
        field.value(std::to_string(high).c_str());
    else if (std::trunc(typed) < low)
        field.value(std::to_string(low).c_str());
}

void ShowSnappedPercent(Fl_Input& field)
{
    const bool fifty = CommandEditor().fiftySteps;
    // Converting to a dim level and back shows the percentage that the level really stands for,
    // which may differ from the typed one.
    const double shown = PercentOfDimLevel(DimLevelOfPercent(GetInputDouble(&field, 0), fifty), fifty);
    const int hundredths = static_cast<int>(shown * 100);
    // Uses no more decimals than needed: 12.25 gives 1225 and two decimals, 33.5 gives 3350 and
    // one, 50 gives 5000 and none.
    const int decimals = hundredths % 10 != 0 ? 2 : hundredths % 100 != 0 ? 1 : 0;
    field.value(PrintfText("%.*f", decimals, shown).c_str());
}

void OnRegulatorValueInput(Fl_Widget* input, void* function)
{
    auto& field = *static_cast<Fl_Input*>(input);
    // The function number travels in the callback's pointer argument, so one callback can serve
    // both the value field and the percent field.
    const int f = static_cast<int>(reinterpret_cast<std::intptr_t>(function));
    if (f == 5) {
        ShowSnappedPercent(field);
        return;
    }
    // The text is held within its limits before it is stored and checked, so both later steps see
    // the corrected value. Function 1 has the narrower lower limit of -100; the others go down to
    // -2000.
    HoldWholePart(field, f == 1 ? kRegulatorOffsetValueMin : -kRegulatorValueTypedMax, kRegulatorValueTypedMax);
    StoreEditorInputValue(field, kPlainValueInput);
    ShowRegulatorValueState(RegulatorPanelOf(field));
}

void OnRegulatorVariableChanged(Fl_Widget* choice, void*)
{
    ShowTargetComments(Cat::kRegulator, 7, static_cast<Fl_Choice*>(choice)->value());
}

void AddChoiceItems(KIVChoice& choice, std::initializer_list<std::string> items)
{
    for (const std::string& item : items)
        choice.add(item.c_str());
    choice.value(0);
}

// Creates the parameter widgets for one function. The panel must be the current FLTK group, since
// new widgets attach themselves to it, and must hold only its first two children, or the indices
// in RegulatorChild no longer fit. Functions without a case add nothing.
void AddRegulatorParameter(Fl_Group& panel, int function)
{
    const int r = SetRegulator(panel);
    switch (function) {
    case 0:
    case 1:
    case 2: {
        auto* value = new KIVInput(170, 144, 80, 18, 93, 50, LangText(Text::kValue_303).c_str());
        value->SetUnit(RegulatorUnit(r).c_str(), 5);
        // A zero value shows empty, as a stored command with it reads back.
        SetInputDouble(value, EditorInputs().plainValue, 0.0, "%.1f");
        value->numeric = true;
        value->allowDecimals = true;
        value->minValue = -100;
        value->maxValue = 3000;
        value->callback(OnRegulatorValueInput, reinterpret_cast<void*>(static_cast<std::intptr_t>(function)));
        value->when(FL_WHEN_CHANGED);
        break;
    }
    case 3:
    case 4: {
        auto* number = new KIVChoice(210, 144, 60, 18, 93, 110, LangText(Text::kNumber_1353).c_str());
        AddChoiceItems(*number, {"1", "2", "3", "4"});
        break;
    }
    case 5:
        // On targets that fail this test nothing is added, and the panel keeps just its two
        // permanent children.
        if (RegularTargetFrom(kFirstWithRegulatorPercent)) {
            auto* on = new Fl_Check_Button(90, 144, 150, 18);
            on->copy_label(LangText(Text::kSendAPercentage).c_str());
            auto* percent = new KIVInput(250, 144, 60, 18, 93, 50, "");
            percent->SetUnit("%", 5);
            percent->numeric = true;
            percent->allowDecimals = true;
            percent->maxValue = 100;
            percent->callback(OnRegulatorValueInput, reinterpret_cast<void*>(static_cast<std::intptr_t>(5)));
            // Snapping rewrites the field's text, so it waits for Enter; doing it at each
            // keystroke would change a half-typed number.
            percent->when(FL_WHEN_ENTER_KEY);
        }
        break;
    case 7: {
        auto* variable = new KIVChoice(210, 144, 140, 18, 93, 110, LangText(Text::kNumber_1353).c_str());
        variable->add(LangText(Text::kOwnValue_1354).c_str());
        // The own value stands at position 0, so variable n sits at position n and the choice's
        // index serves directly as the item.
        for (int n = 1; n <= kRegulatorVariables; ++n)
            variable->add(FormatLangText(Text::kVariable, n).c_str());
        variable->value(0);
        variable->callback(OnRegulatorVariableChanged);
        ShowTargetComments(Cat::kRegulator, 7, 0);
        break;
    }
    default: break;
    }
}

void OnRegulatorFunctionChanged(Fl_Widget* functionChoice, void*)
{
    Fl_Group& panel = *functionChoice->parent();
    // Removes from the end until only the radios and the function choice are left.
    while (panel.children() > kRegulatorParameter) {
        Fl_Widget* extra = panel.child(panel.children() - 1);
        panel.remove(extra);
        delete extra;
    }
    const int function = static_cast<KIVIndexChoice*>(functionChoice)->GetSelectedValue();
    const BuildInto building(panel);
    // The parameter has to exist before the value check below, which reads it through its child
    // index.
    AddRegulatorParameter(panel, function);
    panel.end();
    ShowRegulatorValueState(panel);
    PlaceCommentLabels(Cat::kRegulator, function);
    panel.redraw();
}

void OnRegulatorRadio(Fl_Widget* button, void* regulator)
{
    // The radios sit in a group of their own, so the panel is two levels up.
    Fl_Group& panel = *button->parent()->parent();
    const int function = SelectedRegulatorFunction(panel);
    // Only functions 0 to 2 have a value field at the parameter index; for the others the cast
    // below would hit a different widget type.
    if (function >= 3 || static_cast<Fl_Button*>(button)->value() == 0 || panel.children() <= kRegulatorParameter)
        return;
    auto& value = static_cast<KIVInput&>(*panel.child(kRegulatorParameter));
    // The two regulators may have different sources, so the unit changes with the radio and the
    // same typed value has to be checked again.
    value.SetUnit(RegulatorUnit(static_cast<int>(reinterpret_cast<std::intptr_t>(regulator))).c_str(), 5);
    ShowRegulatorValueState(panel);
    panel.redraw();
}

Fl_Group* BuildRegulatorPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* radios = new Fl_Group(90, 64, 430, 48);
    const std::string regulator = LangText(Text::kRegulator);
    for (int r = 0; r < kRegulatorCount; ++r) {
        auto* radio = new Fl_Radio_Round_Button(90, 64 + 24 * r, 110, 18);
        radio->copy_label((regulator + " " + std::to_string(r + 1)).c_str());
        radio->callback(OnRegulatorRadio, reinterpret_cast<void*>(static_cast<std::intptr_t>(r)));
    }
    static_cast<Fl_Button*>(radios->child(0))->setonly();
    // Closing the radio group makes the panel current again; otherwise the function choice would
    // land among the radios and miss child index 1.
    radios->end();
    auto* functions = new KIVIndexChoice(170, 112, 300, 20, 93, 60, LangText(Text::kFunction_1342).c_str());
    // Each item carries its function number, because left-out functions shift the positions:
    // without functions 3 and 4, function 5 stands at position 3.
    for (int f = 0; f < kRegulatorFunctions; ++f)
        if (RegularTargetFrom(kRegulatorFunctionFirmware[f]))
            functions->AddItem(f, LangText(Text::kRegulatorFunctions[f]));
    functions->SelectValue(0);
    functions->callback(OnRegulatorFunctionChanged, radios->child(1));
    panel->end();
    // Run by hand so that the first function's parameter, note and comment labels are set up
    // before the panel is returned.
    functions->do_callback();
    return panel;
}

void EncodeRegulatorPanel(Fl_Group& panel, CommandRecord& record)
{
    const RegulatorSettings s = ReadRegulatorPanel(panel);
    // A value without an 11-bit form shows the note, which keeps OK and the send buttons from here.
    if (const auto encoded = EncodeRegulator(s, ValueSourceOf(s.regulator), CommandEditor().fiftySteps))
        record = *encoded;
}

void DecodeRegulatorPanel(Fl_Group& panel, const CommandRecord& record)
{
    // The top two bits of the second byte choose the regulator: 0x40 >> 6 = 1 checks the second
    // radio. This comes first because the value source used for decoding depends on the checked
    // regulator.
    CheckRadioButton(static_cast<Fl_Group&>(*panel.child(kRegulatorRadios)), record[1] >> 6);
    const int r = SetRegulator(panel);
    const DecodedRegulator d = DecodeRegulator(record, ValueSourceOf(r), CommandEditor().fiftySteps);
    auto& functions = static_cast<KIVIndexChoice&>(*panel.child(kRegulatorFunctionChild));
    // A result of 0 from SelectValue doesn't settle the matter alone, so the selected value is
    // compared too. If the function is unknown or not offered for this target, the parameter is
    // left as it is.
    if (d.function < 0 || (functions.SelectValue(d.function) == 0 && functions.GetSelectedValue() != d.function))
        return;
    // Rebuilds the parameter widgets for the decoded function, so it has to run before they are
    // filled; values set earlier would be deleted with the old widgets.
    functions.do_callback();
    if (panel.children() <= kRegulatorParameter)
        return;
    Fl_Widget& parameter = *panel.child(kRegulatorParameter);
    if (d.function <= 2) {
        // Setting the text from code runs no callback, which is why the note is brought up to date
        // by a separate call. A record without a decoded value shows an empty field.
        static_cast<Fl_Input&>(parameter).value(d.value ? PrintfText("%.1f", *d.value).c_str() : "");
        ShowRegulatorValueState(panel);
    } else if (d.function == 3 || d.function == 4 || d.function == 7) {
        static_cast<Fl_Choice&>(parameter).value(d.item);
    } else if (d.function == 5 && d.percent) {
        static_cast<Fl_Button&>(parameter).value(1);
        // The value field passes 0.0 here to show zero as empty; -1000 lies outside the percent
        // range, so a stored 0 % still appears as a number.
        SetInputDouble(static_cast<Fl_Input*>(panel.child(kRegulatorPercentField)), *d.percent, kNoRegulatorValue, "%.1f");
    }
}

}  // namespace

CommandPanelFamily RegulatorPanelFamily()
{
    return {BuildRegulatorPanel, EncodeRegulatorPanel, DecodeRegulatorPanel};
}

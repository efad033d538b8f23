// moduleoutputs.cpp — the outputs view: port mode, range, steps, motor options, DALI box and the four output groups.
#include "ui/views/moduleoutputs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/langformat.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/access/parameteraccess.h"
#include "database/projectproperties.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivcurvebutton.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/moduleoutcurve.h"
#include "ui/views/moduleoutsetdali.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

// Shows and edits the output settings of one module. Load works out what the module's hardware and
// firmware allow, reads the records from the live model into one OutputsShown, and lets the field
// bindings spread it over the widgets; SaveContent runs the same bindings backwards and stores the
// result. The gates are shared state that the bindings consult each time they run, so they must be
// set before a load. UpdateVisibility then derives what is shown or enabled from the gates and the
// current choices, and the callbacks for the port mode, output kind and DALI fields run it again.
// The user curve is held beside the bindings and shared by all outputs.
constexpr int kMotorKind = 4;
// This is the position of the motor entry in the port mode choice, so it depends on the order in
// which the constructor adds the entries.
constexpr int kMotorPortMode = 2;
// An empty field or a missing selection is stored as this byte, which is why the number fields
// stop at 254 or lower.
constexpr std::uint8_t kOutputsEmpty = 255;
constexpr int kDaliGroupCount = 15;
// Used to centre the editor before it exists, so both numbers must match the 700 by 480 that
// ModuleOutCurve gives itself.
constexpr int kCurveEditorWidth = 700;
constexpr int kCurveEditorHeight = 480;
constexpr int kDaliDialogWidth = 420;
constexpr int kDaliDialogHeight = 256;
// The status-command flag of each output in the port configuration's byte.
constexpr std::array<std::uint8_t, kOutputGroups> kOutputStatusBits = {0x01, 0x02, 0x10, 0x20};

struct OutputKindEntry {
    int value;
    int text;
};
// The motor kind, 4, is left out because FillKindChoice offers it alone.
constexpr OutputKindEntry kOutputKinds[] = {{0, Text::kDimmer}, {1, Text::kPhaseControl}, {2, Text::kSwitchMin}, {3, Text::kSwitch_2109}};
struct MotorTimeEntry {
    int value;
    const char* text;
};
// Listed by duration while the stored values run differently: the second entry, 200 ms, is stored
// as 3. The choice must therefore work by value and not by position.
constexpr MotorTimeEntry kMotorTimes[] = {{0, "70 ms"}, {3, "200 ms"}, {1, "500 ms"}, {2, "1000 ms"}};

// The type alone is not enough; OutputGatesOf also asks for a minimum firmware before it allows
// DALI.
bool IsDaliHardware(int type)
{
    return type == 8 || type == 11 || type == 17 || type == 21 || type == 22 || type == 24 || type == 26 || type == 28;
}

void cb_outputsMarkChanged(Fl_Widget* w, void*) { PoolGroupChangedCallback(w, w); }

KIVChoice* AddOutputsChoice(int x, int y, int w, int labelX, int labelText)
{
    // The label gets the space between its own start and the field, less a gap of 5: a field at
    // 120 with its label at 20 leaves 95 pixels.
    auto* choice = new KIVChoice(x, y, w, 18, labelX, x - labelX - 5, LangText(labelText).c_str());
    choice->callback(PoolGroupChangedCallback);
    return choice;
}

KIVIndexChoice* AddOutputsIndexChoice(int x, int y, int w, int labelX, int labelText)
{
    auto* choice = new KIVIndexChoice(x, y, w, 18, labelX, x - labelX - 5, LangText(labelText).c_str());
    choice->callback(PoolGroupChangedCallback);
    return choice;
}

KIVInput* AddOutputsNumber(int x, int y, int w, int labelX, int labelText, int maxValue)
{
    auto* field = new KIVInput(x, y, w, 18, labelX, x - labelX - 5, LangText(labelText).c_str());
    field->numeric = true;
    field->minValue = 0;
    field->maxValue = maxValue;
    field->maxChars = 3;
    // The callback runs on each edit of the text, so the view counts as changed while the user is
    // still typing.
    field->when(FL_WHEN_CHANGED);
    field->callback(PoolGroupChangedCallback);
    return field;
}

// Selects the entry, or none when the choice has no such entry.
void SelectOutputsEntry(Fl_Choice& choice, int index)
{
    // FLTK counts the closing entry of a menu in size(), so a choice of three entries reports 4
    // and accepts 0 to 2. Anything else, such as the empty byte 255, selects nothing.
    choice.value(index >= 0 && index < choice.size() - 1 ? index : -1);
}

std::string OutputsNumberText(std::uint8_t value)
{
    return value == kOutputsEmpty ? std::string() : std::to_string(value);
}

std::uint8_t OutputsNumberByte(const KIVInput& field)
{
    const char* text = field.value();
    // Empty text has to be told apart from a typed 0, since atoi would give 0 for both.
    return text[0] == '\0' ? kOutputsEmpty : static_cast<std::uint8_t>(std::atoi(text));
}

std::uint8_t OutputsEntryByte(int entry) { return static_cast<std::uint8_t>(entry < 0 ? kOutputsEmpty : entry); }

// A number field whose empty text is the empty byte.
template <typename At>
void BindOutputsNumber(FieldBindings<OutputsShown>& fields, KIVInput* field, At at)
{
    // The accessor is called with a const value on load and a changeable one on store, so it has
    // to be a generic lambda that returns a reference.
    fields.Bind<KIVInput>(
        field, [at](KIVInput& w, const OutputsShown& shown) { w.value(OutputsNumberText(at(shown)).c_str()); },
        [at](const KIVInput& w, OutputsShown& shown) { at(shown) = OutputsNumberByte(w); });
}

// A choice of a standard first item and options after it, which all store 1; where the module
// does not offer them it shows the first item and stores 0.
template <typename At>
void BindOptionChoice(FieldBindings<OutputsShown>& fields, Fl_Choice* choice, At at, std::function<bool()> offered)
{
    fields.Bind<Fl_Choice>(
        choice,
        [at, offered](Fl_Choice& w, const OutputsShown& shown) {
            // The offer is asked for at each load and not when binding, because the gates change
            // with the loaded module. The cast gives both branches the type void.
            offered() ? SelectOutputsEntry(w, at(shown)) : static_cast<void>(w.value(0));
        },
        [at, offered](const Fl_Choice& w, OutputsShown& shown) { at(shown) = offered() && w.value() > 0 ? 1 : 0; });
}

// A DALI option of the configuration word; a module without DALI clears it.
void BindDaliOption(FieldBindings<OutputsShown>& fields, Fl_Choice* choice, std::uint32_t bit, const bool& dali)
{
    // The DALI flag is captured by reference so that later loads are seen; it must live as long as
    // the bindings, as a member of the view does.
    fields.Bind<Fl_Choice>(
        choice, [bit](Fl_Choice& w, const OutputsShown& shown) { w.value((shown.word & bit) != 0 ? 1 : 0); },
        [bit, &dali](const Fl_Choice& w, OutputsShown& shown) {
            // Only this one bit is set or cleared; the rest of the configuration word passes
            // through unchanged.
            shown.word = dali && w.value() == 1 ? shown.word | bit : shown.word & ~bit;
        });
}

// What a missing module shows: the defaults of a module that holds no outputs record.
OutputRecord DefaultOutputRecord()
{
    OutputRecord record;
    record.dimmingCurve = 1;
    // Value 3 is the 200 ms entry of the motor times.
    record.motorMode = 3;
    for (OutputChannel& channel : record.outputs)
        channel.curve = kHalogenDimmingCurve;
    return record;
}

// The dialogs of the view open in the middle of the main window, half way down the screen.
int OutputsDialogX(int width)
{
    // For a main window at 100 that is 1000 wide, a 420 wide dialog starts at 100 + 500 - 210 =
    // 390. Without a main window the screen's width is used.
    if (Fl_Window* main = DialogMainWindow())
        return main->x() + main->w() / 2 - width / 2;
    return (Fl::w() - width) / 2;
}


}  // namespace

OutputGates OutputGatesOf(int segment, int module)
{
    OutputGates gates;
    AllModuleData& model = LiveModel();
    // The lock is held until the function returns, because the module and its identity are used
    // through pointers into the model.
    auto lock = model.Lock();
    ModuleData* data = model.GetModuleUnlocked(segment, module);
    // A missing module gets the gates in their initial state, and the view loads with those.
    if (!data)
        return gates;
    const ModuleIdentity& identity = *data->GetIdentity();
    const std::int32_t firmware = identity.GetFirmwareDate();
    gates.hardwareType = identity.GetEffectiveHardwareType();
    gates.outputCount = identity.GetOutputCount();
    // Both conditions must hold: a DALI type with older firmware is treated as a module without
    // DALI.
    gates.daliCapable = firmware >= kFirstWithDali && IsDaliHardware(gates.hardwareType);
    gates.fixedMotor = gates.hardwareType == 25 || gates.hardwareType == 27 || gates.hardwareType == 31;
    gates.extendedOptions = firmware >= kFirstWithNewOutputs;
    gates.changeableSteps = firmware >= kFirstWithStepModeBit;
    gates.motorTime = firmware >= kFirstWithMotorMode && !IsCouplerOrInterfaceType(gates.hardwareType);
    gates.minimum = firmware >= kFirstWithOutputMinimum;
    gates.daliAddressing = firmware >= kFirstWithDaliAddressing;
    gates.statusCommands = identity.HasOutputStatusCommands();
    gates.typeWithExtendedOption = gates.hardwareType == 26 || gates.hardwareType == 29;
    return gates;
}

ModuleOutputs::ModuleOutputs() : PoolGroup(0, 4, 640, 476)
{
    kind = kOutputsViewKind;
    title = LangText(Text::kOutputs);
    // Every point starts at 255 until Load asks the model for the module's user curve.
    userCurve.fill(0xFF);
    portMode = AddOutputsChoice(120, 16, 160, 20, Text::kOutputsPortMode);
    for (int text : {Text::kOff, Text::kOutputs_2066, Text::kMotor12})
        portMode->add(LangText(text).c_str());
    // Replaces the plain changed callback set by AddOutputsChoice, since a new port mode also
    // changes the kinds and what is visible.
    portMode->callback(ViewCallback<ModuleOutputs, &ModuleOutputs::OnModeChanged>);
    moduleOption = new Fl_Choice(410, 16, 160, 18);
    moduleOption->add(LangText(Text::kStandard).c_str());
    moduleOption->callback(cb_outputsMarkChanged);
    steps = AddOutputsChoice(240, 40, 100, 120, Text::kDimmingSteps_2063);
    // The order matters: entry 0 means 200 steps and entry 1 means 50, which matches a cleared or
    // set step mode bit.
    steps->add("200");
    steps->add("50");
    steps->callback(ViewCallback<ModuleOutputs, &ModuleOutputs::OnStepsChanged>);
    number = AddOutputsNumber(520, 40, 50, 410, Text::kValue_2099, 254);
    number->SetUnit(LangText(Text::kOutputsValueUnit).c_str(), 30);
    number->copy_tooltip(LangText(Text::kTime_2100).c_str());
    range = AddOutputsIndexChoice(240, 64, 160, 120, Text::kRange);
    const char* ranges[] = {"0 - 200", "0 - 255", "0 - 1000"};
    for (int i = 0; i < 3; ++i)
        range->AddItem(i + 1, ranges[i]);
    // The logarithmic ranges take the values 5 to 7, the linear value plus 4, so bit 2 alone tells
    // the two sets apart.
    for (int i = 0; i < 3; ++i)
        range->AddItem(i + 5, fmt::format("{} {}", ranges[i], LangText(Text::kLog)));
    range->copy_tooltip(LangText(Text::kLinear_2103).c_str());
    autoOff = AddOutputsChoice(240, 88, 100, 120, Text::kAutoOff);
    for (const char* entry : {"----", "70 s", "140 s"})
        autoOff->add(entry);
    motorTime = AddOutputsIndexChoice(520, 88, 100, 410, Text::kReversingTime);
    for (const MotorTimeEntry& entry : kMotorTimes)
        motorTime->AddItem(entry.value, entry.text);
    BuildDaliBox();
    daliCheck = new Fl_Check_Button(20, 208, 100, 18, "DALI");
    daliCheck->callback(ViewCallback<ModuleOutputs, &ModuleOutputs::OnKindChanged>);
    for (int i = 0; i < kOutputGroups; ++i)
        BuildOutputGroup(i);
    end();
    // Binding comes last because the bindings keep the widget pointers, which must all be set by
    // now.
    BindFields();
}

void ModuleOutputs::BindFields()
{
    BindChoiceIndex(fields_, portMode, [](auto& shown) -> auto& { return shown.record.kind; }, kOutputsEmpty);
    BindOptionChoice(fields_, moduleOption, [](auto& shown) -> auto& { return shown.record.rampFlag; },
                     [this] { return gates_.typeWithExtendedOption; });
    // Without a step choice the module counts in 50 steps.
    fields_.Bind<KIVChoice>(
        steps,
        [this](KIVChoice& w, const OutputsShown& shown) {
            w.value(!gates_.changeableSteps || (shown.word & kStepModeBit) != 0 ? 1 : 0);
        },
        [](const KIVChoice& w, OutputsShown& shown) {
            shown.word = w.value() != 0 ? shown.word | kStepModeBit : shown.word & ~kStepModeBit;
        });
    BindOutputsNumber(fields_, number, [](auto& shown) -> auto& { return shown.record.extra; });
    // The range's value holds the curve in its low bits and the logarithmic flag in bit 2.
    fields_.Bind<KIVIndexChoice>(
        range,
        [](KIVIndexChoice& w, const OutputsShown& shown) {
            // Drops the old selection before the new value is looked up, so the range of the
            // module shown before does not carry over.
            w.value(-1);
            // Curve 2 with flag 1 gives 6, the logarithmic 0 - 255 entry; storing splits 6 back
            // into 2 and 1.
            w.SelectValue(shown.record.dimmingCurve + 4 * shown.record.flag);
        },
        [](const KIVIndexChoice& w, OutputsShown& shown) {
            const int value = w.GetSelectedValue();
            shown.record.dimmingCurve = static_cast<std::uint8_t>(value & 3);
            shown.record.flag = static_cast<std::uint8_t>((value & 4) != 0 ? 1 : 0);
        });
    BindChoiceIndex(fields_, autoOff, [](auto& shown) -> auto& { return shown.record.motorOption; }, kOutputsEmpty);
    // Shown or not, the choice holds the module's value, so an untouched view saves it back.
    BindChoiceValue(fields_, motorTime, [](auto& shown) -> auto& { return shown.record.motorMode; }, kOutputsEmpty);
    // The addressing and group fields are gathered in a set of their own so that one condition
    // covers them both.
    FieldBindings<OutputsShown> dali;
    dali.Bind<KIVChoice>(
        daliAddressing,
        [this](KIVChoice& w, const OutputsShown& shown) {
            // Without the addressing feature the first entry is selected, which UpdateVisibility
            // treats as broadcast although the field itself is hidden.
            SelectOutputsEntry(w, gates_.daliAddressing ? shown.record.optionValues[0] : 0);
        },
        [](const KIVChoice& w, OutputsShown& shown) { shown.record.optionValues[0] = OutputsEntryByte(w.value()); });
    BindChoiceIndex(dali, daliGroup, [](auto& shown) -> auto& { return shown.record.optionValues[1]; }, kOutputsEmpty);
    fields_.BindWhile([this](const OutputsShown&) { return gates_.daliCapable; }, dali);
    BindDaliOption(fields_, daliOption1, kDaliOption1Bit, gates_.daliCapable);
    BindDaliOption(fields_, daliOption2, kDaliOption2Bit, gates_.daliCapable);
    // Only the outputs' port mode stores the DALI mark.
    fields_.Bind<Fl_Check_Button>(
        daliCheck, [](Fl_Check_Button& w, const OutputsShown& shown) { w.value(shown.record.optionFlag != 0); },
        [](const Fl_Check_Button& w, OutputsShown& shown) {
            // The kind read here is the one stored from the port mode choice, so that binding must
            // run before this one. In the other modes the mark keeps the value of the fresh record
            // made by CollectOutputs.
            if (shown.record.kind == 1)
                shown.record.optionFlag = w.value() != 0 ? 1 : 0;
        });
    // The index is captured by value and the output count is read when the binding runs, so one
    // set of bindings serves modules with different numbers of outputs.
    for (std::size_t i = 0; i < outputs.size(); ++i)
        fields_.BindWhile([this, i](const OutputsShown&) { return static_cast<int>(i) < gates_.outputCount; },
                          OutputFields(i));
}

// Builds the bindings of one output; the caller adds the condition that the module has that
// output.
FieldBindings<OutputsShown> ModuleOutputs::OutputFields(std::size_t i)
{
    const OutputGroupWidgets& o = outputs[i];
    const auto channel = [i](auto& shown) -> auto& { return shown.record.outputs[i]; };
    FieldBindings<OutputsShown> fields;
    // The kind's list follows the value: a motor output offers only the motor.
    fields.Bind<KIVIndexChoice>(
        o.kind,
        [this, i](KIVIndexChoice&, const OutputsShown& shown) {
            // Filling the list also selects the value, so the widget passed in is not needed.
            FillKindChoice(static_cast<int>(i), shown.record.outputs[i].mode);
        },
        [i](const KIVIndexChoice& w, OutputsShown& shown) {
            shown.record.outputs[i].mode = OutputsEntryByte(w.GetSelectedValue());
        });
    FieldBindings<OutputsShown> status;
    // The status marks of all outputs share one byte, and each output has its own bit in it: the
    // third output uses 0x10.
    BindBits(status, o.status, [](auto& shown) -> auto& { return shown.port.mask; }, kOutputStatusBits[i]);
    fields.BindWhile([this](const OutputsShown&) { return gates_.statusCommands; }, status);
    BindOptionChoice(fields, o.option, [channel](auto& shown) -> auto& { return channel(shown).disabled; },
                     [this] { return gates_.extendedOptions; });
    BindOutputsNumber(fields, o.minimum, [channel](auto& shown) -> auto& { return channel(shown).extra; });
    BindChoiceValue(fields, o.curveChoice, [channel](auto& shown) -> auto& { return channel(shown).curve; },
                    kOutputsEmpty);
    return fields;
}

void ModuleOutputs::BuildDaliBox()
{
    // The box takes the same row as the auto-off and reversing time choices, so it must not be
    // visible together with them.
    daliBox = new Fl_Group(5, 88, 630, 64);
    daliBox->box(FL_ENGRAVED_FRAME);
    new KIVLabel(20, 96, 100, 18, "DALI");
    daliAddressing = AddOutputsChoice(240, 96, 160, 120, Text::kAddressing);
    for (int text : {Text::kStandard_2077, Text::kGroups_2074, Text::kSingle})
        daliAddressing->add(LangText(text).c_str());
    // A change of addressing has to run UpdateVisibility, because it decides which of the two
    // fields in the row below is shown.
    daliAddressing->callback(ViewCallback<ModuleOutputs, &ModuleOutputs::OnKindChanged>);
    daliOption1 = AddOutputsChoice(520, 96, 100, 430, Text::kMode_2076);
    for (int text : {Text::kStandard_2077, Text::kMinimum_2078})
        daliOption1->add(LangText(text).c_str());
    daliOption2 = AddOutputsChoice(240, 120, 160, 120, Text::kMaximum_2079);
    for (int text : {Text::kDaliFadeTime, Text::kPowerOn})
        daliOption2->add(LangText(text).c_str());
    // Lies exactly on top of daliOption2; UpdateVisibility shows one of the two and hides the
    // other.
    daliGroup = AddOutputsChoice(240, 120, 160, 120, Text::kMaximum_2079);
    for (int group = 1; group <= kDaliGroupCount; ++group)
        daliGroup->add(fmt::format("{} {:d}", LangText(Text::kGroup), group).c_str());
    // Follows the 15 groups, so group 1 has index 0, group 15 has index 14 and this entry has
    // index 15.
    daliGroup->add(LangText(Text::kFailure).c_str());
    daliButton = new Fl_Button(520, 120, 100, 18);
    daliButton->copy_label(LangText(Text::kSetUp).c_str());
    daliButton->copy_tooltip(LangText(Text::kAddressesGroupsAndTestsOfDALI).c_str());
    daliButton->callback(ViewCallback<ModuleOutputs, &ModuleOutputs::OnDaliButton>);
    daliBox->end();
}

void ModuleOutputs::BuildOutputGroup(int i)
{
    OutputGroupWidgets& o = outputs[static_cast<std::size_t>(i)];
    // Each output takes 80 pixels: the third one, index 2, has its frame at 312 and its first row
    // at 320.
    const int y0 = 160 + 80 * i;
    o.group = new Fl_Group(5, 152 + 80 * i, 630, 80);
    o.group->box(FL_ENGRAVED_FRAME);
    o.kind = new KIVIndexChoice(120, y0, 150, 18, 20, 95,
                                fmt::format("{} {:d}", LangText(Text::kOutput), i + 1).c_str());
    o.kind->callback(ViewCallback<ModuleOutputs, &ModuleOutputs::OnKindChanged>);
    o.option = AddOutputsChoice(410, y0, 100, 330, Text::kKind);
    // Only the first entry is added here; ShowGatedFields adds the second one when the firmware
    // offers it.
    o.option->add(LangText(Text::kCommand).c_str());
    // Its words stand under the drawing, which fills the button.
    o.curve = new KIVCurveButton(520, y0, 106, 48);
    o.curve->pointCount = kCurvePoints;
    o.curve->box(FL_THIN_DOWN_BOX);
    o.curve->copy_label(LangText(Text::kEditCurve).c_str());
    o.curve->align(FL_ALIGN_BOTTOM);
    o.curve->copy_tooltip(LangText(Text::kDimmingCurve).c_str());
    // The output's index travels as callback data, so the same handler serves every output.
    o.curve->callback(ViewRowCallback<ModuleOutputs, &ModuleOutputs::OnCurveButton>, IndexAsData(i));
    o.comment = new KIVOutput(120, y0 + 24, 150, 18);
    o.comment->SetClickCallback(ViewRowCallback<ModuleOutputs, &ModuleOutputs::OnCommentClicked>, IndexAsData(i));
    o.minimum = AddOutputsNumber(410, y0 + 24, 30, 330, Text::kOutputsMinimum, 100);
    o.minimum->SetUnit("- 100%", 60);
    o.status = new Fl_Check_Button(120, y0 + 48, 150, 18);
    o.status->copy_label(FormatLangText(Text::kOutputsStatus, i + 1).c_str());
    o.status->callback(PoolGroupChangedCallback);
    o.curveChoice = AddOutputsIndexChoice(410, y0 + 48, 100, 330, Text::kCurve);
    for (int listed : kListedDimmingCurves)
        o.curveChoice->AddItem(listed, listed == kUserDimmingCurve ? LangText(Text::kUser)
                                                                   : BuiltInDimmingCurveName(listed));
    o.curveChoice->callback(ViewRowCallback<ModuleOutputs, &ModuleOutputs::OnCurveChoice>, IndexAsData(i));
    o.group->end();
}

void ModuleOutputs::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kOutputs);
    // The gates describe the module of this view, even when the values below are read from another
    // address. They must be set first, since the bindings ask for them during the load.
    gates_ = OutputGatesOf(segment, module);
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    AllModuleData& model = LiveModel();
    OutputRecord record;
    OutputsShown shown;
    GetOutputs(model, source.segment, source.module, shown.record);
    // Replaces the whole record just read, so loading defaults does not keep any of the module's
    // output settings.
    if (mode == kViewLoadDefaults)
        shown.record = DefaultOutputRecord();
    GetOutputExtras(model, source.segment, source.module, userCurve);
    GetPortConfig(model, source.segment, source.module, shown.port);
    GetConfigWord(model, source.segment, source.module, shown.word);
    // Must run before the bindings load: it adds the option entries, and a value of 1 cannot be
    // selected while the choice has only one entry.
    ShowGatedFields();
    fields_.Load(shown);
    ShowOutputs(mode);
    // Comes after the load because it reads the port mode, the kinds and the DALI mark back from
    // the widgets.
    UpdateVisibility();
    // Only the module's own data clears the changed mark; defaults or values from another source
    // still have to be saved.
    if (mode == kViewLoadOwn)
        SetChanged(false);
}

void ModuleOutputs::ShowGatedFields()
{
    gates_.fixedMotor ? portMode->deactivate() : portMode->activate();
    // size() includes the closing entry, so this asks whether there are fewer than two real
    // entries; without the test a second load would add the entry twice.
    if (gates_.typeWithExtendedOption && moduleOption->size() - 1 < 2)
        moduleOption->add(LangText(Text::kExtended).c_str());
    // The step choice needs both a firmware that knows the bit and a project whose step mode is 2.
    gates_.changeableSteps && projectProperties.stepMode == 2 ? steps->activate() : steps->deactivate();
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(number), static_cast<Fl_Widget*>(range)})
        gates_.extendedOptions ? widget->show() : widget->hide();
    // The count comes from the module's identity, so it is limited to the number of widget groups
    // that exist.
    for (int i = 0; i < std::min(gates_.outputCount, kOutputGroups); ++i) {
        OutputGroupWidgets& o = outputs[static_cast<std::size_t>(i)];
        if (gates_.extendedOptions && o.option->size() - 1 < 2)
            o.option->add(FormatLangText(Text::kVariable, i + 1).c_str());
    }
}

void ModuleOutputs::ShowOutputs(int mode)
{
    for (int i = 0; i < kOutputGroups; ++i) {
        OutputGroupWidgets& o = outputs[static_cast<std::size_t>(i)];
        if (i >= gates_.outputCount) {
            o.group->hide();
            continue;
        }
        LoadOutputComment(i, mode);
        gates_.statusCommands ? o.status->show() : o.status->hide();
        gates_.minimum ? o.minimum->show() : o.minimum->hide();
        // Draws the curve from the curve choice, which the bindings must have loaded by now.
        ShowOutputCurve(i);
    }
}

void ModuleOutputs::FillKindChoice(int output, int outputKind)
{
    // Reached from the bindings and from OnModeChanged, so the list may already suit the value. It
    // is rebuilt only if it is empty or another value is selected.
    KIVIndexChoice& choice = *outputs[static_cast<std::size_t>(output)].kind;
    if (choice.size() > 1 && choice.GetSelectedValue() == outputKind)
        return;
    choice.clear();
    // The values are kept in a list beside the menu entries, so both have to be emptied to stay in
    // step.
    choice.values.clear();
    if (outputKind == kMotorKind) {
        choice.AddItem(kMotorKind, LangText(Text::kMotor));
    } else {
        for (const OutputKindEntry& entry : kOutputKinds)
            choice.AddItem(entry.value, LangText(entry.text));
    }
    choice.SelectValue(outputKind);
}

void ModuleOutputs::UpdateVisibility()
{
    // Starts by enabling and showing what the gates permit and then takes away what the port mode
    // rules out. This order undoes whatever an earlier mode had disabled or hidden.
    moduleOption->activate();
    if (gates_.extendedOptions) {
        number->activate();
        range->activate();
    }
    autoOff->hide();
    motorTime->hide();
    daliBox->hide();
    bool dali = false;
    if (gates_.daliCapable) {
        daliCheck->activate();
        daliCheck->show();
        dali = daliCheck->value() != 0;
    } else {
        daliCheck->hide();
    }
    for (int i = 0; i < kOutputGroups; ++i) {
        OutputGroupWidgets& o = outputs[static_cast<std::size_t>(i)];
        if (i >= gates_.outputCount) {
            o.group->hide();
            continue;
        }
        o.group->show();
        o.kind->show();
        // Kind 0 is the dimmer, the one kind for which the curve drawing and its choice are shown.
        const bool curveShown = gates_.extendedOptions && o.kind->GetSelectedValue() == 0;
        for (Fl_Widget* widget : {static_cast<Fl_Widget*>(o.curve), static_cast<Fl_Widget*>(o.curveChoice)})
            curveShown ? widget->show() : widget->hide();
        o.group->activate();
    }
    const int mode = portMode->value();
    // With the port off, the output groups stay visible but cannot be used; the port mode choice
    // itself is left alone so that the user can switch back.
    if (mode == 0) {
        moduleOption->deactivate();
        if (gates_.extendedOptions) {
            number->deactivate();
            range->deactivate();
        }
        daliCheck->deactivate();
        for (OutputGroupWidgets& o : outputs)
            o.group->deactivate();
    } else if (mode == kMotorPortMode) {
        autoOff->show();
        if (gates_.motorTime)
            motorTime->show();
        daliCheck->hide();
        // OnModeChanged turns the first two outputs into the motor, so their curves are hidden;
        // further outputs keep theirs.
        for (int i = 0; i < 2; ++i) {
            outputs[static_cast<std::size_t>(i)].curve->hide();
            outputs[static_cast<std::size_t>(i)].curveChoice->hide();
        }
    } else if (dali) {
        // Reached only when the port is neither off nor set to motor, so a DALI mark left on does
        // not open the box in those modes.
        daliBox->show();
        gates_.daliAddressing ? daliAddressing->show() : daliAddressing->hide();
        const bool broadcast = daliAddressing->value() == 0;
        broadcast ? daliOption2->show() : daliOption2->hide();
        broadcast ? daliGroup->hide() : daliGroup->show();
    }
    redraw();
}

void ModuleOutputs::OnModeChanged()
{
    const int mode = portMode->value();
    if (mode == kMotorPortMode || mode == 1) {
        // Motor mode gives the first two outputs the single kind 4, and the outputs mode returns
        // them to kind 0, the dimmer. This precedes UpdateVisibility, which decides on the curves
        // by kind.
        for (int i = 0; i < 2; ++i)
            FillKindChoice(i, mode == kMotorPortMode ? kMotorKind : 0);
    } else if (mode == 0) {
        for (int i = 0; i < kOutputGroups; ++i)
            LoadOutputComment(i, kViewLoadDefaults);
    }
    UpdateVisibility();
    SetChanged(true);
}

void ModuleOutputs::ResetSteps()
{
    std::uint32_t word = 0;
    GetConfigWord(LiveModel(), segment, module, word);
    // Puts back the step setting held in the model. Setting the value from code does not run the
    // callback, so the question is not asked again.
    steps->value((word & kStepModeBit) != 0 ? 1 : 0);
}

void ModuleOutputs::OnStepsChanged()
{
    const int chosen = steps->value();
    const int answer = AskQuestion(LangText(Text::kAttention).c_str(), LangText(Text::kChangeDimmingStepsOfModuleIts),
                                   LangText(Text::kYes).c_str(), LangText(Text::kNo).c_str(), nullptr, 1);
    // Anything but the first button, Yes, takes the choice back before the model is touched.
    if (answer != 0) {
        ResetSteps();
        return;
    }
    AllModuleData& model = LiveModel();
    // The new setting is refused while such a key view is open; the choice then returns to the
    // model's value.
    if (HasOpenKeyViewForConfigBit14(model, chosen)) {
        ShowMessageBox(kErrorBox, LangText(Text::kKeyViewsMustBeClosedFirst));
        ResetSteps();
        return;
    }
    SetChanged(true);
    // Writes to the live model at once instead of waiting for SaveContent. The chosen index is the
    // bit itself: 1 for 50 steps, 0 for 200.
    SetConfigBit14(model, segment, module, chosen);
}

void ModuleOutputs::OnKindChanged()
{
    UpdateVisibility();
    SetChanged(true);
}

void ModuleOutputs::OnCurveChoice(int output)
{
    ShowOutputCurve(output);
    SetChanged(true);
}

void ModuleOutputs::ShowOutputCurve(int output)
{
    OutputGroupWidgets& o = outputs[static_cast<std::size_t>(output)];
    const int curve = o.curveChoice->GetSelectedValue();
    // The user curve comes from the view, so edits that have not been saved yet are drawn too.
    o.curve->SetCurve(curve == kUserDimmingCurve ? userCurve : BuiltInDimmingCurve(curve));
    o.curve->redraw();
}

void ModuleOutputs::OnCurveButton(int output)
{
    Fl_Group* current = Fl_Group::current();
    // With no current group the editor becomes a window of its own and not a child of whatever
    // group is open; the old group is restored right after.
    Fl_Group::current(nullptr);
    auto* editor = new ModuleOutCurve(OutputsDialogX(kCurveEditorWidth), (Fl::h() - kCurveEditorHeight) / 2, userCurve);
    Fl_Group::current(current);
    ViewDialogScope scope(*this);
    RunModalLoop(*editor);
    // The view can be deleted while the modal loop runs. In that case only the local editor
    // pointer may be used, and no member of the view.
    if (!scope.ViewLives()) {
        delete editor;
        return;
    }
    if (editor->result) {
        DimmingCurve edited{};
        // The editor works with wider numbers, so each point is cut to its low byte before the
        // curves are compared.
        for (std::size_t i = 0; i < edited.size(); ++i)
            edited[i] = static_cast<std::uint8_t>(editor->curve->points[i] & 0xFF);
        // OK without a real edit leaves the stored curve alone.
        if (edited != userCurve) {
            userCurve = edited;
            SetChanged(true);
        }
    } else {
        // The editor may have been closed with the Escape key, and that key press must not act on
        // this view as well.
        scope.IgnoreNextEscape();
    }
    delete editor;
    // Every output on the user curve shows it as it is now, not only the one that opened the editor.
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].curveChoice->GetSelectedValue() == kUserDimmingCurve)
            ShowOutputCurve(static_cast<int>(i));
    KIVIndexChoice& choice = *outputs[static_cast<std::size_t>(output)].curveChoice;
    choice.SelectValue(kUserDimmingCurve);
    // Selecting from code does not run the callback, so it is called by hand; OnCurveChoice then
    // redraws this output and marks the view as changed.
    choice.do_callback();
}

void ModuleOutputs::OnDaliButton()
{
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    // The dialog gets the module's address and works on its own; nothing is copied back into the
    // view, so the changed mark is not set here.
    auto* dialog = new ModuleOutSetDali(OutputsDialogX(kDaliDialogWidth), (Fl::h() - kDaliDialogHeight) / 2, segment,
                                        module);
    Fl_Group::current(current);
    ViewDialogScope scope(*this);
    RunModalLoop(*dialog);
    scope.IgnoreNextEscape();
    delete dialog;
}

void ModuleOutputs::OnCommentClicked(int output)
{
    // The text is read again only if the edit reports success.
    if (EditViewElementComment(*this, CommentKind::kOutput, output, 0))
        LoadOutputComment(output, 0);
}

void ModuleOutputs::LoadOutputComment(int output, int mode)
{
    outputs[static_cast<std::size_t>(output)].comment->value(
        LoadViewElementComment(*this, CommentKind::kOutput, output, 0, mode).c_str());
}

void ModuleOutputs::CollectOutputs(OutputsShown& shown) const
{
    // The record starts fresh, but the port and word keep what the caller read, because the
    // bindings change only their own bits in those two.
    shown.record = OutputRecord{};
    fields_.Store(shown);
}

void ModuleOutputs::SaveContent(bool toClipboard)
{
    AllModuleData& model = LiveModel();
    OutputsShown shown;
    // The current port configuration and word are read first so that bits without a field in this
    // view survive the save.
    GetPortConfig(model, segment, module, shown.port);
    GetConfigWord(model, segment, module, shown.word);
    CollectOutputs(shown);
    ViewStore store(*this, toClipboard);
    store.Put(shown.word, GetConfigWord, SetConfigWord);
    store.Put(shown.port, GetPortConfig, SetPortConfig);
    store.Put(shown.record, GetOutputs, SetOutputs);
    // The user curve has no binding, so it is stored straight from the member.
    store.Put(userCurve, GetOutputExtras, SetOutputExtras);
    // Comments are stored only for outputs the module has, limited as in ShowGatedFields.
    for (int i = 0; i < std::min(gates_.outputCount, kOutputGroups); ++i)
        store.Comment(CommentKind::kOutput, i, 0, outputs[static_cast<std::size_t>(i)].comment->value());
    store.Finish();
}

PoolGroup* MakeModuleOutputs() { return new ModuleOutputs(); }

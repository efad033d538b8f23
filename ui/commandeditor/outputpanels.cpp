// outputpanels.cpp — the panels of the dimmer-output commands: output modes on one, two or all four outputs, flicker and relative dimming.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <fmt/format.h>

#include "common/decimaltext.h"
#include "common/languagetext.h"
#include "common/rampcodes.h"
#include "common/textnumbers.h"
#include "database/codecs/actuatorcodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/kit/inputchecks.h"

namespace {

namespace Cat = CommandCategory;

// Passed to SetInputDouble along with each percentage. It lies far outside 0 to 100, so no
// brightness can be mistaken for it.
constexpr double kNoInputValue = -1000.0;
// With the panel top at 56, the output section reaches down to 56 + 112 = 168, where the widgets
// of the mode begin. The four check buttons stand at 88, 104, 120 and 136, inside that section.
constexpr int kOutputSectionHeight = 112;
constexpr int kOutputModeSectionHeight = 80;
constexpr int kOutputModeTop = 56;
constexpr int kOutputPanelLeft = 90;
constexpr int kSceneModeOffset = 48;
constexpr int kColourModeCheckX = 320;
// The number by which Fl_Color_Chooser names its HSV display, as opposed to its RGB, byte and hex
// ones.
constexpr int kHsvDisplayMode = 3;
// The hue of Fl_Color_Chooser runs from 0 up to 6, so it is scaled differently from the parts that
// run from 0 to 1: green, at hue 2, gives 30.
constexpr double kHueToPercent = 15.0;
constexpr int kFullPercent = 100;
constexpr int kSmallestRelativeLevel = 2;

// Item text of each output mode and the firmware from which a regular target offers it (0: always).
struct OutputModeItem {
    int text;
    std::int32_t firmware;
};
// Indexed by output mode, so the entries must stay in the order of the mode numbers.
constexpr std::array<OutputModeItem, kOutputModeCount> kOutputModeItems{{
    {Text::kOff_1293, 0}, {Text::kOn_1437, 0}, {Text::kToggle_1433, 0}, {Text::kBrightness, 0}, {Text::kDim_1935, 0}, {Text::kStop_1316, 0},
    {Text::kRelativeBrightness, kFirstWithRelativeLevel}, {Text::kTimer, 0}, {Text::kLightScene, kFirstWithTunableWhite},
    {Text::kColour, kFirstWithNewVariables}, {Text::kLock_1422, kFirstWithNewVariables}, {Text::kInverted, 0},
}};

// What outlives panel rebuilds and uses of the editor.
struct OutputPanelMemory {
    // One bit for each output, A1 being bit 0: A1 and A3 together are 1 + 4 = 5.
    int mask = 0;
    int colourDisplayMode = kHsvDisplayMode;
    std::array<double, 3> rgb{1.0, 1.0, 1.0};
    // The level beside the colour, from 0 to 1; ColourParts sends it to the fourth output.
    double sliderValue = 1.0;
};
OutputPanelMemory& OutputMemory()
{
    static OutputPanelMemory memory;
    return memory;
}

// The category-1 panel and the widgets its current mode made; null where the mode has none.
struct OutputPanelWidgets {
    Fl_Group* panel = nullptr;
    KIVIndexChoice* modes = nullptr;
    // Null in scene mode, which has no output check buttons.
    std::array<Fl_Check_Button*, kDimmerOutputs> outputs{};
    KIVInput* ramp = nullptr;
    Fl_Check_Button* rampCheck = nullptr;   // half second for the pair, ramp on for all four
    KIVInput* percent = nullptr;
    KIVInput* secondPercent = nullptr;
    KIVInput* timerSeconds = nullptr;
    KIVChoice* timerChoice = nullptr;
    Fl_Check_Button* timerHold = nullptr;
    std::array<Fl_Radio_Round_Button*, 3> scenes{};
    Fl_Color_Chooser* colour = nullptr;
    Fl_Value_Slider* slider = nullptr;
};
// Holds plain pointers to widgets that belong to the FLTK group. Whoever removes widgets from the
// panel must reset the matching pointers too, since the readers take a null pointer to mean that
// the mode has no such setting.
OutputPanelWidgets outputWidgets;

// Goes with each removal of the mode widgets. Without it the readers would reach widgets that are
// waiting for deletion. The output check buttons are left out, as they outlast a rebuild for the
// same mode.
void ClearModeWidgets()
{
    OutputPanelWidgets& w = outputWidgets;
    w.ramp = w.percent = w.secondPercent = w.timerSeconds = nullptr;
    w.rampCheck = w.timerHold = nullptr;
    w.timerChoice = nullptr;
    w.scenes = {};
    w.colour = nullptr;
    w.slider = nullptr;
}

// The colour chooser rebuilds the widgets from its own callback, so they go at the next turn
// of the event loop rather than at once.
void RemovePanelChildrenFrom(Fl_Group& panel, int first)
{
    // Detaching takes effect at once, so the new widgets get the freed positions even though the
    // old objects live a little longer.
    while (panel.children() > first) {
        Fl_Widget* extra = panel.child(panel.children() - 1);
        panel.remove(extra);
        Fl::delete_widget(extra);
    }
}

// A mode with firmware 0 is offered to any target. The others need a regular module whose firmware
// date has reached the entry's.
bool OffersOutputMode(const OutputModeItem& item)
{
    const ModuleIdentity& target = CommandEditor().targetIdentity;
    return item.firmware == 0 || (target.IsRegularModule() && target.GetFirmwareDate() >= item.firmware);
}

// Gives -1 as long as there is no mode choice, which matches no mode.
int SelectedOutputMode()
{
    return outputWidgets.modes ? outputWidgets.modes->GetSelectedValue() : -1;
}

KIVInput* AddNumberInput(int x, int y, int w, int labelX, const char* label, const char* unit)
{
    auto* input = new KIVInput(x, y, w, 18, labelX, 40, label);
    input->numeric = true;
    input->allowDecimals = true;
    input->SetUnit(unit, 10);
    return input;
}

KIVInput* AddRampTimeInput()
{
    KIVInput* input = AddNumberInput(PanelX + 110, PanelY, 60, PanelX + 5, LangText(Text::kRamp_295).c_str(), "s");
    // Every remembered time is a ramp code's time: shown in full, a quarter second reads as itself, not 0.2.
    input->value(FormatTrimmedDecimals(EditorInputs().rampSeconds).c_str());
    input->callback(OnRampTimeInput);
    input->when(FL_WHEN_CHANGED);
    return input;
}

// Starts from the percentage remembered by the editor, so both fields of a pair open with the same
// value.
KIVInput* AddPercentInput(int y, const std::string& label)
{
    KIVInput* input = AddNumberInput(PanelX + 110, y, 60, PanelX + 5, label.c_str(), "%");
    // A brightness beyond 100 % has no level: typing it is refused, as in every checked field.
    input->minValue = 0;
    input->maxValue = kFullPercent;
    SetInputDouble(input, EditorInputs().percentage, kNoInputValue, "%.1f");
    input->callback(OnPercentInput);
    input->when(FL_WHEN_CHANGED);
    return input;
}

// The ramp field of the pair is read-only and merely shows what the check button means: 0.5 s or
// none.
void OnHalfSecondToggled(Fl_Widget* check, void* rampInput)
{
    static_cast<Fl_Input*>(rampInput)->value(static_cast<Fl_Button*>(check)->value() != 0 ? "0.5" : "0.0");
}

// An inactive ramp input is also passed over by OutputPanelRefusesValues, so text left in it
// cannot hold the command back.
void OnRampEnableToggled(Fl_Widget* check, void* rampInput)
{
    auto* input = static_cast<Fl_Widget*>(rampInput);
    if (static_cast<Fl_Button*>(check)->value() != 0)
        input->activate();
    else
        input->deactivate();
}

// A blank field goes in as no value instead of 0, which leaves NormaliseOutputTimerSeconds free to
// treat the two differently.
void NormaliseTimerSeconds(Fl_Widget* input, void*)
{
    auto* field = static_cast<Fl_Input*>(input);
    const std::optional<int> typed =
        field->size() > 0 ? std::optional<int>(static_cast<int>(GetInputDouble(field, 0))) : std::nullopt;
    field->value(std::to_string(NormaliseOutputTimerSeconds(typed)).c_str());
}

Fl_Check_Button* AddCheckButton(int x, int y, int w, int text)
{
    auto* check = new Fl_Check_Button(x, y, w, 18);
    check->copy_label(LangText(text).c_str());
    return check;
}

// The ramp input and its check button of the pair (half second) or of all four (ramp on).
void AddRampWithCheck(OutputSet set)
{
    // The same pointer holds the check button in both cases, but its meaning depends on the set;
    // ReadOutputPanel therefore copies its state into two settings.
    OutputPanelWidgets& w = outputWidgets;
    if (set == OutputSet::Pair) {
        w.ramp = AddRampTimeInput();
        // The text comes from the check button alone, and a read-only field is left out of the
        // ramp time check.
        w.ramp->readonly(1);
        w.ramp->value("0.0");
        w.rampCheck = AddCheckButton(PanelX + 180, PanelY, 40, Text::kUseFineSteps);
        w.rampCheck->callback(OnHalfSecondToggled, w.ramp);
        return;
    }
    w.ramp = AddRampTimeInput();
    // The check button names the field here, so the input drops the label that AddRampTimeInput
    // gave it.
    w.ramp->label(nullptr);
    w.ramp->labelWidth = 0;
    w.ramp->when(FL_WHEN_ENTER_KEY);
    // After the input and its unit: a longer word before it would run over the input.
    w.rampCheck = AddCheckButton(PanelX + 200, PanelY, 40, Text::kUseRamp);
    // Starts checked to agree with the input, which is created active.
    w.rampCheck->value(1);
    w.rampCheck->callback(OnRampEnableToggled, w.ramp);
}

// Seconds and speed stand side by side as separate settings; both are read into the record
// settings, and the item position of the choice is its value.
void AddTimerWidgets()
{
    OutputPanelWidgets& w = outputWidgets;
    w.timerSeconds = AddNumberInput(PanelX + 130, PanelY, 60, PanelX + 5, LangText(Text::kTime_1307).c_str(), "s");
    w.timerSeconds->allowDecimals = false;
    w.timerSeconds->value("60");
    w.timerSeconds->callback(NormaliseTimerSeconds);
    w.timerSeconds->when(FL_WHEN_ENTER_KEY);
    w.timerChoice = new KIVChoice(PanelX + 130, PanelY + 24, 150, 20, PanelX, 40, LangText(Text::kSeconds_1310).c_str());
    for (int text : {Text::kSlow, Text::kFlickerSpeed, Text::kFlickerDepth})
        w.timerChoice->add(LangText(text).c_str());
    w.timerChoice->value(0);
    w.timerHold = AddCheckButton(PanelX, PanelY + 48, 200, Text::kRestartTimer);
    auto* unit = new KIVLabel(PanelX + 210, PanelY, 60, 18, nullptr);
    unit->copy_label(LangText(Text::kTimeUnit).c_str());
}

// Needed ahead of its definition because the colour callback rebuilds the widgets, and that
// rebuild in turn installs the colour callback.
void BuildOutputModeWidgets();

void OnColourChanged(Fl_Widget* chooser, void*)
{
    auto* colour = static_cast<Fl_Color_Chooser*>(chooser);
    OutputPanelMemory& memory = OutputMemory();
    // Stored before a possible rebuild, because the new chooser takes its starting colour from
    // here.
    memory.rgb = {colour->r(), colour->g(), colour->b()};
    // Rebuilds just when the display has switched. The new mode is stored first, since
    // AddColourWidgets arranges the output check buttons by the stored one and would otherwise
    // keep the old arrangement.
    if (colour->mode() != memory.colourDisplayMode) {
        memory.colourDisplayMode = colour->mode();
        BuildOutputModeWidgets();
    }
}

void OnColourSliderChanged(Fl_Widget* slider, void*)
{
    OutputMemory().sliderValue = static_cast<Fl_Value_Slider*>(slider)->value();
}

// Moves the output check buttons next to the chooser's fields that feed them. The buttons must
// already exist, which OnOutputModeChanged sees to for every mode but the scenes.
void AddColourWidgets()
{
    OutputPanelWidgets& w = outputWidgets;
    const OutputPanelMemory& memory = OutputMemory();
    const bool hsv = memory.colourDisplayMode == kHsvDisplayMode;
    // The chooser lists its parts from top to bottom as red, green, blue or as hue, saturation,
    // value. In HSV the first output takes the value, so A1 goes to the bottom row at 217 and A3
    // to the top one at 150; in RGB, A1 is at the top. A4 stays beside the slider. ColourParts has
    // to use the same assignment.
    const std::array<int, kDimmerOutputs> rows = hsv ? std::array{217, 184, 150, 279} : std::array{150, 184, 217, 279};
    for (int i = 0; i < kDimmerOutputs; ++i)
        w.outputs[static_cast<std::size_t>(i)]->position(kColourModeCheckX, rows[static_cast<std::size_t>(i)]);
    auto* title = new KIVLabel(97, 96, 210, 16, nullptr);
    title->copy_label(LangText(Text::kColour_1300).c_str());
    w.colour = new Fl_Color_Chooser(100, 112, 210, 128);
    // Colour and display are set before the callback is attached, so that filling in the
    // remembered state cannot start another rebuild.
    w.colour->rgb(memory.rgb[0], memory.rgb[1], memory.rgb[2]);
    w.colour->mode(memory.colourDisplayMode);
    w.colour->callback(OnColourChanged);
    auto* level = new KIVLabel(97, 256, 210, 16, nullptr);
    level->copy_label(LangText(Text::kBrightness_1301).c_str());
    w.slider = new Fl_Value_Slider(100, 272, 210, 32);
    w.slider->type(FL_HOR_NICE_SLIDER);
    w.slider->range(0, 1);
    w.slider->value(memory.sliderValue);
    w.slider->callback(OnColourSliderChanged);
}

void AddSceneRadios()
{
    // The radio buttons are direct children of the panel and exclude each other there, which works
    // because this mode has no other radio buttons.
    for (int k = 0; k < 3; ++k) {
        auto* radio = new Fl_Radio_Round_Button(PanelX, PanelY + 24 * k, 40, 18);
        radio->copy_label(LangText(Text::kSceneModes[k]).c_str());
        outputWidgets.scenes[static_cast<std::size_t>(k)] = radio;
    }
    outputWidgets.scenes[0]->setonly();
}

// The widgets of a mode the set can take; false when it cannot.
bool AddModeWidgets(int mode, OutputSet set)
{
    // Which widgets a mode gets depends on the set of outputs as well, because the set decides
    // what the two parameter bytes carry.
    OutputPanelWidgets& w = outputWidgets;
    // Settled before the availability test: a scene does not depend on the chosen outputs, so an
    // empty mask must not rule it out.
    if (mode == OutputMode::kScene) {
        AddSceneRadios();
        return true;
    }
    if (!OutputModeAvailable(mode, set))
        return false;
    switch (mode) {
    case OutputMode::kOff:
    case OutputMode::kOn:
    case OutputMode::kToggle:
        if (set == OutputSet::Single)
            w.ramp = AddRampTimeInput();
        else
            AddRampWithCheck(set);
        break;
    case OutputMode::kLevel:
        // One output leaves a byte for the ramp. For a pair both bytes are levels, one for each
        // output, so there is no ramp input. All four share one level.
        if (set == OutputSet::Single) {
            w.ramp = AddRampTimeInput();
            w.percent = AddPercentInput(PanelY + 24, LangText(Text::kBrightness));
        } else if (set == OutputSet::Pair) {
            w.percent = AddPercentInput(PanelY, LangText(Text::kBrightness) + " A1");
            w.secondPercent = AddPercentInput(PanelY + 24, LangText(Text::kBrightness) + " A2");
        } else {
            w.percent = AddPercentInput(PanelY, LangText(Text::kBrightness));
        }
        break;
    case OutputMode::kDimStep: w.ramp = AddRampTimeInput(); break;
    case OutputMode::kRelativeLevel:
        w.ramp = AddRampTimeInput();
        w.percent = AddPercentInput(PanelY + 24, LangText(Text::kBrightness));
        // Overrides what AddPercentInput set up: relative levels are whole numbers starting at 2,
        // and the callback waits for Enter.
        w.percent->allowDecimals = false;
        w.percent->minValue = kSmallestRelativeLevel;
        w.percent->when(FL_WHEN_ENTER_KEY);
        break;
    case OutputMode::kTimer: AddTimerWidgets(); break;
    case OutputMode::kColour: AddColourWidgets(); break;
    // A mode without settings adds nothing but still counts as available, so no note appears for
    // it.
    default: break;
    }
    return true;
}

// Rebuilds what follows the four output check buttons for the mode and the chosen outputs.
void BuildOutputModeWidgets()
{
    // Runs after a change of mode, of the chosen outputs or of the colour display. It relies on
    // PanelX and PanelY as OnOutputModeChanged left them, and on the selection in OutputMemory
    // rather than on the check buttons.
    OutputPanelWidgets& w = outputWidgets;
    const int mode = SelectedOutputMode();
    // The children to keep: the mode choice, plus the four output check buttons where the mode has
    // them, so 5 in general and 1 for scenes.
    const int fixed = mode == OutputMode::kScene ? 1 : 1 + kDimmerOutputs;
    RemovePanelChildrenFrom(*w.panel, fixed);
    ClearModeWidgets();
    HideUnavailableNote();
    const OutputSet set = OutputSetOfMask(OutputMemory().mask);
    const BuildInto building(*w.panel);
    const bool available = AddModeWidgets(mode, set);
    w.panel->end();
    if (!available) {
        // For the colour mode with a set that is neither one output nor a pair, the note goes
        // below the colour area, at y 320; otherwise it takes the place of the missing widgets.
        const bool colourNote = mode == OutputMode::kColour && set != OutputSet::Single && set != OutputSet::Pair;
        ShowUnavailableNote(colourNote ? 100 : PanelX, colourNote ? 320 : PanelY);
    }
    w.panel->redraw();
}

void OnOutputToggled(Fl_Widget* check, void* output)
{
    // The output number travels in the user data pointer, counted from 1: A3 gives 1 << 2 = 4,
    // which turns a mask of 1 into 5 when checked and back into 1 when cleared.
    const int bit = 1 << (static_cast<int>(reinterpret_cast<std::intptr_t>(output)) - 1);
    int& mask = OutputMemory().mask;
    mask = static_cast<Fl_Button*>(check)->value() != 0 ? mask | bit : mask & ~bit;
    // From the lock mode on nothing below the check buttons depends on the outputs, so the mask is
    // stored without a rebuild.
    if (SelectedOutputMode() < OutputMode::kLock)
        BuildOutputModeWidgets();
}

// Rebuilds everything below the mode choice: the output check buttons here, the settings in
// BuildOutputModeWidgets. The layout values are reset each time because the steps below advance
// them.
void OnOutputModeChanged(Fl_Widget*, void*)
{
    OutputPanelWidgets& w = outputWidgets;
    PanelX = kOutputPanelLeft;
    PanelY = kOutputModeTop;
    PanelSectionHeight = kOutputSectionHeight;
    RemovePanelChildrenFrom(*w.panel, 1);
    // ClearModeWidgets leaves these pointers alone, but here the check buttons themselves have
    // been removed.
    w.outputs = {};
    ClearModeWidgets();
    HideUnavailableNote();
    const int mode = SelectedOutputMode();
    const BuildInto building(*w.panel);
    if (mode == OutputMode::kScene) {
        // The scenes have no output section, so their radio buttons move up to 56 + 48 = 104,
        // close below the choice.
        PanelY += kSceneModeOffset;
    } else {
        for (int i = 0; i < kDimmerOutputs; ++i) {
            auto* check = new Fl_Check_Button(PanelX + 5, PanelY + 32 + 16 * i, 40, 18);
            check->copy_label(fmt::format("A{}", i + 1).c_str());
            // The selection comes from the memory, which is how it survives a change of mode and a
            // new use of the editor.
            check->value((OutputMemory().mask >> i) & 1);
            check->callback(OnOutputToggled, reinterpret_cast<void*>(static_cast<std::intptr_t>(i + 1)));
            w.outputs[static_cast<std::size_t>(i)] = check;
        }
        // Moves the origin of the mode widgets below the output section, to 56 + 112 = 168.
        PanelY += kOutputSectionHeight;
        PanelSectionHeight = kOutputModeSectionHeight;
    }
    if (mode == OutputMode::kLock) {
        auto* note = new KIVLabel(PanelX, PanelY, 430, 66, nullptr);
        note->copy_label(LangText(Text::kThisCommandNeedsNoSettings).c_str());
    }
    w.panel->end();
    // The panel is closed first, because BuildOutputModeWidgets opens and closes it on its own.
    if (mode < OutputMode::kLock)
        BuildOutputModeWidgets();
    PlaceCommentLabels(Cat::kOutput, mode);
    ShowTargetComments(Cat::kOutput, mode, 0);
    w.panel->redraw();
}

Fl_Group* BuildOutputPanel()
{
    Fl_Group* panel = BeginCommandPanel(kOutputSectionHeight);
    // Drops the pointers of an earlier panel before anything can read them.
    outputWidgets = {};
    outputWidgets.panel = panel;
    auto* modes = new KIVIndexChoice(170, 64, 170, 20, 95, 50, LangText(Text::kMode_237).c_str());
    // The item value is the mode number, not the list position, so modes that are not offered
    // leave no shift in the numbering.
    for (int mode = 0; mode < kOutputModeCount; ++mode)
        if (OffersOutputMode(kOutputModeItems[static_cast<std::size_t>(mode)]))
            modes->AddItem(mode, LangText(kOutputModeItems[static_cast<std::size_t>(mode)].text));
    modes->SelectValue(OutputMode::kOff);
    modes->callback(OnOutputModeChanged);
    outputWidgets.modes = modes;
    panel->end();
    // Called directly to build the widgets of the preselected mode. The panel must be closed and
    // the mode choice stored by then, as the callback uses both.
    OnOutputModeChanged(modes, nullptr);
    return panel;
}

// A ramp input that is missing, or whose text is no ramp time, yields code 0.
std::uint8_t TypedRampCode(const Fl_Input* input)
{
    std::uint8_t code = 0;
    std::string text = input ? input->value() : "";
    return ParseRampTimeText(text, code) ? code : 0;
}

double TypedNumber(const Fl_Input* input)
{
    return input ? GetInputDouble(input, 0) : 0;
}

// Gives -1 when no scene is checked, which is also the case in every mode without scene radio
// buttons.
int CheckedSceneRadio()
{
    const auto& scenes = outputWidgets.scenes;
    for (std::size_t k = 0; k < scenes.size(); ++k)
        if (scenes[k] && scenes[k]->value() != 0)
            return static_cast<int>(k);
    return -1;
}

// The colour parts as percentages, by the outputs they go to.
std::array<double, kDimmerOutputs> ColourParts()
{
    // The array position is the output. In HSV display A1 gets the value, A2 the saturation, A3
    // the hue and A4 the slider, matching the rows in AddColourWidgets. In RGB display a colour of
    // 1, 0.5, 0 with the slider at 1 gives 100, 50, 0 and 100.
    const Fl_Color_Chooser* colour = outputWidgets.colour;
    const double slider = outputWidgets.slider ? outputWidgets.slider->value() : 0;
    if (!colour)
        return {};
    if (OutputMemory().colourDisplayMode == kHsvDisplayMode)
        return {colour->value() * 100, colour->saturation() * 100, colour->hue() * kHueToPercent, slider * 100};
    return {colour->r() * 100, colour->g() * 100, colour->b() * 100, slider * 100};
}

// Gathers every setting whatever the mode: widgets the mode does not have read as 0, false or -1,
// and EncodeOutputCommand picks what the mode needs.
OutputCommandSettings ReadOutputPanel()
{
    const OutputPanelWidgets& w = outputWidgets;
    OutputCommandSettings s;
    s.mode = SelectedOutputMode();
    s.mask = OutputMemory().mask;
    s.ramp = TypedRampCode(w.ramp);
    s.pairHalfSecond = w.rampCheck && w.rampCheck->value() != 0;
    s.rampEnabled = w.rampCheck && w.rampCheck->value() != 0;
    s.percent = TypedNumber(w.percent);
    s.secondPercent = TypedNumber(w.secondPercent);
    // The same field once more with its decimals cut off, so 12.7 becomes 12.
    s.typedWhole = static_cast<int>(TypedNumber(w.percent));
    s.timerHold = w.timerHold && w.timerHold->value() != 0;
    s.timerChoice = w.timerChoice ? w.timerChoice->value() : -1;
    s.timerSeconds = static_cast<int>(TypedNumber(w.timerSeconds));
    s.sceneChoice = CheckedSceneRadio();
    if (s.mode == OutputMode::kColour) {
        const std::array<double, kDimmerOutputs> parts = ColourParts();
        const OutputSet set = OutputSetOfMask(s.mask);
        // The lowest set bit is the index of the chosen output: a mask of 4 gives 2, so A3 is sent
        // its own part. The single set guarantees one bit; for an empty mask the count would be
        // 32, far past the end of the array.
        const int single = set == OutputSet::Single ? std::countr_zero(static_cast<unsigned>(s.mask)) : 0;
        // For a pair the index is 0, so the two percentages are the parts of A1 and A2.
        s.percent = parts[static_cast<std::size_t>(single)];
        s.secondPercent = parts[1];
    }
    return s;
}

// Tests the ramp time only where the user can type it. The read-only field of a pair and a ramp
// that is switched off are passed over.
bool OutputPanelRefusesValues(Fl_Group&)
{
    KIVInput* ramp = outputWidgets.ramp;
    return ramp && ramp->active() && !ramp->readonly() && !HoldsRampTime(*ramp);
}

void EncodeOutputPanel(Fl_Group&, CommandRecord& record)
{
    // A set the mode cannot take shows the note, which keeps OK and the send buttons from here.
    if (const auto encoded = EncodeOutputCommand(ReadOutputPanel(), CommandEditor().fiftySteps))
        record = *encoded;
}

// A command without a ramp time is shown as such, but the time remembered for the next ramp input
// is left alone.
void ShowRampCode(std::uint8_t code)
{
    Fl_Input* ramp = outputWidgets.ramp;
    if (!ramp)
        return;
    ramp->value(FormatRampTime(code).c_str());
    if (code != kNoRampTime)
        EditorInputs().rampSeconds = GetRampTimeSeconds(code);
}

// With shared set, the percentage also becomes the remembered one that later percent inputs start
// from.
void ShowPercent(Fl_Input* input, double percent, bool shared)
{
    if (!input)
        return;
    SetInputDouble(input, percent, kNoInputValue, "%.1f");
    if (shared)
        EditorInputs().percentage = static_cast<float>(percent);
}

// Setting a button from code does not run its callback. It is run here because it writes the ramp
// text of the pair or switches the ramp input of all four on or off.
void SetCheck(Fl_Button* check, bool set)
{
    if (!check)
        return;
    check->value(set ? 1 : 0);
    check->do_callback();
}

// Fills the widgets that OnOutputModeChanged has just built for the decoded mode and outputs. The
// meaning of p1 and p2 changes with the mode and the set. Settings without a widget are skipped.
void ShowOutputModeSettings(const DecodedOutputCommand& d, const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    OutputPanelWidgets& w = outputWidgets;
    const bool fifty = CommandEditor().fiftySteps;
    const OutputSet set = OutputSetOfMask(d.mask);
    switch (d.mode) {
    case OutputMode::kOff:
    case OutputMode::kOn:
    case OutputMode::kToggle:
        // The half second is a flag here, and the callback of the check button writes it into the
        // read-only ramp field.
        if (set == OutputSet::Pair) {
            SetCheck(w.rampCheck, d.pairHalfSecond);
        } else {
            // With all four outputs the check button tells whether the command has a ramp time at
            // all, so it is set from p2 before the time is shown.
            if (set == OutputSet::All)
                SetCheck(w.rampCheck, p2 != kNoRampTime);
            ShowRampCode(p2);
        }
        break;
    case OutputMode::kLevel:
        // One output has its level in p1 and its ramp in p2; all four have their common level in
        // p2; a pair has the level of A1 in p1 and that of A2 in p2.
        if (set == OutputSet::Single) {
            ShowPercent(w.percent, PercentOfDimLevel(p1, fifty), true);
            ShowRampCode(p2);
        } else if (set == OutputSet::All) {
            ShowPercent(w.percent, PercentOfDimLevel(p2, fifty), false);
        } else {
            ShowPercent(w.percent, PercentOfDimLevel(p1, fifty), true);
            ShowPercent(w.secondPercent, PercentOfDimLevel(p2, fifty), false);
        }
        break;
    case OutputMode::kDimStep: ShowRampCode(p2); break;
    case OutputMode::kRelativeLevel:
        // Written as a whole number, since this field takes no decimals.
        if (w.percent) {
            w.percent->value(std::to_string(RelativeLevelOfByte(p1)).c_str());
            EditorInputs().percentage = static_cast<float>(RelativeLevelOfByte(p1));
        }
        ShowRampCode(p2);
        break;
    case OutputMode::kTimer:
        if (w.timerHold)
            w.timerHold->value(IsHeldOutputTimer(p1) ? 1 : 0);
        if (w.timerChoice)
            w.timerChoice->value(OutputTimerChoice(p2));
        if (w.timerSeconds)
            w.timerSeconds->value(std::to_string(OutputTimerSeconds(p2)).c_str());
        break;
    case OutputMode::kScene:
        // A command without a recognised scene leaves the first radio button checked.
        if (d.sceneChoice >= 0)
            w.scenes[static_cast<std::size_t>(d.sceneChoice)]->setonly();
        break;
    default: break;
    }
}

void DecodeOutputPanel(Fl_Group&, const CommandRecord& record)
{
    // Cleared before decoding, so that the outputs of an earlier command do not linger in the
    // memory when this one is no output command.
    OutputMemory().mask = 0;
    const DecodedOutputCommand d = DecodeOutputCommand(record, CommandEditor().fiftySteps);
    if (d.mode < 0 || !outputWidgets.modes)
        return;
    // Must be stored before OnOutputModeChanged runs, as that builds the check buttons and chooses
    // the mode widgets by this mask.
    OutputMemory().mask = d.mask;
    // A mode the target does not offer keeps the selection, and the panel its defaults.
    outputWidgets.modes->SelectValue(d.mode);
    OnOutputModeChanged(outputWidgets.modes, nullptr);
    // The settings are filled in only when the choice has taken the mode. Without any output there
    // are no mode widgets to fill, apart from the scenes, which need no mask.
    if (SelectedOutputMode() == d.mode && (d.mask != 0 || d.mode == OutputMode::kScene))
        ShowOutputModeSettings(d, record);
}

// ---- Flicker and relative dimming: one output chosen by radio buttons.

void AddOutputRadios()
{
    // The radio buttons sit in a group of their own, so they exclude each other but not the
    // buttons of the other rows, and their position gives the output.
    auto* section = new Fl_Group(85, 64, 430, 80);
    for (int i = 0; i < kDimmerOutputs; ++i) {
        auto* radio = new Fl_Radio_Round_Button(PanelX + 5, PanelY + 16 * i, 40, 18);
        radio->copy_label(fmt::format("A{}", i + 1).c_str());
    }
    static_cast<Fl_Button*>(section->child(0))->setonly();
    section->end();
    // Moves on by the height of the section, so that the next row starts below it.
    PanelY += 80;
}

// Needs at least one button, since the first is checked at the end. The pairs hold the wished
// offset from PanelX and the text.
Fl_Group* AddRadioRow(int height, std::initializer_list<std::pair<int, std::string>> buttons)
{
    auto* section = new Fl_Group(85, PanelY, 430, height);
    // The first offset free for the next button. If a button at 5 comes out 100 wide, this becomes
    // 5 + 100 + 6 = 111, and a button meant for 85 moves to 111.
    int free = 0;
    for (const auto& [x, text] : buttons) {
        // Each button as wide as its mark and its words, the next one clear of it.
        auto* radio = new Fl_Radio_Round_Button(PanelX + std::max(x, free), PanelY, 40, 18);
        radio->copy_label(text.c_str());
        FitButtonToLabel(*radio);
        free = radio->x() - PanelX + radio->w() + 6;
    }
    static_cast<Fl_Button*>(section->child(0))->setonly();
    section->end();
    return section;
}

// Child positions for both panels below. They share the output radios as child 0; from 1 on the
// numbers are used twice, once for flicker and once for relative dimming.
enum DimPanelChild { kDimOutputRadiosChild = 0, kFlickerSpeedChild = 1, kFlickerDepthChild = 2, kFlickerCountChild = 3, kRelativeDirectionChild = 1, kRelativePercentChild = 2 };

// As with the timer seconds, a blank field is passed on as no value and not as 0.
void NormaliseFlickerCount(Fl_Widget* input, void*)
{
    auto* field = static_cast<Fl_Input*>(input);
    const std::optional<int> typed =
        field->size() > 0 ? std::optional<int>(static_cast<int>(GetInputDouble(field, 0))) : std::nullopt;
    field->value(std::to_string(NormaliseFlickerCountValue(typed)).c_str());
}

// Creates outputs, speed, depth and count in the order of DimPanelChild, which is how the encoder
// and the decoder find them. PanelY is advanced after each row, because AddRadioRow does not do so
// itself.
Fl_Group* BuildFlickerPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    AddOutputRadios();
    AddRadioRow(32, {{5, LangText(Text::kSlow)}, {85, LangText(Text::kFlickerSpeed)}, {165, LangText(Text::kFlickerDepth)}});
    PanelY += 32;
    AddRadioRow(32, {{5, "25%"}, {85, "50%"}, {165, "100%"}});
    PanelY += 32;
    auto* count = new KIVInput(PanelX + 80, PanelY, 60, 18, PanelX + 5, 40, LangText(Text::kNumber_1284).c_str());
    count->numeric = true;
    count->callback(NormaliseFlickerCount);
    count->when(FL_WHEN_ENTER_KEY);
    panel->end();
    HideUnavailableNote();
    return panel;
}

int CheckedIn(Fl_Group& panel, int child)
{
    return GetCheckedRadioIndex(static_cast<Fl_Group&>(*panel.child(child)));
}

void EncodeFlickerPanel(Fl_Group& panel, CommandRecord& record)
{
    FlickerSettings s;
    // Radio positions count from 0 and outputs from 1; the decoder takes the one off again.
    s.output = CheckedIn(panel, kDimOutputRadiosChild) + 1;
    s.speed = CheckedIn(panel, kFlickerSpeedChild);
    s.depth = CheckedIn(panel, kFlickerDepthChild);
    s.count = static_cast<int>(GetInputDouble(static_cast<Fl_Input*>(panel.child(kFlickerCountChild)), 0));
    record = EncodeFlicker(s);
}

void DecodeFlickerPanel(Fl_Group& panel, const CommandRecord& record)
{
    const FlickerSettings s = DecodeFlicker(record);
    CheckRadioButton(static_cast<Fl_Group&>(*panel.child(kDimOutputRadiosChild)), s.output - 1);
    CheckRadioButton(static_cast<Fl_Group&>(*panel.child(kFlickerSpeedChild)), s.speed);
    CheckRadioButton(static_cast<Fl_Group&>(*panel.child(kFlickerDepthChild)), s.depth);
    static_cast<Fl_Input*>(panel.child(kFlickerCountChild))->value(std::to_string(s.count).c_str());
}

Fl_Group* BuildRelativeDimPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    AddOutputRadios();
    Fl_Group* directions = AddRadioRow(48, {{5, LangText(Text::kRelativeValue)}, {85, LangText(Text::kDirection)}});
    // The second button has been fitted to its text, so the percent input is placed from its real
    // right edge and stays clear of longer words.
    const Fl_Widget& direction = *directions->child(1);
    // Created after the row's group was closed, so it becomes child 2 of the panel and not a third
    // child of the row.
    auto* percent = new KIVInput(direction.x() + direction.w() + 10, PanelY, 50, 18);
    percent->numeric = true;
    percent->allowDecimals = true;
    percent->SetUnit("%", 40);
    percent->callback(OnPercentInput);
    percent->when(FL_WHEN_ENTER_KEY);
    panel->end();
    HideUnavailableNote();
    return panel;
}

Fl_Input& RelativePercentInput(Fl_Group& panel)
{
    return static_cast<Fl_Input&>(*panel.child(kRelativePercentChild));
}

void EncodeRelativeDimPanel(Fl_Group& panel, CommandRecord& record)
{
    RelativeDimSettings s;
    s.output = CheckedIn(panel, kDimOutputRadiosChild) + 1;
    s.direction = CheckedIn(panel, kRelativeDirectionChild);
    s.percent = GetInputDouble(&RelativePercentInput(panel), 0);
    record = EncodeRelativeDim(s);
}

// The command holds half percents up to 100 %: another typed percentage is refused with a word.
bool RelativeDimRefusesValues(Fl_Group& panel)
{
    Fl_Input& field = RelativePercentInput(panel);
    // Only the percentage is compared, so output and direction keep their defaults. Encoding and
    // decoding shows what the command can hold: 12.5 comes back unchanged, 12.3 does not.
    RelativeDimSettings typed;
    typed.percent = GetInputDouble(&field, 0);
    return !HoldsTypedNumber(field, DecodeRelativeDim(EncodeRelativeDim(typed)).percent, "%.1f");
}

void DecodeRelativeDimPanel(Fl_Group& panel, const CommandRecord& record)
{
    const RelativeDimSettings s = DecodeRelativeDim(record);
    CheckRadioButton(static_cast<Fl_Group&>(*panel.child(kDimOutputRadiosChild)), s.output - 1);
    // A negative direction stands for none recognised, and the radio button checked so far stays.
    if (s.direction >= 0)
        CheckRadioButton(static_cast<Fl_Group&>(*panel.child(kRelativeDirectionChild)), s.direction);
    SetInputDouble(&RelativePercentInput(panel), s.percent, kNoInputValue, "%.1f");
}

}  // namespace

CommandPanelFamily OutputPanelFamily()
{
    return {BuildOutputPanel, EncodeOutputPanel, DecodeOutputPanel, nullptr, OutputPanelRefusesValues};
}

// Names no refusal function, unlike the other two families: the flicker count is brought into
// range by its own callback.
CommandPanelFamily FlickerPanelFamily()
{
    return {BuildFlickerPanel, EncodeFlickerPanel, DecodeFlickerPanel};
}

CommandPanelFamily RelativeDimPanelFamily()
{
    return {BuildRelativeDimPanel, EncodeRelativeDimPanel, DecodeRelativeDimPanel, nullptr, RelativeDimRefusesValues};
}

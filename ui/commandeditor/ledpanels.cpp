// ledpanels.cpp — the panels of the LED commands: six modes that switch the LEDs of the target and of its key and display panels, and a level for groups of LEDs.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Spinner.H>
#include <FL/fl_utf8.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/ledcodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/commandeditor/keypanelparts.h"

namespace {

namespace Cat = CommandCategory;

// Builds, encodes and decodes two LED panels. In the first, the mode choice stays at child 0 and a
// change of mode deletes what follows it and builds that mode's own widgets, so a child position
// has a meaning only together with the mode. Decoding must therefore select the mode first and
// then fill the widgets, and where one choice decides what another offers, run its callback before
// setting the second. The other panel is fixed: a level choice followed by flag check buttons.
constexpr int kLedModeTexts[kLedModeCount] = {Text::kLampControl, Text::kLedTransitions, Text::kAllLeds, Text::kPanelColour, Text::kLedColour, Text::kStatusDisplay};
// Item s of the state choice has the value s, so the order here is the order of the stored states.
constexpr int kLedStateTexts[4] = {Text::kNormal, Text::kChannelMode, Text::kInverted, Text::kChannelModeInverted};
constexpr int kSourceTexts[kLedTransitionSources] = {Text::kStop_1316, Text::kInverted, Text::kNormal, Text::kChannelMode, Text::kChannelModeInverted, Text::kStart_1317};
// The state each transition value ends in (the high nibble of parameter 1; 15 is unused).
constexpr int kTransitionEndTexts[16] = {Text::kNormal, Text::kChannelMode, Text::kInverted, Text::kChannelModeInverted, Text::kNormal, Text::kNormal, Text::kInverted, Text::kChannelModeInverted,
                                         Text::kNormal, Text::kChannelMode, Text::kInverted, Text::kChannelModeInverted, Text::kNormal, Text::kChannelMode, Text::kInverted, Text::kNormal};
constexpr int kAllOffTexts[3] = {Text::kAllLedsOn, Text::kLeds5To8On, Text::kAllLedsOff};
// Paired by position with Text::kPanelLedValues; the item's value goes into the record, not its
// index.
constexpr int kPanelValues[4] = {0, 15, 82, 95};
// Paired by position with kBlinkKindTexts. Only the kinds above 0 bring a number spinner with
// them.
constexpr int kBlinkKinds[3] = {0, 16, 32};
constexpr int kBlinkKindTexts[3] = {Text::kNormal, Text::kKey_1327, Text::kInput_1328};
constexpr int kLevelFlagTexts[kLedLevelFlags] = {Text::kStatus, Text::kOptions_1054, Text::kOutput1, Text::kOutput2, Text::kOutput3};
constexpr int kBlinkNumberMax = 6;
constexpr double kTimedSecondsMax = 25.5;
// Up to here the time moves in tenths and from kHalfStepsFrom on in halves; nothing between the
// two limits can stay in the spinner.
constexpr double kTenthsStepEnd = 1.5;
constexpr double kHalfStepsFrom = 2.0;

// Children after the mode choice, by mode.
constexpr int kLedModeChoice = 0;
// The first widget of the current mode. The modes reuse the same positions, so the constants below
// hold only for the mode they are named after.
constexpr int kLedFirstWidget = 1;
constexpr int kSwitchState = 2;
constexpr int kTransitionSource = 2;
// Source and target are not neighbours: the arrow label between them is child 3.
constexpr int kTransitionTarget = 4;
// Mode choice, kind choice and the kind's label; the number's label and its spinner come after
// them as children 3 and 4.
constexpr int kBlinkFixedChildren = 3;
constexpr int kBlinkNumber = 4;
// The check buttons start at 3 because the label of the value choice is created before them and
// takes position 2.
constexpr int kTimedCheck1 = 3;
constexpr int kTimedCheck2 = 4;
constexpr int kTimedSpinner = 5;

// Item texts of the LED choice: a range of LED numbers of one panel, or one item of its own.
struct LedNumberRange {
    int firstValue;
    int lastValue;
    const char* panel;   // null: the module's own LEDs
    int firstNumber;     // 0: the item's text is the panel text alone
};
// The items appear in this order. Values in the gaps, such as 72, get no item.
constexpr LedNumberRange kLedNumberRanges[] = {
    {1, 12, nullptr, 1},          {65, 70, "WK10B", 1},        {71, 71, "WK4B/WK10B Corona", 0},
    {74, 79, "WK3C/WK6C(1)", 1},  {80, 80, "WK3C/WK6C(1) Corona", 0},
    {81, 86, "WK6C(2)", 1},       {87, 87, "WK6C(2) Corona", 0},
    {94, 95, "WK2", 1},           {96, 96, "WK2 Corona", 0},   {99, 100, "WK2(2)", 1},
    {101, 101, "WK2(2) Cor./DK4", 1}, {102, 104, "DK4", 2},    {105, 105, "DK4 Corona", 0},
    {106, 109, "DK4(2)", 1},      {110, 110, "DK4(2) Corona", 0},
    {111, 112, "WK2K", 1},        {113, 113, "WK2K Corona", 0},
};

LedTarget CurrentLedTarget()
{
    return LedTargetOf(CommandEditor().targetIdentity);
}

// A lower-cased copy, umlauts included; the shared language text stays as it is.
std::string LowerCaseText(int text)
{
    const std::string source = LangText(text);
    // Changing case can lengthen a UTF-8 character, and fl_utf_tolower asks for a buffer of three
    // times the source length; one more byte is kept for a terminator.
    std::vector<char> lower(source.size() * 3 + 1, '\0');
    const int length = fl_utf_tolower(reinterpret_cast<const unsigned char*>(source.data()),
                                      static_cast<int>(source.size()), lower.data());
    // Takes the returned length instead of looking for a terminator; a negative length gives an
    // empty text.
    return std::string(lower.data(), static_cast<std::size_t>(std::max(length, 0)));
}

void OnLedChoiceChanged(Fl_Widget* choice, void*)
{
    // The comments depend on the LED's own value, not on its place in the list, as the list has
    // gaps.
    ShowTargetComments(Cat::kLed, LedMode::kSwitch, static_cast<KIVIndexChoice*>(choice)->GetSelectedValue());
}

void OnLedMode5ValueChanged(Fl_Widget* choice, void*)
{
    ShowTargetComments(Cat::kLed, LedMode::kTimed, static_cast<KIVIndexChoice*>(choice)->GetSelectedValue());
}

void FillLedTransitionTargets(Fl_Widget* sourceChoice, void* targetChoice)
{
    auto& targets = *static_cast<KIVIndexChoice*>(targetChoice);
    // Item texts and their values are kept apart, so both are emptied together; otherwise the new
    // items would pair with values of the previous source.
    targets.clear();
    targets.values.clear();
    targets.value(-1);
    targets.redraw();
    const int source = static_cast<KIVIndexChoice*>(sourceChoice)->GetSelectedValue();
    for (int to : LedTransitionTargets(source)) {
        // A value above 0xF0 ends the list, and nothing after it is offered.
        if (to > 0xF0)
            break;
        // The high nibble picks the text: a value of 0x60 shifts to 6 and takes entry 6,
        // kInverted. The whole value stays with the item.
        targets.AddItem(to, LowerCaseText(kTransitionEndTexts[(to >> 4) & 0x0F]));
    }
    targets.value(0);
}

void OnLedMode4KindChanged(Fl_Widget* kindChoice, void*)
{
    Fl_Group& panel = *kindChoice->parent();
    // The kind choice is among the three kept children, so it outlives its own callback while an
    // old spinner is removed.
    DeleteChildrenFrom(panel, kBlinkFixedChildren);
    // Kind 0 has no number, so the panel ends after child 2; encoding and decoding notice that by
    // the number of children.
    if (static_cast<KIVIndexChoice*>(kindChoice)->GetSelectedValue() > 0) {
        const BuildInto building(panel);
        new KIVLabel(90, 120, 70, 20, LangText(Text::kBrightness).c_str());
        auto* number = new Fl_Spinner(170, 120, 40, 20);
        number->range(1, kBlinkNumberMax);
        number->step(1);
        number->type(FL_INT_INPUT);
        number->value(1);
        panel.end();
    }
    panel.redraw();
}

void OnLedTimeSpinnerChanged(Fl_Widget* widget, void*)
{
    auto& spinner = static_cast<Fl_Spinner&>(*widget);
    const double v = spinner.value();
    // Going up from 1.5 by a tenth gives 1.6, which jumps to 2.0 with steps of a half. Going down
    // from 2.0 gives 1.5, which is not inside the gap, so the step returns to a tenth and the next
    // value is 1.4.
    if (v > kTenthsStepEnd && v < kHalfStepsFrom) {
        spinner.step(0.5);
        spinner.value(kHalfStepsFrom);
    } else {
        spinner.step(v >= kHalfStepsFrom ? 0.5 : 0.1);
    }
}

void AddLedNumberItems(KIVIndexChoice& choice)
{
    const std::string led = LangText(Text::kLED);
    for (const LedNumberRange& range : kLedNumberRanges) {
        for (int value = range.firstValue; value <= range.lastValue; ++value) {
            std::string text = range.panel ? std::string(range.panel) : std::string();
            // Numbers count from firstNumber: value 67 lies in the range from 65 and becomes 1 +
            // 67 - 65 = 3 behind "WK10B", while value 103 starts from number 2 and becomes 3
            // behind "DK4". A range without a panel name shows the LED text and number alone.
            if (range.firstNumber > 0)
                text += (text.empty() ? "" : " ") + led + " " +
                        std::to_string(range.firstNumber + value - range.firstValue);
            choice.AddItem(value, text);
        }
    }
    choice.SelectValue(1);
}

void BuildSwitchWidgets()
{
    // The LED choice must be created before the state choice, as they are read back as children 1
    // and 2.
    auto* leds = new KIVIndexChoice(90, 104, 170, 20);
    AddLedNumberItems(*leds);
    leds->callback(OnLedChoiceChanged);
    auto* state = new KIVIndexChoice(90, 136, 170, 20);
    for (int s = 0; s < 4; ++s)
        state->AddItem(s, LangText(kLedStateTexts[s]));
    state->value(0);
}

void BuildTransitionWidgets()
{
    // The frame is a single child of the panel however many check buttons it holds, so the source
    // choice follows at position 2.
    AddCheckRowGroup({90, 88, 420, 320, 96, kLedGroupSize, 384, 120, "LEDs"});
    auto* source = new KIVIndexChoice(90, 440, 140, 20);
    source->copy_label(LangText(Text::kFrom).c_str());
    source->align(FL_ALIGN_TOP_LEFT);
    for (int s = 0; s < kLedTransitionSources; ++s)
        source->AddItem(s, LowerCaseText(kSourceTexts[s]));
    source->SelectValue(0);
    new KIVLabel(240, 440, 20, 18, "-->");
    auto* target = new KIVIndexChoice(270, 440, 140, 20);
    target->copy_label(LangText(Text::kTo).c_str());
    target->align(FL_ALIGN_TOP_LEFT);
    // The target choice travels as user data, so it has to exist before the callback is set.
    source->callback(FillLedTransitionTargets, target);
    // Fills the target list for the source selected above; setting the callback alone would leave
    // the list empty until the user changes the source.
    FillLedTransitionTargets(source, target);
}

void BuildLedModeWidgets(int mode)
{
    // Each case adds its widgets to the group that is open when it is called. Labels count as
    // children too, so moving one shifts the positions that encoding and decoding use.
    switch (mode) {
    case LedMode::kSwitch: BuildSwitchWidgets(); break;
    case LedMode::kTransition: BuildTransitionWidgets(); break;
    case LedMode::kAllOff: {
        auto* items = new KIVIndexChoice(90, 88, 170, 20);
        for (int i = 0; i < 3; ++i)
            items->AddItem(i, LangText(kAllOffTexts[i]));
        items->value(0);
        break;
    }
    case LedMode::kPanel: {
        auto* values = new KIVIndexChoice(90, 120, 390, 20);
        for (int i = 0; i < 4; ++i)
            values->AddItem(kPanelValues[i], LangText(Text::kPanelLedValues[i]));
        values->value(0);
        new KIVLabel(93, 96, 80, 20, LangText(Text::kBrightness).c_str());
        break;
    }
    case LedMode::kBlinkSource: {
        auto* kinds = new KIVIndexChoice(170, 88, 170, 20);
        for (int i = 0; i < 3; ++i)
            kinds->AddItem(kBlinkKinds[i], LangText(kBlinkKindTexts[i]));
        kinds->value(0);
        kinds->callback(OnLedMode4KindChanged);
        new KIVLabel(90, 88, 70, 20, LangText(Text::kColour).c_str());
        break;
    }
    case LedMode::kTimed: {
        auto* values = new KIVIndexChoice(190, 88, 170, 20);
        // The values are grouped by kind and do not overlap: 16 to 27 here, then 40 to 47, 32 to
        // 33 and 48 to 51. The order in the list is not the order of the values.
        for (int n = 1; n <= 12; ++n)
            values->AddItem(15 + n, FormatLangText(Text::kVariable, n));
        // Two values for each n, so n = 3 with j = 2 gives 40 + 4 + 1 = 45. The text takes j first
        // and n second.
        for (int n = 1; n <= 4; ++n)
            for (int j = 1; j <= 2; ++j)
                values->AddItem(40 + 2 * (n - 1) + (j - 1), FormatLangText(Text::kThresholdRegister, j, n));
        for (int n = 1; n <= 2; ++n)
            values->AddItem(31 + n, FormatLangText(Text::kTPortRegulatorSource, n));
        for (int n = 1; n <= 4; ++n)
            values->AddItem(47 + n, FormatLangText(Text::kVariable_352, n));
        values->value(0);
        values->callback(OnLedMode5ValueChanged);
        new KIVLabel(90, 88, 70, 20, LangText(Text::kTarget).c_str());
        (new Fl_Check_Button(90, 120, 180, 18))->copy_label(LangText(Text::kSwitchOn_1331).c_str());
        (new Fl_Check_Button(90, 136, 180, 18))->copy_label(LangText(Text::kSwitchOff).c_str());
        auto* time = new Fl_Spinner(190, 168, 50, 20);
        time->type(FL_FLOAT_INPUT);
        // The upper end makes 255 tenths when encoded, the largest number one byte can hold.
        time->range(0, kTimedSecondsMax);
        time->value(10.0);
        time->callback(OnLedTimeSpinnerChanged);
        // Setting the value runs no callback, so the step is matched to it by hand: at 10.0 it
        // becomes a half.
        OnLedTimeSpinnerChanged(time, nullptr);
        new KIVLabel(90, 168, 70, 20, LangText(Text::kOutputs_1333).c_str());
        break;
    }
    default: break;
    }
}

void OnLedModeChanged(Fl_Widget* modeChoice, void*)
{
    Fl_Group& panel = *modeChoice->parent();
    // Keeps the mode choice, whose callback this is, and drops the widgets of the mode shown
    // before.
    DeleteChildrenFrom(panel, kLedFirstWidget);
    // These two are shared layout state, not locals; they are set to the same start for each mode,
    // so what an earlier build left in them has no effect.
    PanelY = 56;
    PanelSectionHeight = 32;
    const int mode = static_cast<Fl_Choice*>(modeChoice)->value();
    const BuildInto building(panel);
    BuildLedModeWidgets(mode);
    panel.end();
    // Labels and comments follow the rebuild, so they are matched to the new mode and not to the
    // one just removed.
    PlaceCommentLabels(Cat::kLed, mode);
    ShowTargetComments(Cat::kLed, mode, 0);
    panel.redraw();
}

Fl_Group* BuildLedCommandPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* modes = new KIVIndexChoice(90, 64, 170, 20);
    // The timed mode is the last one, so leaving it out for targets that lack it does not move the
    // index of another mode.
    const int offered = CurrentLedTarget().timedMode ? kLedModeCount : kLedModeCount - 1;
    for (int mode = 0; mode < offered; ++mode)
        modes->AddItem(mode, LangText(kLedModeTexts[mode]));
    modes->value(0);
    modes->callback(OnLedModeChanged);
    panel->end();
    // Builds the widgets of mode 0; until this call the panel holds only the mode choice.
    modes->do_callback();
    return panel;
}

KIVIndexChoice& LedChoiceAt(Fl_Group& panel, int child)
{
    // The cast is unchecked: the caller has to know from the current mode that this child exists
    // and is such a choice.
    return static_cast<KIVIndexChoice&>(*panel.child(child));
}

bool LedCheckSet(Fl_Group& panel, int child)
{
    return static_cast<Fl_Check_Button&>(*panel.child(child)).value() != 0;
}

Fl_Spinner& LedSpinnerAt(Fl_Group& panel, int child)
{
    return static_cast<Fl_Spinner&>(*panel.child(child));
}

void EncodeLedCommandPanel(Fl_Group& panel, CommandRecord& record)
{
    LedCommandSettings s;
    // The modes were added in order from 0, so the index of the item is the mode itself.
    s.mode = LedChoiceAt(panel, kLedModeChoice).value();
    switch (s.mode) {
    case LedMode::kSwitch:
        s.led = LedChoiceAt(panel, kLedFirstWidget).GetSelectedValue();
        s.state = LedChoiceAt(panel, kSwitchState).value();
        // With no state selected the choice gives -1, which is stored as 0xFF.
        if (s.state < 0)
            s.state = 0xFF;
        break;
    case LedMode::kTransition:
        // Only the target's value is taken over, not the selected source. A negative value, as
        // with nothing selected, becomes 0.
        s.transition = std::max(LedChoiceAt(panel, kTransitionTarget).GetSelectedValue(), 0);
        s.leds = CheckedMask(static_cast<Fl_Group&>(*panel.child(kLedFirstWidget)));
        break;
    case LedMode::kAllOff: s.allOffItem = LedChoiceAt(panel, kLedFirstWidget).value(); break;
    case LedMode::kPanel: s.panelValue = LedChoiceAt(panel, kLedFirstWidget).GetSelectedValue(); break;
    case LedMode::kBlinkSource:
        s.kind = std::max(LedChoiceAt(panel, kLedFirstWidget).GetSelectedValue(), 0);
        // The spinner exists for kinds above 0 only; for kind 0 the number keeps its default and
        // child 4 must not be touched.
        if (panel.children() > kBlinkNumber)
            s.number = static_cast<int>(LedSpinnerAt(panel, kBlinkNumber).value());
        break;
    case LedMode::kTimed:
        s.value = LedChoiceAt(panel, kLedFirstWidget).GetSelectedValue();
        s.check1 = LedCheckSet(panel, kTimedCheck1);
        s.check2 = LedCheckSet(panel, kTimedCheck2);
        // Rounded: a value stepped up in tenths is not quite its decimal.
        s.tenths = static_cast<int>(std::lround(LedSpinnerAt(panel, kTimedSpinner).value() * 10));
        break;
    // With no mode selected the function returns here, and the record keeps what it held.
    default: return;
    }
    record = EncodeLedCommand(s, CurrentLedTarget());
}

void SelectLedMode(Fl_Group& panel, int mode)
{
    // Setting the value does not run the callback, so it is run by hand to build the widgets of
    // this mode.
    LedChoiceAt(panel, kLedModeChoice).value(mode);
    LedChoiceAt(panel, kLedModeChoice).do_callback();
}

void DecodeLedCommandPanel(Fl_Group& panel, const CommandRecord& record)
{
    const LedCommandSettings s = DecodeLedCommand(record, CurrentLedTarget());
    // Has to come before any lookup below, as the positions used there are those of the decoded
    // mode. It also starts from freshly built widgets, even when the mode was already shown.
    SelectLedMode(panel, s.mode);
    switch (s.mode) {
    case LedMode::kSwitch:
        LedChoiceAt(panel, kSwitchState).value(s.state);
        LedChoiceAt(panel, kLedFirstWidget).SelectValue(s.led);
        break;
    case LedMode::kTransition: {
        auto& source = LedChoiceAt(panel, kTransitionSource);
        source.SelectValue(s.source);
        // Refills the target list for the decoded source. Only then can the transition be
        // selected, because its item may be missing from the list of another source.
        source.do_callback();
        LedChoiceAt(panel, kTransitionTarget).SelectValue(s.transition);
        SetCheckedMask(static_cast<Fl_Group&>(*panel.child(kLedFirstWidget)), s.leds);
        break;
    }
    case LedMode::kAllOff: LedChoiceAt(panel, kLedFirstWidget).value(s.allOffItem); break;
    case LedMode::kPanel: LedChoiceAt(panel, kLedFirstWidget).SelectValue(s.panelValue); break;
    case LedMode::kBlinkSource: {
        auto& kinds = LedChoiceAt(panel, kLedFirstWidget);
        kinds.SelectValue(s.kind);
        // Creates or removes the number spinner to fit the kind, so the test below sees the right
        // number of children.
        kinds.do_callback();
        if (panel.children() > kBlinkNumber)
            LedSpinnerAt(panel, kBlinkNumber).value(s.number);
        break;
    }
    case LedMode::kTimed:
        LedChoiceAt(panel, kLedFirstWidget).SelectValue(s.value);
        static_cast<Fl_Check_Button&>(*panel.child(kTimedCheck1)).value(s.check1 ? 1 : 0);
        static_cast<Fl_Check_Button&>(*panel.child(kTimedCheck2)).value(s.check2 ? 1 : 0);
        LedSpinnerAt(panel, kTimedSpinner).value(s.tenths / 10.0);
        // Matches the step to the decoded time: 12 tenths show as 1.2 with steps of a tenth, 30
        // tenths as 3.0 with steps of a half.
        OnLedTimeSpinnerChanged(&LedSpinnerAt(panel, kTimedSpinner), nullptr);
        break;
    default: break;
    }
}

// ---- LED level

Fl_Group* BuildLedLevelPanel()
{
    Fl_Group* panel = BeginCommandPanel(32);
    auto* levels = new KIVIndexChoice(190, 64, 150, 20, 93, 80, LangText(Text::kOutputExtended).c_str());
    // The text counts in tens of percent, step 3 being "30%", while the item carries the level
    // value that LedLevelValue gives for the step.
    for (int step = 0; step < kLedLevelSteps; ++step)
        levels->AddItem(LedLevelValue(step), std::to_string(step * 10) + "%");
    levels->SelectValue(0);
    // The check buttons follow the level choice directly, so flag k is child 1 + k.
    for (int k = 0; k < kLedLevelFlags; ++k)
        (new Fl_Check_Button(90, 96 + 16 * k, 80, 18))->copy_label(LangText(kLevelFlagTexts[k]).c_str());
    panel->end();
    return panel;
}

void EncodeLedLevelPanel(Fl_Group& panel, CommandRecord& record)
{
    LedLevelSettings settings;
    // Turns the item's value back into its step; a negative step is stored as step 0.
    settings.step = std::max(LedLevelStep(LedChoiceAt(panel, 0).GetSelectedValue()), 0);
    // Check button k supplies bit k: the first and third set give 1 | 4 = 5.
    for (int k = 0; k < kLedLevelFlags; ++k)
        settings.flags |= (LedCheckSet(panel, 1 + k) ? 1 : 0) << k;
    record = EncodeLedLevel(settings);
}

void DecodeLedLevelPanel(Fl_Group& panel, const CommandRecord& record)
{
    const LedLevelSettings settings = DecodeLedLevel(record);
    // The choice is searched by level value, so the step is converted in the same way as when the
    // items were added.
    LedChoiceAt(panel, 0).SelectValue(LedLevelValue(settings.step));
    // Sets or clears each flag's button, so nothing remains from a record shown before.
    for (int k = 0; k < kLedLevelFlags; ++k)
        static_cast<Fl_Check_Button&>(*panel.child(1 + k)).value((settings.flags >> k) & 1);
}

}  // namespace

CommandPanelFamily LedCommandPanelFamily()
{
    return {BuildLedCommandPanel, EncodeLedCommandPanel, DecodeLedCommandPanel};
}

CommandPanelFamily LedLevelPanelFamily()
{
    return {BuildLedLevelPanel, EncodeLedLevelPanel, DecodeLedLevelPanel};
}

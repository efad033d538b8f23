// lightscenepanel.cpp — the panel of the light-scene command: a scene applied to chosen outputs or relays of the target, or the scene number alone.
#include <cstdint>
#include <string>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/rampcodes.h"
#include "common/textnumbers.h"
#include "database/codecs/actuatorcodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"

namespace {

namespace Cat = CommandCategory;

constexpr int kSceneNumbers = 10;
constexpr int kSceneTargetTop = 160;
constexpr int kSceneRelaysMode = 3;
constexpr int kSceneNoteX = 90;
constexpr int kSceneNoteY = kSceneTargetTop + 64;

// Child positions in the panel, fixed by the order in which the builders create the widgets;
// encoding and decoding look children up by these numbers. Positions 0 and 1 stay for good, 2
// exists in modes 0 and 1, and 4 and 5 exist while outputs are the target.
enum ScenePanelChild {
    kSceneModeChoice = 0,
    kSceneChoice = 1,
    kSceneTargets = 2,
    kSceneSet = 3,
    kSceneRampInput = 4,
    kSceneRampCheck = 5,
};

// A target that is not a regular module fails the test whatever its firmware date.
bool TargetFrom(std::int32_t firmware)
{
    const ModuleIdentity& target = CommandEditor().targetIdentity;
    return target.IsRegularModule() && target.GetFirmwareDate() >= firmware;
}

// The panel that holds the target radio group of the radio button.
Fl_Group& ScenePanelOf(Fl_Widget& targetRadio)
{
    return *targetRadio.parent()->parent();
}

// Works from the last child down, so the kept positions do not move. Fl_Group::remove merely
// detaches a widget, hence the separate delete; pointers to the dropped widgets are dead
// afterwards.
void RemoveSceneChildrenFrom(Fl_Group& panel, int first)
{
    while (panel.children() > first) {
        Fl_Widget* extra = panel.child(panel.children() - 1);
        panel.remove(extra);
        delete extra;
    }
}

void OnSceneOutputToggled(Fl_Widget* check, void*)
{
    const Fl_Group& outputs = *check->parent();
    for (int i = 0; i < outputs.children(); ++i) {
        if (static_cast<const Fl_Button*>(outputs.child(i))->value() != 0) {
            HideUnavailableNote();
            return;
        }
    }
    ShowUnavailableNote(kSceneNoteX, kSceneNoteY);
}

void OnSceneRampFlagToggled(Fl_Widget* check, void* rampInput)
{
    auto* input = static_cast<Fl_Widget*>(rampInput);
    if (static_cast<Fl_Button*>(check)->value() != 0)
        input->deactivate();
    else
        input->activate();
}

// Must run while the panel is FLTK's current group, since the widgets attach to it on
// construction. The order check group, ramp input, check button puts them on positions 3, 4 and 5.
void AddSceneOutputs(int mode)
{
    auto* outputs = new Fl_Group(90, 160, 180, 64);
    const std::string output = LangText(Text::kOutput);
    for (int i = 0; i < kSceneOutputs; ++i) {
        auto* check = new Fl_Check_Button(90, 160 + 24 * i, 180, 18);
        std::string label = output + " " + std::to_string(i + 1);
        if (i == kSceneOutputs - 1 && TargetFrom(kFirstWithIPort))
            label += "/4";
        check->copy_label(label.c_str());
        check->callback(OnSceneOutputToggled);
        if (i == kSceneOutputs - 1 && !TargetFrom(kFirstWithIPort) && !TargetFrom(kFirstWithThreeSceneOutputs))
            check->deactivate();
        // The group holds one unchecked button at this point, so the callback shows the note at
        // once: a fresh output set has nothing selected.
        if (i == 0)
            check->do_callback();
    }
    outputs->end();
    // Created before the check button although drawn below it (y 264 against 240), because
    // position 4 belongs to the input and the check button's callback needs its pointer.
    auto* ramp = new KIVInput(170, 264, 60, 18, 90, 40, LangText(Text::kRamp_295).c_str());
    ramp->numeric = true;
    ramp->allowDecimals = true;
    ramp->value("0");
    ramp->SetUnit("s", 10);
    ramp->callback(OnRampTimeInput);
    ramp->when(FL_WHEN_ENTER_KEY);
    auto* noRamp = new Fl_Check_Button(90, 240, 180, 18);
    noRamp->copy_label(LangText(mode == 0 ? Text::kRampTime : Text::kRamp_1340).c_str());
    noRamp->callback(OnSceneRampFlagToggled, ramp);
}

void AddSceneRelays()
{
    auto* relays = new Fl_Group(90, 160, 420, 224);
    relays->box(FL_ENGRAVED_FRAME);
    // The relay buttons come first so that child i is relay i + 1 and bit i of the mask; relay 3
    // is child 2, at y 168 + 48 = 216. The toggle button and the label must stay behind them.
    for (int n = 1; n <= kSceneRelays; ++n) {
        auto* check = new Fl_Check_Button(100, 168 + 24 * (n - 1), 40, 16);
        check->copy_label(std::to_string(n).c_str());
    }
    auto* toggle = new Fl_Button(160, 360, 180, 18);
    toggle->copy_label(LangText(Text::kAllOnOff).c_str());
    toggle->callback(ToggleAllCheckButtons);
    auto* label = new KIVLabel(100, 360, 40, 18, nullptr);
    label->copy_label(LangText(Text::kRelay).c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    relays->end();
}

// Rebuilds the part below the radios for either target. The state of the outputs radio alone
// decides which one, so the relay radio can reuse this handler. The mode travels as an integer
// inside the user-data pointer.
void OnSceneTargetChanged(Fl_Widget* outputsRadio, void* mode)
{
    Fl_Group& panel = ScenePanelOf(*outputsRadio);
    PanelY = kSceneTargetTop;
    PanelSectionHeight = 32;
    // The radios sit at position 2 and survive, which matters because one of them may be running
    // this callback.
    RemoveSceneChildrenFrom(panel, kSceneSet);
    const BuildInto building(panel);
    if (static_cast<Fl_Button*>(outputsRadio)->value() != 0) {
        AddSceneOutputs(static_cast<int>(reinterpret_cast<std::intptr_t>(mode)));
        panel.end();
        PlaceCommentLabels(Cat::kLightScene, 0);
        ShowTargetComments(Cat::kLightScene, 0, -1);
    } else {
        HideUnavailableNote();
        AddSceneRelays();
        panel.end();
        PlaceCommentLabels(Cat::kLightScene, kSceneRelaysMode);
        ShowTargetComments(Cat::kLightScene, kSceneRelaysMode, -1);
    }
    panel.redraw();
}

// FLTK has already switched the radios when a click gets here, so the outputs radio reads 0 and
// its handler takes the relay branch. Its own user data is passed along because that holds the
// mode.
void OnSceneRelayRadio(Fl_Widget*, void* outputsRadio)
{
    auto* outputs = static_cast<Fl_Widget*>(outputsRadio);
    outputs->do_callback(outputs, outputs->user_data());
}

void OnSceneChanged(Fl_Widget* sceneChoice, void*)
{
    ShowTargetComments(Cat::kLightScene, -1, static_cast<Fl_Choice*>(sceneChoice)->value());
}

void OnSceneChangedMode2(Fl_Widget* sceneChoice, void*)
{
    ShowTargetComments(Cat::kLightScene, 2, static_cast<Fl_Choice*>(sceneChoice)->value());
}

// Leaves both radios unset; OnSceneModeChanged selects one and runs its callback. Outputs must
// stay child 0 and relays child 1, as encoding and decoding expect.
void AddSceneTargets(int mode)
{
    auto* targets = new Fl_Group(90, 128, 430, 32);
    auto* outputs = new Fl_Radio_Round_Button(90, 128, 80, 18);
    outputs->copy_label(LangText(Text::kOutputs).c_str());
    outputs->callback(OnSceneTargetChanged, reinterpret_cast<void*>(static_cast<std::intptr_t>(mode)));
    auto* relays = new Fl_Radio_Round_Button(180, 128, 80, 18);
    relays->copy_label(LangText(Text::kRelay).c_str());
    relays->callback(OnSceneRelayRadio, outputs);
    targets->end();
}

void OnSceneModeChanged(Fl_Widget* modeChoice, void* sceneChoice)
{
    auto* scenes = static_cast<KIVChoice*>(sceneChoice);
    Fl_Group& panel = *modeChoice->parent();
    scenes->clear();
    // Keeps the two choices, one of which is running this callback, and drops the radios, whose
    // user data still holds the previous mode.
    RemoveSceneChildrenFrom(panel, kSceneTargets);
    const int mode = static_cast<KIVIndexChoice*>(modeChoice)->GetSelectedValue();
    if (mode == 0 || mode == 1) {
        for (int n = 1; n <= kSceneNumbers; ++n)
            scenes->add(FormatLangText(Text::kScene_1337, n).c_str());
        scenes->add(LangText(TargetFrom(kFirstWithNewVariables) ? Text::kStoreScene : Text::kRecallScene).c_str());
        scenes->callback(OnSceneChanged);
        PanelY = 128;
        PanelSectionHeight = 32;
        const BuildInto building(panel);
        AddSceneTargets(mode);
        panel.end();
    } else if (mode == 2) {
        HideUnavailableNote();
        for (int n = 1; n <= kSceneNumbers; ++n)
            scenes->add(FormatLangText(Text::kNumber, n).c_str());
        scenes->callback(OnSceneChangedMode2);
    }
    if (mode >= 0) {
        scenes->value(0);
    }
    if (mode == 0 || mode == 1) {
        auto& targets = static_cast<Fl_Group&>(*panel.child(kSceneTargets));
        auto* outputs = static_cast<Fl_Button*>(targets.child(0));
        if (mode == 0)
            targets.child(1)->activate();
        else
            targets.child(1)->deactivate();
        // setonly switches the radios without running a callback, so do_callback is needed to
        // build positions 3 to 5, which encoding reads.
        outputs->setonly();
        outputs->do_callback();
    }
    PlaceCommentLabels(Cat::kLightScene, mode);
    ShowTargetComments(Cat::kLightScene, mode, 0);
    panel.redraw();
}

Fl_Group* BuildLightScenePanel()
{
    Fl_Group* panel = BeginCommandPanel(32);
    auto* modes = new KIVIndexChoice(90, 64, 150, 20);
    const int modeTexts[kSceneModeCount] = {Text::kSceneMode, Text::kSave, Text::kSceneFunction};
    for (int mode = 0; mode < kSceneModeCount; ++mode)
        modes->AddItem(mode, LangText(modeTexts[mode]));
    modes->SelectValue(0);
    PanelY += 32;
    auto* scenes = new KIVChoice(90, 96, 150, 20);
    modes->callback(OnSceneModeChanged, scenes);
    panel->end();
    // Fills the scene list and builds the default targets, so the panel can be encoded before the
    // user touches it.
    modes->do_callback();
    return panel;
}

bool IsSet(const Fl_Widget* button)
{
    return static_cast<const Fl_Button*>(button)->value() != 0;
}

// Child i supplies bit i: with the first and third checked the result is 1 + 4 = 5. The count
// stops the loop before the toggle button and label of the relay group.
int CheckedBits(const Fl_Group& group, int count)
{
    int bits = 0;
    for (int i = 0; i < count && i < group.children(); ++i)
        if (IsSet(group.child(i)))
            bits |= 1 << i;
    return bits;
}

void EncodeLightScenePanel(Fl_Group& panel, CommandRecord& record)
{
    LightSceneSettings s;
    s.mode = static_cast<const KIVIndexChoice&>(*panel.child(kSceneModeChoice)).GetSelectedValue();
    s.scene = static_cast<const Fl_Choice&>(*panel.child(kSceneChoice)).value();
    // Mode 2 has no target widgets, so positions 2 and up must not be read for it.
    if (s.mode == 0 || s.mode == 1) {
        const auto& targets = static_cast<const Fl_Group&>(*panel.child(kSceneTargets));
        const auto& set = static_cast<const Fl_Group&>(*panel.child(kSceneSet));
        s.relays = !IsSet(targets.child(0));
        if (s.relays) {
            s.relayMask = CheckedBits(set, kSceneRelays);
        } else {
            s.outputs = CheckedBits(set, kSceneOutputs);
            s.noRamp = IsSet(panel.child(kSceneRampCheck));
            std::string text = static_cast<const Fl_Input&>(*panel.child(kSceneRampInput)).value();
            std::uint8_t code = 0;
            s.ramp = ParseRampTimeText(text, code) ? code : 0;
        }
    }
    record = EncodeLightScene(s);
}

void SetSceneItem(Fl_Group& panel, int item)
{
    auto& scenes = static_cast<Fl_Choice&>(*panel.child(kSceneChoice));
    // Fl_Choice::size() counts the terminating entry too: the eleven entries of modes 0 and 1 give
    // 12, so items 0 to 10 pass. A scene outside the list leaves the present selection.
    if (item >= 0 && item < scenes.size() - 1)
        scenes.value(item);
}

void CheckAndRun(Fl_Widget* widget, bool set)
{
    // Setting value() does not run the callback in FLTK, but the note and the ramp field's active
    // state depend on it.
    static_cast<Fl_Button*>(widget)->value(set ? 1 : 0);
    widget->do_callback();
}

void DecodeLightScenePanel(Fl_Group& panel, const CommandRecord& record)
{
    if (panel.children() <= kSceneChoice)
        return;
    const LightSceneSettings s = DecodeLightScene(record);
    auto& modes = static_cast<KIVIndexChoice&>(*panel.child(kSceneModeChoice));
    modes.SelectValue(s.mode);
    // Rebuilds the panel for the decoded mode, so the target widgets must be looked up after this
    // call; earlier pointers to them would dangle. It also resets the scene to entry 0, which is
    // why the scene is set later.
    modes.do_callback();
    if (s.mode == 2) {
        SetSceneItem(panel, s.scene);
        return;
    }
    auto& targets = static_cast<Fl_Group&>(*panel.child(kSceneTargets));
    auto* radio = static_cast<Fl_Button*>(targets.child(s.relays ? 1 : 0));
    radio->setonly();
    radio->do_callback();
    auto& set = static_cast<Fl_Group&>(*panel.child(kSceneSet));
    if (s.relays) {
        for (int i = 0; i < kSceneRelays; ++i)
            static_cast<Fl_Button*>(set.child(i))->value((s.relayMask >> i) & 1);
    } else {
        // Each callback looks at the whole group, so the last one leaves the note right for the
        // complete mask.
        for (int i = kSceneOutputs - 1; i >= 0; --i)
            CheckAndRun(set.child(i), ((s.outputs >> i) & 1) != 0);
    }
    SetSceneItem(panel, s.scene);
    if (s.relays)
        return;
    if (s.noRamp)
        CheckAndRun(panel.child(kSceneRampCheck), true);
    else
        static_cast<Fl_Input&>(*panel.child(kSceneRampInput)).value(FormatRampTime(s.ramp).c_str());
}

// A ramp time the command cannot hold is refused with a word, as in the output commands.
bool LightScenePanelRefusesValues(Fl_Group& panel)
{
    // In mode 2 and with relays there is no ramp input here, so the pointer is null and nothing is
    // refused. A field disabled by the no-ramp check button is skipped as well.
    auto* ramp = panel.children() > kSceneRampInput ? dynamic_cast<Fl_Input*>(panel.child(kSceneRampInput)) : nullptr;
    return ramp != nullptr && ramp->visible_r() && ramp->active() && !HoldsRampTime(*ramp);
}

}  // namespace

CommandPanelFamily LightScenePanelFamily()
{
    return {BuildLightScenePanel, EncodeLightScenePanel, DecodeLightScenePanel, nullptr, LightScenePanelRefusesValues};
}

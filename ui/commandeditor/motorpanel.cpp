// motorpanel.cpp — the panel of the motor and shutter commands: relay pairs, output motors, shutter groups and the extended shutter functions.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>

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

// The sub-mode radio group starts at y 64 and is 104 high, so the rows of the chosen sub-mode
// begin right below it, at 64 + 104 = 168.
constexpr int kMotorRowsTop = 168;
constexpr std::uint8_t kSingleMotorType = 25;
constexpr std::uint8_t kFourthMotorType = 27;
// One place for the note of both sub-modes that can hold OK back. The relay rows stand 24 apart,
// so the fourth starts at 168 + 72 = 240 and ends at 260, just above the note at 264.
constexpr int kMotorNoteX = 90;
constexpr int kMotorNoteY = 264;

// The values equal the positions of the radio buttons, because the result of GetCheckedRadioIndex
// is compared with them directly.
enum MotorSubMode { kMotorRelayPairsMode = 0, kMotorOutputsMode = 1, kMotorShutterGroupMode = 2, kMotorExtendedMode = 3 };
// Positions of the widgets in the panel, fixed by the order in which the Add functions create
// them. Child 0 stays while each sub-mode replaces what follows it, so the same number means
// different widgets in different sub-modes. In the extended sub-mode the four motor check buttons
// take 1 to 4, which is why its function choice is 5.
enum MotorChild {
    kMotorModesChild = 0,
    kMotorActionChild = 1,
    kMotorRunOutputsChild = 2,
    kMotorRunTimeChild = 3,
    kShutterGroupChild = 1,
    kShutterActionChild = 2,
    kShutterValueChild = 3,
    kShutterFunctionChild = 5,
    kShutterFieldAChild = 6,
    kShutterFieldBChild = 7,
    kShutterNumberChild = 8,
};

const ModuleIdentity& MotorTarget()
{
    return CommandEditor().targetIdentity;
}

// Type 25 has a firmware threshold of its own, apart from the listed types. The test reads the raw
// hardware type, whereas DrivesMotorFourOnly goes by the effective one.
bool OffersExtendedMotors()
{
    const ModuleIdentity& target = MotorTarget();
    if (!target.HasExtendedMotorFunctions())
        return false;
    const std::uint8_t type = target.hardwareType;
    const std::int32_t firmware = target.GetFirmwareDate();
    const bool listedType = type == 8 || type == 14 || type == 15 || type == 20 || type == 21 || type == 29 || type == 30;
    return (firmware >= kFirstWithExtendedMotor && listedType) ||
           (firmware >= kFirstWithExtendedMotorType25 && type == kSingleMotorType);
}

// Goes to the encoder of the extended functions, which has to know that such a target has a single
// motor to address.
bool DrivesMotorFourOnly()
{
    const std::uint8_t type = MotorTarget().GetEffectiveHardwareType();
    return type == kSingleMotorType || type == kFourthMotorType;
}

// Removes from the end, so the positions of the children that stay do not shift. Fl_Group::remove
// only detaches a widget, hence the delete. That delete is immediate: a callback may call this
// only when its own widget lies before the first child removed.
void RemoveMotorChildrenFrom(Fl_Group& panel, int first)
{
    while (panel.children() > first) {
        Fl_Widget* extra = panel.child(panel.children() - 1);
        panel.remove(extra);
        delete extra;
    }
}

// Keeps a blank field apart from a typed 0, which the extended functions pass on as two different
// things. Decimals are cut off, so 12.7 gives 12.
std::optional<int> FieldNumber(const Fl_Input& input)
{
    if (input.size() == 0)
        return std::nullopt;
    return static_cast<int>(GetInputDouble(&input, 0));
}

// ---- Sub-mode 1: the run time of one output motor.

int TypedRunTime(const Fl_Input& input)
{
    // A blank run time counts as 0 ms.
    return FieldNumber(input).value_or(0);
}

// The note holds OK while the run time has no ramp code: such a command would run no motor.
void ShowRunTimeState(Fl_Group& panel)
{
    const auto& action = static_cast<const KIVIndexChoice&>(*panel.child(kMotorActionChild));
    const auto& runTime = static_cast<const Fl_Input&>(*panel.child(kMotorRunTimeChild));
    // The run time matters for the run action alone. For the other actions its field is hidden,
    // and the note goes whatever the field still holds.
    if (action.GetSelectedValue() == kMotorRunAction && FindRampCodeForDuration(TypedRunTime(runTime)).code == 0)
        ShowUnavailableNote(kMotorNoteX, kMotorNoteY);
    else
        HideUnavailableNote();
}

// Hides the two widgets instead of removing them, so that their child positions stay valid and
// EncodeMotorPanel can read them under any action. The note is worked out again at the end,
// because leaving the run action must clear it.
void OnMotorOutputActionChanged(Fl_Widget* actionChoice, void* panelGroup)
{
    auto& panel = *static_cast<Fl_Group*>(panelGroup);
    const bool run = static_cast<KIVIndexChoice*>(actionChoice)->GetSelectedValue() == kMotorRunAction;
    for (int child : {kMotorRunOutputsChild, kMotorRunTimeChild}) {
        if (run)
            panel.child(child)->show();
        else
            panel.child(child)->hide();
    }
    ShowRunTimeState(panel);
    panel.redraw();
}

// Runs on each change and on Enter. A change merely updates the note; Enter also replaces the
// typed time by the one its ramp code achieves, since rewriting the text at every key would
// disturb the typing.
void OnMotorRunTimeEntered(Fl_Widget* input, void*)
{
    auto* field = static_cast<Fl_Input*>(input);
    if (Fl::event() == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
        const int realised = FindRampCodeForDuration(TypedRunTime(*field)).achievedMs;
        field->value(realised == 0 ? "" : std::to_string(realised).c_str());
    }
    // The input has to be a direct child of the panel, because its parent is taken for the panel
    // here.
    ShowRunTimeState(*field->parent());
}

// Creates the action choice, the output radio group and the run time in this order, which gives
// them the child positions 1, 2 and 3 of MotorChild.
void AddOutputMotorWidgets(Fl_Group& panel)
{
    auto* action = new KIVIndexChoice(90, 168, 220, 20);
    // The position of a text is the action value handed to the codec, so the order here must
    // follow the codec's numbering.
    const int texts[kMotorOutputActions] = {Text::kOutputUp, Text::kOutputDown, Text::kOutputStop, Text::kMotorToggle, Text::kMotorOutput1};
    for (int value = 0; value < kMotorOutputActions; ++value)
        action->AddItem(value, LangText(texts[value]));
    action->SelectValue(0);
    action->callback(OnMotorOutputActionChanged, &panel);
    // A group of its own makes the two radio buttons exclude each other and lets
    // GetCheckedRadioIndex return 0 or 1 as the run output. It must be ended before the run time
    // is created, or that input would land inside it.
    auto* outputs = new Fl_Group(90, 192, 430, 112);
    auto* first = new Fl_Radio_Round_Button(90, 192, 140, 18);
    first->copy_label(LangText(Text::kOutput2_1367).c_str());
    auto* second = new Fl_Radio_Round_Button(90, 216, 140, 18);
    second->copy_label(LangText(Text::kBothOutputs).c_str());
    first->setonly();
    outputs->end();
    outputs->hide();
    auto* runTime = new KIVInput(210, 240, 70, 20, 100, 100, LangText(Text::kMotorRunTime).c_str());
    runTime->numeric = true;
    runTime->value("1000");
    runTime->SetUnit("ms", 20);
    runTime->callback(OnMotorRunTimeEntered);
    // The added flag reports Enter even when the text has not changed since the last callback;
    // with the change flag alone the rounding to the achieved time would not be triggered.
    runTime->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY_ALWAYS);
    runTime->hide();
}

// ---- Sub-mode 2: shutter groups.

void OnShutterPairChanged(Fl_Widget* groupChoice, void*)
{
    ShowTargetComments(Cat::kMotor, kMotorShutterGroupMode, static_cast<KIVIndexChoice*>(groupChoice)->GetSelectedValue());
}

// Rebuilds what depends on the action: a value field with its note for a position or a slat angle,
// nothing for the rest. The choice whose callback is running is child 2 and removal starts at
// child 3, so it survives.
void OnShutterActionChanged(Fl_Widget* actionChoice, void*)
{
    Fl_Group& panel = *actionChoice->parent();
    RemoveMotorChildrenFrom(panel, kShutterActionChild + 1);
    PanelY = 248;
    PanelSectionHeight = 112;
    const int action = static_cast<KIVIndexChoice*>(actionChoice)->GetSelectedValue();
    if (action == kShutterPositionAction || action == kShutterSlatAction) {
        const bool position = action == kShutterPositionAction;
        const BuildInto building(panel);
        // Created before the note so that it becomes child 3, where the encoder, the decoder and
        // the refusal check look for it.
        auto* value = new KIVInput(170, 248, 70, 18, 93, 70, LangText(Text::kValue_303).c_str());
        value->numeric = true;
        value->minValue = 0;
        value->maxValue = position ? kShutterPositionMax : kShutterSlatMax;
        // The range shown is plain text of its own, so a change of the limits above has to be made
        // here as well.
        value->SetUnit(position ? "[0..220]" : "[0..200]", 60);
        auto* note = new KIVLabel(173, 272, 220, 66, nullptr);
        note->copy_label(LangText(position ? Text::kMotorNeedsReferenceRunFirst : Text::kSlatAngleNeedsReferenceRun).c_str());
        note->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        panel.end();
    }
    panel.redraw();
}

void AddShutterGroupWidgets()
{
    auto* groups = new KIVIndexChoice(170, 168, 160, 20, 93, 120, LangText(Text::kMotorGroup).c_str());
    // The names run parallel to kShutterGroupOrder: entry i of one labels entry i of the other,
    // and the item carries the group value from that table, not its position.
    const std::string relay = LangText(Text::kRelay);
    const std::array<std::string, kShutterGroupCount> names{
        "M1     (" + relay + " 1+2)", "M2     (" + relay + " 3+4)", "M1+2 (" + relay + " 1..4)",
        "M3     (" + relay + " 5+6)", "M4     (" + relay + " 7+8)", "M3+4 (" + relay + " 5..8)",
        "M1..4 (" + relay + " 1..8)"};
    for (std::size_t i = 0; i < kShutterGroupOrder.size(); ++i)
        groups->AddItem(kShutterGroupOrder[i], names[i]);
    // Selects by position in the list, unlike SelectValue, which goes by the value of an item.
    groups->value(0);
    groups->callback(OnShutterPairChanged);
    auto* action = new KIVIndexChoice(170, 216, 220, 20, 93, 70, LangText(Text::kMode_237).c_str());
    // As with the output motors, the position in this table is the action value.
    const int texts[kShutterActions] = {Text::kShutterUp, Text::kShutterDown, Text::kShutterStop, Text::kShutterStep,
                                       Text::kGroup_243, Text::kShutterPosition, Text::kSlatAngle, Text::kReferenceRun};
    for (int value = 0; value < kShutterActions; ++value)
        action->AddItem(value, LangText(texts[value]));
    action->SelectValue(0);
    action->callback(OnShutterActionChanged);
}

// ---- Sub-mode 3: the extended shutter functions.

void OnShutterFunctionChanged(Fl_Widget* functionChoice, void*)
{
    // Hides all three setting widgets first, then shows those the function takes: 1 a position, 2
    // an angle, 3 both, 4 and 5 a number. Any other function shows none of them.
    Fl_Group& panel = *functionChoice->parent();
    for (int child : {kShutterFieldAChild, kShutterFieldBChild, kShutterNumberChild})
        panel.child(child)->hide();
    const int function = static_cast<KIVIndexChoice*>(functionChoice)->GetSelectedValue();
    const auto showField = [&panel](int child, int text) {
        panel.child(child)->copy_label(LangText(text).c_str());
        panel.child(child)->show();
    };
    // Field A serves two purposes, a position for functions 1 and 3 and an angle for function 2,
    // so its label is set anew each time. Field B comes in for function 3, where A is already
    // taken by the position.
    if (function == 1 || function == 3)
        showField(kShutterFieldAChild, Text::kPosition_1384);
    if (function == 2)
        showField(kShutterFieldAChild, Text::kAngle);
    if (function == 3)
        showField(kShutterFieldBChild, Text::kAngle);
    const bool numbered = function == 4 || function == 5;
    if (numbered)
        panel.child(kShutterNumberChild)->show();
    // No radio button stands for sub-mode 4: it selects the comments of the numbered functions,
    // and the number goes in counted from zero.
    if (numbered)
        ShowTargetComments(Cat::kMotor, 4, static_cast<Fl_Choice*>(panel.child(kShutterNumberChild))->value());
    else
        ShowTargetComments(Cat::kMotor, 3, 0);
    panel.redraw();
}

void OnShutterNumberChanged(Fl_Widget* numberChoice, void*)
{
    ShowTargetComments(Cat::kMotor, 4, static_cast<Fl_Choice*>(numberChoice)->value());
}

// Made without a label, because OnShutterFunctionChanged gives the field one when it shows it.
KIVInput* AddPercentField(int y)
{
    auto* field = new KIVInput(190, y, 40, 20, 93, 120, "");
    field->numeric = true;
    field->value("0");
    field->SetUnit("%", 20);
    field->minValue = 0;
    field->maxValue = 100;
    return field;
}

// The order of creation gives the child positions the rest of the sub-mode relies on: motors 1 to
// 4, function 5, the two fields 6 and 7, number 8. Which of the last three are visible is left to
// OnShutterFunctionChanged.
void AddExtendedWidgets()
{
    const std::string motor = LangText(Text::kMotorGroup);
    const bool fourOnly = MotorTarget().GetEffectiveHardwareType() == kSingleMotorType;
    for (int k = 1; k <= kMotorPairs; ++k) {
        auto* check = new Fl_Check_Button(93, kMotorRowsTop + 24 * (k - 1), 70, 20);
        check->copy_label((motor + " " + std::to_string(k)).c_str());
        // Hidden rather than left out, since a missing check button would shift the position of
        // every widget after it.
        if (fourOnly)
            check->hide();
    }
    auto* function = new KIVIndexChoice(190, 264, 180, 20, 93, 120, LangText(Text::kMode_237).c_str());
    // The texts are indexed by function value minus one in the loop below, so a function without a
    // text would read past the table; this stops the build instead.
    static_assert(Text::kShutterFunctions.count == kShutterFunctions);
    for (int value = 1; value <= kShutterFunctions; ++value)
        function->AddItem(value, LangText(Text::kShutterFunctions[value - 1]));
    function->SelectValue(1);
    function->callback(OnShutterFunctionChanged);
    AddPercentField(296);
    AddPercentField(328);
    // Lies in the same place as the first percent field. The two do not collide, as no function
    // shows both.
    auto* number = new KIVChoice(190, 296, 40, 20, 93, 120, LangText(Text::kVariable_2355).c_str());
    for (int n = 1; n <= kShutterNumbers; ++n)
        number->add(std::to_string(n).c_str());
    number->value(0);
    number->callback(OnShutterNumberChanged);
}

// ---- Sub-mode 0: relay pairs.

// With every pair at "---" the command moves no motor, and its bytes are those of a relay command
// that switches nothing, which it would read back as: the note holds OK until a pair is set.
void ShowRelayPairsState(Fl_Group& panel)
{
    // One pair set is enough. Item 0 is "---" and Fl_Choice gives -1 when nothing is selected, so
    // neither of them counts as set.
    for (int k = 0; k < kMotorPairs; ++k)
        if (static_cast<Fl_Choice&>(*panel.child(1 + k)).value() > 0) {
            HideUnavailableNote();
            return;
        }
    ShowUnavailableNote(kMotorNoteX, kMotorNoteY);
}

void OnRelayPairChanged(Fl_Widget* pairChoice, void*)
{
    ShowRelayPairsState(*pairChoice->parent());
}

void AddRelayPairWidgets()
{
    const std::string relay = LangText(Text::kRelay);
    for (int k = 1; k <= kMotorPairs; ++k) {
        // Pair k covers the relays 2k-1 and 2k: the third pair reads "5+6" and stands at 168 + 24
        // * 2 = 216.
        const std::string label = relay + " " + std::to_string(2 * k - 1) + "+" + std::to_string(2 * k);
        auto* pair = new KIVChoice(170, kMotorRowsTop + 24 * (k - 1), 160, 20, 90, 80, label.c_str());
        // A widget keeps just the pointer of the label given to its constructor, and this string
        // ends with the loop pass, so the widget needs its own copy.
        pair->copy_label(label.c_str());
        pair->add("---");
        // The item positions, with "---" as 0, are the numbers that EncodeMotorRelayPairs takes
        // and DecodeMotorRelayPairs returns.
        for (int text : {Text::kOutputUp, Text::kOutputDown, Text::kOutputStop, Text::kGroup_243})
            pair->add(LangText(text).c_str());
        pair->value(0);
        pair->callback(OnRelayPairChanged);
    }
}

// Swaps the whole content below the radio buttons for that of the checked one. The radio group is
// child 0 and is kept, because the callback comes from a button inside it. The note is cleared
// first, as it may belong to the sub-mode being left.
void OnMotorModeChanged(Fl_Widget*, void* radioGroup)
{
    auto& modes = *static_cast<Fl_Group*>(radioGroup);
    Fl_Group& panel = *modes.parent();
    RemoveMotorChildrenFrom(panel, kMotorModesChild + 1);
    HideUnavailableNote();
    const int subMode = GetCheckedRadioIndex(modes);
    // The panel position and section height are shared layout values, set before any widget of the
    // sub-mode is made.
    PanelY = kMotorRowsTop;
    PanelSectionHeight = 112;
    const BuildInto building(panel);
    switch (subMode) {
    case kMotorRelayPairsMode: AddRelayPairWidgets(); break;
    case kMotorOutputsMode: AddOutputMotorWidgets(panel); break;
    case kMotorShutterGroupMode: AddShutterGroupWidgets(); break;
    case kMotorExtendedMode: AddExtendedWidgets(); break;
    default: break;
    }
    panel.end();
    // Every pair starts at "---", so this sub-mode opens with the note on.
    if (subMode == kMotorRelayPairsMode)
        ShowRelayPairsState(panel);
    // All setting widgets were created visible; running the callback by hand hides those that the
    // preselected function does not use.
    if (subMode == kMotorExtendedMode)
        OnShutterFunctionChanged(panel.child(kShutterFunctionChild), nullptr);
    PlaceCommentLabels(Cat::kMotor, subMode);
    ShowTargetComments(Cat::kMotor, subMode, 0);
    panel.redraw();
}

// Builds the four radio buttons, then lets the callback of the first fill in the rest.
Fl_Group* BuildMotorPanel()
{
    Fl_Group* panel = BeginCommandPanel(104);
    auto* modes = new Fl_Group(90, 64, 430, 104);
    for (int n = 0; n < Text::kMotorSubModes.count; ++n) {
        auto* radio = new Fl_Radio_Round_Button(90, 64 + 24 * n, 140, 18);
        radio->copy_label(LangText(Text::kMotorSubModes[n]).c_str());
        radio->callback(OnMotorModeChanged, modes);
    }
    // Hidden but still present, so that a button's position remains its sub-mode and a stored
    // extended command can still check it.
    if (!OffersExtendedMotors())
        modes->child(kMotorExtendedMode)->hide();
    static_cast<Fl_Button*>(modes->child(0))->setonly();
    modes->end();
    panel->end();
    // Must come after both groups are closed, because OnMotorModeChanged opens the panel itself to
    // add the widgets.
    modes->child(0)->do_callback();
    return panel;
}

int SelectedValueOf(Fl_Group& panel, int child)
{
    return static_cast<KIVIndexChoice&>(*panel.child(child)).GetSelectedValue();
}

const Fl_Input& InputChild(Fl_Group& panel, int child)
{
    return static_cast<const Fl_Input&>(*panel.child(child));
}

// Reads the widgets by position for the checked sub-mode. Without a checked radio button, or when
// the output action cannot be encoded, the record keeps what it held.
void EncodeMotorPanel(Fl_Group& panel, CommandRecord& record)
{
    switch (GetCheckedRadioIndex(static_cast<Fl_Group&>(*panel.child(kMotorModesChild)))) {
    case kMotorRelayPairsMode: {
        std::array<int, kMotorPairs> items{};
        // Fl_Choice gives -1 when nothing is selected; it is raised to 0, the item "---".
        for (int k = 0; k < kMotorPairs; ++k)
            items[static_cast<std::size_t>(k)] = std::max(static_cast<Fl_Choice&>(*panel.child(1 + k)).value(), 0);
        record = EncodeMotorRelayPairs(items);
        break;
    }
    case kMotorOutputsMode: {
        const int runOutput = GetCheckedRadioIndex(static_cast<Fl_Group&>(*panel.child(kMotorRunOutputsChild)));
        const int runMs = TypedRunTime(InputChild(panel, kMotorRunTimeChild));
        // A run time without a ramp code shows the note, which keeps OK and the send buttons from here.
        if (const auto encoded = EncodeMotorOutputAction(SelectedValueOf(panel, kMotorActionChild), runOutput, runMs))
            record = *encoded;
        break;
    }
    case kMotorShutterGroupMode: {
        ShutterGroupSettings s;
        s.group = SelectedValueOf(panel, kShutterGroupChild);
        s.action = SelectedValueOf(panel, kShutterActionChild);
        // The value field exists for a position or a slat angle only, so the child count tells
        // whether there is one to read.
        if (panel.children() > kShutterValueChild)
            s.value = FieldNumber(InputChild(panel, kShutterValueChild)).value_or(0);
        record = EncodeShutterGroup(s);
        break;
    }
    case kMotorExtendedMode: {
        ShutterExtendedSettings s;
        // One bit for each motor, starting at bit 0: motors 1 and 3 checked give 1 + 4 = 5.
        for (int k = 0; k < kMotorPairs; ++k)
            s.motors |= static_cast<Fl_Button&>(*panel.child(1 + k)).value() != 0 ? 1 << k : 0;
        s.function = SelectedValueOf(panel, kShutterFunctionChild);
        // Both fields are passed on as optional values, so a blank one is not turned into 0 here.
        s.fieldA = FieldNumber(InputChild(panel, kShutterFieldAChild));
        s.fieldB = FieldNumber(InputChild(panel, kShutterFieldBChild));
        // The list position counts from zero, the number itself from one.
        s.number = static_cast<Fl_Choice&>(*panel.child(kShutterNumberChild)).value() + 1;
        record = EncodeShutterExtended(s, DrivesMotorFourOnly());
        break;
    }
    default: break;
    }
}

// A shutter position is sent halved: an odd one is refused with a word, and the field shows the
// position the command holds.
bool MotorPanelRefusesValues(Fl_Group& panel)
{
    // The other sub-modes and actions are not checked here, and without a value field there is
    // nothing to compare.
    if (GetCheckedRadioIndex(static_cast<Fl_Group&>(*panel.child(kMotorModesChild))) != kMotorShutterGroupMode ||
        SelectedValueOf(panel, kShutterActionChild) != kShutterPositionAction || panel.children() <= kShutterValueChild)
        return false;
    auto& field = static_cast<Fl_Input&>(*panel.child(kShutterValueChild));
    ShutterGroupSettings typed;
    typed.group = SelectedValueOf(panel, kShutterGroupChild);
    typed.action = kShutterPositionAction;
    typed.value = FieldNumber(field).value_or(0);
    // Encodes the typed position, decodes it again and compares the result with the field. A 120
    // comes back as 120, while 121 cannot survive the halving.
    return !HoldsTypedNumber(field, DecodeShutterGroup(EncodeShutterGroup(typed)).value, "%.0f");
}

// Setting a choice from code does not run its callback. Running it here makes the widgets that
// depend on the choice exist or show before the caller fills them.
void SelectAndRun(Fl_Group& panel, int child, int value)
{
    auto& choice = static_cast<KIVIndexChoice&>(*panel.child(child));
    choice.SelectValue(value);
    choice.do_callback();
}

// An absent value leaves the field blank, and so does 0 when zeroEmpty is set. For the shutter
// value this loses nothing, since the encoder reads a blank as 0.
void ShowNumber(Fl_Group& panel, int child, std::optional<int> value, bool zeroEmpty)
{
    const bool empty = !value || (zeroEmpty && *value == 0);
    static_cast<Fl_Input&>(*panel.child(child)).value(empty ? "" : std::to_string(*value).c_str());
}

// In each branch the sub-mode radio is checked first, because the widgets filled afterwards exist
// only once that sub-mode has been built. A command of no known form leaves the panel as it was.
void DecodeMotorPanel(Fl_Group& panel, const CommandRecord& record)
{
    auto& modes = static_cast<Fl_Group&>(*panel.child(kMotorModesChild));
    const MotorForm form = MotorFormOfCommand(record);
    if (form == MotorForm::RelayPairs) {
        CheckRadioButton(modes, kMotorRelayPairsMode);
        const std::array<int, kMotorPairs> items = DecodeMotorRelayPairs(record);
        for (int k = 0; k < kMotorPairs; ++k)
            static_cast<Fl_Choice&>(*panel.child(1 + k)).value(items[static_cast<std::size_t>(k)]);
        // The values were set without callbacks, so the note has to be brought up to date here.
        ShowRelayPairsState(panel);
    } else if (form == MotorForm::Outputs) {
        CheckRadioButton(modes, kMotorOutputsMode);
        SelectAndRun(panel, kMotorActionChild, DecodeMotorOutputAction(record));
    } else if (form == MotorForm::ShutterGroup) {
        CheckRadioButton(modes, kMotorShutterGroupMode);
        const ShutterGroupSettings s = DecodeShutterGroup(record);
        static_cast<KIVIndexChoice&>(*panel.child(kShutterGroupChild)).SelectValue(s.group);
        SelectAndRun(panel, kShutterActionChild, s.action);
        // For these two actions the callback just run has created the value field; for the others
        // child 3 does not exist.
        if (s.action == kShutterPositionAction || s.action == kShutterSlatAction)
            ShowNumber(panel, kShutterValueChild, s.value, true);
    } else if (form == MotorForm::Extended) {
        CheckRadioButton(modes, kMotorExtendedMode);
        const ShutterExtendedSettings s = DecodeShutterExtended(record);
        for (int k = 0; k < kMotorPairs; ++k)
            static_cast<Fl_Button&>(*panel.child(1 + k)).value((s.motors >> k) & 1);
        SelectAndRun(panel, kShutterFunctionChild, s.function);
        // Read back from the choice rather than taken from the record, so the fields follow the
        // function that is actually selected.
        const int function = SelectedValueOf(panel, kShutterFunctionChild);
        if (function >= 1 && function <= 3)
            ShowNumber(panel, kShutterFieldAChild, s.fieldA, false);
        if (function == 3)
            ShowNumber(panel, kShutterFieldBChild, s.fieldB, false);
        // A number outside the list leaves the choice at its present item.
        if (s.number >= 1 && s.number <= kShutterNumbers)
            static_cast<Fl_Choice&>(*panel.child(kShutterNumberChild)).value(s.number - 1);
    }
}

}  // namespace

// The functions keep no pointers between calls and find their widgets by position, so the panel
// handed in is all they work on.
CommandPanelFamily MotorPanelFamily()
{
    return {BuildMotorPanel, EncodeMotorPanel, DecodeMotorPanel, nullptr, MotorPanelRefusesValues};
}

// lockpanels.cpp — the panels that lock the target module: its keys for a time or for good, and lock states or lock times of keys, outputs, relays and thresholds.
#include <algorithm>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Radio_Round_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/keydevicecodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/kit/inputchecks.h"
#include "ui/commandeditor/keypanelparts.h"

namespace {

namespace Cat = CommandCategory;

// Key lock: the mode buttons, then the first mode's time field and its two check buttons.
constexpr int kKeyLockModes = 0;
// Children 1 to 3 exist while the first mode is selected, in the order in which
// OnKeyLockModeChanged creates them.
constexpr int kKeyLockTime = 1;
constexpr int kKeyLockSecondForm = 2;
constexpr int kKeyLockForGood = 3;
constexpr int kKeyLockReleaseButton = 1;

// Lock times: the kind choice, then the kind's widgets.
constexpr int kLockKindChoice = 0;
// What sits here depends on the kind: the table or register choice, the percentage field, a check
// group or the first state row.
constexpr int kLockFirstWidget = 1;
// Indexed by lock kind, so the order must follow the LockKind values.
constexpr int kLockKindTexts[LockKind::kCount] = {Text::kElement, Text::kKeys_1427, Text::kOutputs_1428, Text::kOutputGroups, Text::kRelay, Text::kInputs_1430};
// The texts begin at state 1, because AddStateRows puts "---" in as state 0: the three entries
// here become states 1, 2 and 3.
constexpr int kKeyStateTexts[3] = {Text::kOff_1293, Text::kOn_1437, Text::kToggle_1433};
constexpr int kRelayStateTexts[3] = {Text::kUnlocked_1431, Text::kLocked_1432, Text::kToggle_1433};
constexpr int kThresholdStateTexts[2] = {Text::kInverted, Text::kNormal};
constexpr int kLockRegisters = 4;

const ModuleIdentity& LockTarget()
{
    return CommandEditor().targetIdentity;
}

// ---- Key lock

void OnKeyLockTimeInput(Fl_Widget* field, void*)
{
    auto& input = static_cast<Fl_Input&>(*field);
    input.value(std::to_string(LimitKeyLockSeconds(WholeNumberOf(input))).c_str());
}

// The time stays in the disabled field and is still read on encoding, so EncodeKeyLock receives
// the seconds along with the flag.
void OnKeyLockForGoodChanged(Fl_Widget* check, void* timeField)
{
    auto* field = static_cast<Fl_Widget*>(timeField);
    if (static_cast<Fl_Check_Button*>(check)->value() != 0)
        field->deactivate();
    else
        field->activate();
}

// Serves both mode buttons. The children behind the button group are dropped, and built anew for
// the first mode; the second mode leaves the group alone in the panel. The pressed button lives in
// the kept group, so it is not deleted during its own callback.
void OnKeyLockModeChanged(Fl_Widget* button, void*)
{
    Fl_Group& modes = *button->parent();
    Fl_Group& panel = *modes.parent();
    DeleteChildrenFrom(panel, kKeyLockModes + 1);
    if (GetCheckedRadioIndex(modes) == 0) {
        const BuildInto building(panel);
        auto* time = new KIVInput(170, 96, 60, 18, 93, 70, LangText(Text::kTime_1424).c_str());
        time->numeric = true;
        time->allowDecimals = true;
        time->SetUnit("s", 1);
        time->when(FL_WHEN_ENTER_KEY_ALWAYS);
        time->callback(OnKeyLockTimeInput);
        auto* secondForm = new Fl_Check_Button(90, 120, 130, 32);
        secondForm->copy_label(LangText(Text::kLockAlsoOutputs).c_str());
        auto* forGood = new Fl_Check_Button(90, 144, 130, 32);
        forGood->copy_label(LangText(Text::kLockTime).c_str());
        // The pointer to the time field stays valid because both widgets are deleted together when
        // the mode changes.
        forGood->callback(OnKeyLockForGoodChanged, time);
        panel.end();
    }
    panel.redraw();
}

// The button attaches to the current group, so call this while the mode group is open. The order
// of calls gives the radio index: 0 locks, 1 releases.
Fl_Radio_Round_Button* MakeKeyLockModeButton(int x, int w, int text)
{
    auto* button = new Fl_Radio_Round_Button(x, 64, w, 18);
    button->copy_label(LangText(text).c_str());
    button->callback(OnKeyLockModeChanged);
    return button;
}

Fl_Group* BuildKeyLockPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* modes = new Fl_Group(90, 64, 170, 32);
    Fl_Radio_Round_Button* lock = MakeKeyLockModeButton(90, 80, Text::kLock_1422);
    MakeKeyLockModeButton(170, 60, Text::kSecondMode);
    lock->value(1);
    modes->end();
    panel->end();
    // value(1) runs no callback; without this call the time field and check buttons that encoding
    // reads would not exist.
    lock->do_callback();
    return panel;
}

Fl_Check_Button& PanelCheck(Fl_Group& panel, int child)
{
    return static_cast<Fl_Check_Button&>(*panel.child(child));
}

void EncodeKeyLockPanel(Fl_Group& panel, CommandRecord& record)
{
    KeyLockSettings settings;
    settings.release = GetCheckedRadioIndex(static_cast<Fl_Group&>(*panel.child(kKeyLockModes))) != 0;
    // In the release mode children 1 to 3 do not exist, so the remaining settings keep their
    // defaults.
    if (!settings.release) {
        settings.secondForm = PanelCheck(panel, kKeyLockSecondForm).value() != 0;
        settings.forGood = PanelCheck(panel, kKeyLockForGood).value() != 0;
        settings.seconds = WholeNumberOf(static_cast<Fl_Input&>(*panel.child(kKeyLockTime)));
    }
    record = EncodeKeyLock(settings);
}

void DecodeKeyLockPanel(Fl_Group& panel, const CommandRecord& record)
{
    const KeyLockSettings settings = DecodeKeyLock(record);
    auto& modes = static_cast<Fl_Group&>(*panel.child(kKeyLockModes));
    if (settings.release) {
        CheckRadioButton(modes, kKeyLockReleaseButton);
        return;
    }
    // A record that decodes to the default settings leaves the panel as it stands.
    if (settings == KeyLockSettings{})
        return;
    CheckRadioButton(modes, 0);
    PanelCheck(panel, kKeyLockSecondForm).value(settings.secondForm ? 1 : 0);
    if (settings.forGood) {
        PanelCheck(panel, kKeyLockForGood).value(1);
        // Run by hand because value() does not do it; this is what disables the time field.
        PanelCheck(panel, kKeyLockForGood).do_callback();
    } else {
        static_cast<Fl_Input&>(*panel.child(kKeyLockTime)).value(std::to_string(settings.seconds).c_str());
    }
}

// ---- Lock times

int SelectedLockKind(const Fl_Group& panel)
{
    // Gives the kind itself, not its row: kinds the target does not offer are left out of the
    // list, so row 1 may hold kind 2.
    return static_cast<const KIVIndexChoice&>(*panel.child(kLockKindChoice)).GetSelectedValue();
}

// Adds the rows as direct children of the current group, so row i is found at the first row's
// position plus i. With y = 112 the third row stands at 112 + 48 = 160.
void AddStateRows(int y, int width, int labelText, int rows, std::initializer_list<int> stateTexts, bool numbered)
{
    for (int i = 0; i < rows; ++i) {
        const std::string label = numbered ? FormatLangText(labelText, i + 1) : LangText(labelText) + " " + std::to_string(i + 1);
        auto* row = new KIVIndexChoice(170, y + 24 * i, width, 20, 93, 70, label.c_str());
        row->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        row->AddItem(0, "---");
        int state = 1;
        for (int text : stateTexts)
            row->AddItem(state++, LangText(text));
        row->value(0);
    }
}

void OnLockTableChanged(Fl_Widget* tables, void*)
{
    ShowTargetComments(Cat::kLockTime, 0, static_cast<KIVIndexChoice*>(tables)->GetSelectedValue());
    // value() is -1 when nothing is selected, as with the empty list of a target that has fewer
    // than two tables.
    if (static_cast<Fl_Choice*>(tables)->value() < 0)
        ShowUnavailableNote(200, 88);
    else
        HideUnavailableNote();
}

void OnLockRegisterChanged(Fl_Widget* registers, void*)
{
    ShowTargetComments(Cat::kLockTime, LockKind::kThresholds, static_cast<Fl_Choice*>(registers)->value());
}

void OnLockPercentInput(Fl_Widget* field, void*)
{
    auto& input = static_cast<Fl_Input&>(*field);
    input.value(std::to_string(LimitLockPercent(WholeNumberOf(input))).c_str());
}

// The key tables a lock-state record can name: A from three tables on, B and C from two, D with four.
void AddLockTables(KIVIndexChoice& tables)
{
    // Item values are table numbers, not rows: with two tables the list holds 1 and 2 in rows 0
    // and 1. The choice must therefore be read through GetSelectedValue.
    const int count = LockTarget().GetEditorKeyTableCount();
    if (count >= 3)
        tables.AddItem(0, KeyTableName(0));
    if (count >= 2) {
        tables.AddItem(1, KeyTableName(1));
        tables.AddItem(2, KeyTableName(2));
    }
    if (count >= 4)
        tables.AddItem(3, KeyTableName(3));
    tables.SelectValue(0);
}

// Shared by both output kinds. The check group must directly precede the delay fields, because
// LockDelayFields looks for them at the next two positions.
void AddOutputWidgets()
{
    AddCheckRowGroup({90, 88, 420, 128, 96, std::clamp(LockTarget().GetOutputCount(), 0, kKeyRows), 192, 80, LangText(Text::kOutputs)});
    AddDelayFields(Text::kKeys_1435, 210, 224, 50, 70, 270, 60);
}

// Encoding and decoding index the widgets by the creation order in each case, so adding or moving
// one here means changing them too. The panel must be the current group.
void BuildLockKindWidgets(int kind)
{
    switch (kind) {
    case LockKind::kKeyStates: {
        auto* tables = new KIVIndexChoice(90, 88, 100, 20);
        AddLockTables(*tables);
        tables->callback(OnLockTableChanged);
        AddStateRows(112, 100, Text::kKey_502, kKeyRows, {kKeyStateTexts[0], kKeyStateTexts[1], kKeyStateTexts[2]}, true);
        // The tables were selected without running the handler, so it is called once to set the
        // note and comments for the initial state.
        OnLockTableChanged(tables, nullptr);
        break;
    }
    case LockKind::kKeys:
        AddCheckRowGroup({90, 88, 420, 224, 96, kKeyRows, 288, 180, LangText(Text::kPanelKey)});
        AddDelayFields(Text::kKeys_1435, 170, 320, 50, 70, 230, 60);
        break;
    case LockKind::kOutputsDimmed:
        // The percentage field is created first although it is drawn below the outputs (y 248
        // against 88), which moves the output group from child 1 to child 2. DelayGroupChild
        // repeats this test and must agree with it.
        if (HasLockPercent(LockTarget())) {
            auto* percent = new KIVInput(210, 248, 50, 18, 93, 70, LangText(Text::kKeyGroup).c_str());
            percent->numeric = true;
            percent->allowDecimals = true;
            percent->value("0");
            percent->SetUnit("%", 1);
            percent->maxValue = 100;
            percent->when(FL_WHEN_ENTER_KEY_ALWAYS);
            percent->callback(OnLockPercentInput);
        }
        AddOutputWidgets();
        break;
    case LockKind::kOutputs: AddOutputWidgets(); break;
    case LockKind::kRelayStates:
        AddStateRows(88, 80, Text::kRelay, kKeyRows, {kRelayStateTexts[0], kRelayStateTexts[1], kRelayStateTexts[2]}, false);
        break;
    case LockKind::kThresholds: {
        auto* registers = new KIVIndexChoice(90, 88, 160, 20);
        for (int r = 0; r < kLockRegisters; ++r)
            registers->AddItem(r, FormatLangText(Text::kNumber, r + 1));
        registers->value(0);
        registers->callback(OnLockRegisterChanged);
        AddStateRows(112, 60, Text::kThreshold, kLockThresholdRows, {kThresholdStateTexts[0], kThresholdStateTexts[1]}, true);
        break;
    }
    default: break;
    }
}

void OnLockTimeKindChanged(Fl_Widget* kindChoice, void*)
{
    Fl_Group& panel = *kindChoice->parent();
    DeleteChildrenFrom(panel, kLockFirstWidget);
    // Must come before the build, because the key-state case may show the note again.
    HideUnavailableNote();
    const int kind = SelectedLockKind(panel);
    const BuildInto building(panel);
    BuildLockKindWidgets(kind);
    panel.end();
    PlaceCommentLabels(Cat::kLockTime, kind);
    ShowTargetComments(Cat::kLockTime, kind, 0);
    panel.redraw();
}

Fl_Group* BuildLockTimePanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* kinds = new KIVIndexChoice(90, 64, 190, 20);
    for (int kind = 0; kind < LockKind::kCount; ++kind) {
        if (LockKindOffered(kind, LockTarget()))
            kinds->AddItem(kind, LangText(kLockKindTexts[kind]));
    }
    kinds->SelectValue(LockKind::kKeyStates);
    kinds->callback(OnLockTimeKindChanged);
    panel->end();
    // Builds the widgets of the preselected kind, so encoding finds them even if the user changes
    // nothing.
    kinds->do_callback();
    return panel;
}

// Where the delay widgets of a kind start: after the key or output group (and the percentage field).
int DelayGroupChild(int kind)
{
    // With the percentage field the group is child 2 and the delay fields are 3 and 4; otherwise
    // they are 1, 2 and 3.
    return kind == LockKind::kOutputsDimmed && HasLockPercent(LockTarget()) ? kLockFirstWidget + 1
                                                                               : kLockFirstWidget;
}

// The casts are unchecked, so groupChild must come from DelayGroupChild for the kind that is built
// at the moment.
DelayFields LockDelayFields(Fl_Group& panel, int groupChild)
{
    return {static_cast<Fl_Input*>(panel.child(groupChild + 1)),
            static_cast<KIVIndexChoice*>(panel.child(groupChild + 2))};
}

// A row without a selection reads -1 and is stored as 0, the same as "---".
void ReadStateRows(const Fl_Group& panel, int firstRow, int rows, LockTimeSettings& settings)
{
    for (int i = 0; i < rows; ++i)
        settings.states[static_cast<std::size_t>(i)] =
            std::max(static_cast<const Fl_Choice&>(*panel.child(firstRow + i)).value(), 0);
}

void ShowStateRows(Fl_Group& panel, int firstRow, int rows, const LockTimeSettings& settings)
{
    for (int i = 0; i < rows; ++i)
        static_cast<Fl_Choice&>(*panel.child(firstRow + i)).value(settings.states[static_cast<std::size_t>(i)]);
}

void EncodeLockTimePanel(Fl_Group& panel, CommandRecord& record)
{
    LockTimeSettings settings;
    settings.kind = SelectedLockKind(panel);
    switch (settings.kind) {
    case LockKind::kKeyStates:
        settings.table = static_cast<KIVIndexChoice&>(*panel.child(kLockFirstWidget)).GetSelectedValue();
        ReadStateRows(panel, kLockFirstWidget + 1, kKeyRows, settings);
        break;
    case LockKind::kRelayStates: ReadStateRows(panel, kLockFirstWidget, kKeyRows, settings); break;
    case LockKind::kThresholds:
        // Registers are added as 0 to 3 without gaps, so the row equals the register number; the
        // table list can have gaps and needs GetSelectedValue.
        settings.reg = std::max(static_cast<Fl_Choice&>(*panel.child(kLockFirstWidget)).value(), 0);
        ReadStateRows(panel, kLockFirstWidget + 1, kLockThresholdRows, settings);
        break;
    case LockKind::kKeys:
    case LockKind::kOutputsDimmed:
    case LockKind::kOutputs: {
        const int group = DelayGroupChild(settings.kind);
        settings.mask = KeyMask(static_cast<Fl_Group&>(*panel.child(group)));
        settings.delay = ReadDelayFields(LockDelayFields(panel, group));
        if (group != kLockFirstWidget) {
            auto& percent = static_cast<Fl_Input&>(*panel.child(kLockFirstWidget));
            // Applies the percentage limit to text that was typed without pressing Enter, before
            // the number is read.
            percent.do_callback();
            settings.percent = WholeNumberOf(percent);
        }
        break;
    }
    // An unhandled kind returns before the assignment, so the record keeps its old content.
    default: return;
    }
    record = EncodeLockTime(settings);
}

void DecodeLockTimePanel(Fl_Group& panel, const CommandRecord& record)
{
    const bool percentField = HasLockPercent(LockTarget());
    const LockTimeSettings settings = DecodeLockTime(record, percentField);
    auto& kinds = static_cast<KIVIndexChoice&>(*panel.child(kLockKindChoice));
    // A zero from SelectValue alone does not end the decoding; the selected value must differ as
    // well. A kind missing from the list leaves the panel unchanged.
    if (kinds.SelectValue(settings.kind) == 0 && kinds.GetSelectedValue() != settings.kind)
        return;
    // Until this has run, the positions used below still belong to the widgets of the previous
    // kind.
    kinds.do_callback();
    switch (settings.kind) {
    case LockKind::kKeyStates: {
        auto& tables = static_cast<KIVIndexChoice&>(*panel.child(kLockFirstWidget));
        tables.SelectValue(settings.table);
        tables.do_callback();
        ShowStateRows(panel, kLockFirstWidget + 1, kKeyRows, settings);
        break;
    }
    case LockKind::kRelayStates: ShowStateRows(panel, kLockFirstWidget, kKeyRows, settings); break;
    case LockKind::kThresholds:
        static_cast<Fl_Choice&>(*panel.child(kLockFirstWidget)).value(settings.reg);
        ShowStateRows(panel, kLockFirstWidget + 1, kLockThresholdRows, settings);
        break;
    // Takes the three kinds that consist of a check group with delay fields.
    default: {
        const int group = DelayGroupChild(settings.kind);
        SetCheckedMask(static_cast<Fl_Group&>(*panel.child(group)), settings.mask);
        ShowDelayFields(LockDelayFields(panel, group), settings.delay);
        // A percentage of 0 is shown as an empty field. The temporary string lives until the end
        // of the statement, long enough for value() to copy its text.
        if (group != kLockFirstWidget)
            static_cast<Fl_Input&>(*panel.child(kLockFirstWidget))
                .value(settings.percent > 0 ? std::to_string(settings.percent).c_str() : "");
        break;
    }
    }
}

}  // namespace

// Supplies no check that refuses values, unlike the light-scene panel; the time field's callback
// limits the number instead.
CommandPanelFamily KeyLockPanelFamily()
{
    return {BuildKeyLockPanel, EncodeKeyLockPanel, DecodeKeyLockPanel};
}

CommandPanelFamily LockTimePanelFamily()
{
    return {BuildLockTimePanel, EncodeLockTimePanel, DecodeLockTimePanel};
}

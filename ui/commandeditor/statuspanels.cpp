// statuspanels.cpp — the panels of the beep command, the status commands and the status messages.
#include <algorithm>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/commandcategories.h"
#include "database/codecs/statuscodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/commandeditor/keypanelparts.h"

namespace {

namespace Cat = CommandCategory;

// Supplies the beep, status command and status message panels, which share one scheme. Child 0 is
// a choice of mode or kind, and its callback deletes everything behind it and builds the widgets
// that fit. Encoding reads these widgets by child index; decoding first selects the kind and runs
// the callback, then fills in the new widgets. The target's identity, taken from the shared editor
// state, decides which kinds are offered and how many rows appear, so it has to be set before a
// panel is built.
constexpr int kBeepModeTexts[3] = {Text::kSound, Text::kVolume, Text::kSilence};
// The index is the sound number stored in the settings, so the order is fixed, and BeepSoundCount
// may not exceed these eight entries.
constexpr int kBeepSoundTexts[8] = {Text::kShort_1390, Text::kLong, Text::kDouble, Text::kTriple, Text::kAlarm_1394, Text::kMelody_1395, Text::kError, Text::kPressed};
constexpr int kStatusMessageTexts[StatusMessageKind::kCount] = {Text::kSetFlags, Text::kClearFlags, Text::kToggleFlags};
constexpr int kStatusMessageInputs = 2;
constexpr int kStatusMessageOutputsMax = 4;

// Every panel here: the kind or mode choice first, then that kind's widgets.
constexpr int kStatusKindChoice = 0;
constexpr int kStatusFirstWidget = 1;
// Holds in sound mode only, where the sound choice is child 1. In percent mode the one input is
// child 1 itself.
constexpr int kBeepNumber = 2;

// Looked up again on each call rather than kept, so each step works with the target the editor has
// at that moment.
const ModuleIdentity& StatusTarget()
{
    return CommandEditor().targetIdentity;
}

bool TargetHasNewBeeps()
{
    return HasNewBeeps(StatusTarget());
}

// The cast is unchecked: the caller has to know that this child is an index choice, which for
// child 1 depends on the mode.
KIVIndexChoice& StatusChoiceAt(Fl_Group& panel, int child)
{
    return static_cast<KIVIndexChoice&>(*panel.child(child));
}

Fl_Check_Button* AddStatusCheck(int y, const std::string& label)
{
    auto* check = new Fl_Check_Button(90, y, 120, 18);
    check->copy_label(label.c_str());
    return check;
}

// ---- Beeps

int TypedNumber(const Fl_Input& field, int empty)
{
    // Lets the caller say what an empty field means: -1 for the beep number, 1 for the percentage.
    return field.size() == 0 ? empty : WholeNumberOf(field);
}

// Puts the limited number back into the field. The limit depends on the target, and an empty field
// enters it as -1. Setting the value runs no callback in FLTK, so this does not call itself.
void OnBeepNumberEntered(Fl_Widget* field, void*)
{
    auto& input = static_cast<Fl_Input&>(*field);
    input.value(std::to_string(LimitBeepNumber(TypedNumber(input, -1), TargetHasNewBeeps())).c_str());
}

void OnBeepPercentEntered(Fl_Widget* field, void*)
{
    auto& input = static_cast<Fl_Input&>(*field);
    input.value(std::to_string(LimitBeepPercent(TypedNumber(input, 1))).c_str());
}

KIVInput* AddBeepInput(int y, int labelText, const char* text, Fl_Callback* callback)
{
    auto* input = new KIVInput(170, y, 40, 18, 93, 50, LangText(labelText).c_str());
    input->numeric = true;
    input->value(text);
    // The callback comes with the Enter key, changed or not, and not with each keystroke, so a
    // half-typed number is left alone. EncodeBeepPanel therefore runs the callback itself.
    input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    input->callback(callback);
    return input;
}

// Deletes from child 1 on, which spares the choice whose callback is running. The new widgets
// start with their defaults, so a decoded value has to be written after this call.
void OnBeepModeChanged(Fl_Widget* modeChoice, void*)
{
    Fl_Group& panel = *modeChoice->parent();
    DeleteChildrenFrom(panel, kStatusFirstWidget);
    PanelY = 96;
    PanelSectionHeight = 32;
    const BuildInto building(panel);
    switch (static_cast<KIVIndexChoice*>(modeChoice)->GetSelectedValue()) {
    case BeepMode::kSound: {
        auto* sounds = new KIVIndexChoice(170, 96, 100, 18, 93, 50, LangText(Text::kSound_1389).c_str());
        for (int s = 0; s < BeepSoundCount(TargetHasNewBeeps()); ++s)
            sounds->AddItem(s, LangText(kBeepSoundTexts[s]));
        sounds->value(0);
        AddBeepInput(128, Text::kRepeats_1396, "1", OnBeepNumberEntered);
        break;
    }
    case BeepMode::kPercent: {
        KIVInput* percent = AddBeepInput(96, Text::kVolume, "100", OnBeepPercentEntered);
        percent->SetUnit("%", 1);
        percent->maxValue = 100;
        break;
    }
    // The remaining mode, silence, has no settings, and the panel then holds nothing but the mode
    // choice.
    default: break;
    }
    panel.end();
    panel.redraw();
}

Fl_Group* BuildBeepPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* modes = new KIVIndexChoice(90, 64, 220, 20);
    // A target without the new beeps gets the first mode alone; volume and silence are not
    // offered.
    const int offered = TargetHasNewBeeps() ? 3 : 1;
    for (int mode = 0; mode < offered; ++mode)
        modes->AddItem(mode, LangText(kBeepModeTexts[mode]));
    modes->value(0);
    modes->callback(OnBeepModeChanged);
    panel->end();
    // Setting the choice's value runs no callback, so the widgets of the first mode are built by
    // this call.
    modes->do_callback();
    return panel;
}

void EncodeBeepPanel(Fl_Group& panel, CommandRecord& record)
{
    BeepSettings settings;
    settings.mode = StatusChoiceAt(panel, kStatusKindChoice).GetSelectedValue();
    if (settings.mode == BeepMode::kSound) {
        // A negative selection is taken as sound 0, so that no negative number reaches the codec.
        settings.sound = std::max(StatusChoiceAt(panel, kStatusFirstWidget).GetSelectedValue(), 0);
        // Limits a number that was typed but not confirmed with Enter, before it is read on the
        // next line. The field then shows what is encoded.
        panel.child(kBeepNumber)->do_callback();
        settings.number = WholeNumberOf(static_cast<Fl_Input&>(*panel.child(kBeepNumber)));
    } else if (settings.mode == BeepMode::kPercent) {
        panel.child(kStatusFirstWidget)->do_callback();
        settings.percent = WholeNumberOf(static_cast<Fl_Input&>(*panel.child(kStatusFirstWidget)));
    }
    record = EncodeBeep(settings, TargetHasNewBeeps());
}

void DecodeBeepPanel(Fl_Group& panel, const CommandRecord& record)
{
    const BeepSettings settings = DecodeBeep(record, TargetHasNewBeeps());
    auto& modes = StatusChoiceAt(panel, kStatusKindChoice);
    modes.SelectValue(settings.mode);
    // The widgets of the decoded mode have to exist before they are filled: child 1 may have been
    // an input and is now to be a choice, or the other way round.
    modes.do_callback();
    if (settings.mode == BeepMode::kSound) {
        StatusChoiceAt(panel, kStatusFirstWidget).SelectValue(settings.sound);
        static_cast<Fl_Input&>(*panel.child(kBeepNumber)).value(std::to_string(settings.number).c_str());
    } else if (settings.mode == BeepMode::kPercent) {
        static_cast<Fl_Input&>(*panel.child(kStatusFirstWidget)).value(std::to_string(settings.percent).c_str());
    }
}

// ---- Status commands

bool StatusRegisterTarget()
{
    return HasRegisterLayout(StatusTarget());
}

// Replaces the check rows by as many as the target has elements of this kind, held between 0 and
// 8. The new group becomes child 1, where encoding and decoding expect it, and ticks from the
// previous kind are gone.
void OnStatusCommandKindChanged(Fl_Widget* kindChoice, void*)
{
    Fl_Group& panel = *kindChoice->parent();
    DeleteChildrenFrom(panel, kStatusFirstWidget);
    const int kind = static_cast<KIVIndexChoice*>(kindChoice)->GetSelectedValue();
    const int count = std::clamp(StatusElementCount(kind, StatusTarget()), 0, 8);
    const BuildInto building(panel);
    AddCheckRowGroup({90, 96, 420, 224, 104, count, 296, 180, ""});
    panel.end();
    panel.redraw();
    PlaceCommentLabels(Cat::kStatusCommand, count + 1);
    ShowTargetComments(Cat::kStatusCommand, kind, 0);
}

Fl_Group* BuildStatusCommandPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* kinds = new KIVIndexChoice(90, 64, 200, 20);
    for (int kind = 0; kind < StatusKind::kCount; ++kind) {
        // Kinds can be left out, so an item's position in the list may differ from its kind. That
        // is why the code goes by SelectValue and GetSelectedValue and not by the position.
        if (StatusKindOffered(kind, StatusTarget()))
            kinds->AddItem(kind, LangText(StatusKindText(kind, StatusTarget())));
    }
    kinds->SelectValue(StatusKind::kSensors);
    kinds->callback(OnStatusCommandKindChanged);
    panel->end();
    kinds->do_callback();
    return panel;
}

void EncodeStatusCommandPanel(Fl_Group& panel, CommandRecord& record)
{
    record = EncodeStatusCommand(StatusChoiceAt(panel, kStatusKindChoice).GetSelectedValue(),
                                 KeyMask(static_cast<Fl_Group&>(*panel.child(kStatusFirstWidget))),
                                 StatusRegisterTarget());
}

void DecodeStatusCommandPanel(Fl_Group& panel, const CommandRecord& record)
{
    const StatusCommandSettings settings = DecodeStatusCommand(record, StatusRegisterTarget());
    auto& kinds = StatusChoiceAt(panel, kStatusKindChoice);
    // Rebuilds the rows if SelectValue reports something other than 0 or if the choice stands on
    // this kind already. A negative kind skips the rebuild.
    if (settings.kind >= 0 && kinds.SelectValue(settings.kind) + (kinds.GetSelectedValue() == settings.kind) != 0)
        kinds.do_callback();
    // Comes after the rebuild, which would otherwise wipe the ticks again.
    SetCheckedMask(static_cast<Fl_Group&>(*panel.child(kStatusFirstWidget)), settings.mask);
}

// ---- Status messages

int MessageOutputCount()
{
    // Four is the most that fits: output 4 lies at 96 + 72 = 168, and a fifth would fall on 192,
    // the place of the relay check.
    return std::clamp(StatusTarget().GetOutputCount(), 0, kStatusMessageOutputsMax);
}

int MessageSumCount()
{
    // Eight is the limit because each sum takes one bit of the mask, which is built from 8-bit
    // values.
    return std::clamp(StatusTarget().GetSumCount(), 0, 8);
}

void OnStatusMessageKindChanged(Fl_Widget* kindChoice, void*)
{
    Fl_Group& panel = *kindChoice->parent();
    DeleteChildrenFrom(panel, kStatusFirstWidget);
    const int kind = static_cast<KIVIndexChoice*>(kindChoice)->GetSelectedValue();
    const BuildInto building(panel);
    if (kind == StatusMessageKind::kOutputs) {
        for (int i = 0; i < MessageOutputCount(); ++i)
            AddStatusCheck(96 + 24 * i, FormatLangText(Text::kOutput_931, i + 1));
        // These two keep their heights whatever the number of outputs, but their child index
        // moves: with two outputs they are children 3 and 4, with four outputs 5 and 6.
        AddStatusCheck(192, LangText(Text::kRelay));
        AddStatusCheck(216, LangText(Text::kBinaryInput));
    } else if (kind == StatusMessageKind::kSums) {
        for (int i = 0; i < MessageSumCount(); ++i)
            AddStatusCheck(96 + 24 * i, FormatLangText(Text::kSum, i + 1));
    } else if (kind == StatusMessageKind::kInputs) {
        // The number of inputs is fixed and does not come from the target, unlike outputs and
        // sums.
        for (int i = 0; i < kStatusMessageInputs; ++i)
            AddStatusCheck(96 + 24 * i, FormatLangText(Text::kSumInput, i + 1));
    }
    panel.end();
    PlaceCommentLabels(Cat::kStatusMessage, kind);
    ShowTargetComments(Cat::kStatusMessage, kind, 0);
    panel.redraw();
}

Fl_Group* BuildStatusMessagePanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* kinds = new KIVIndexChoice(90, 64, 260, 20);
    for (int kind = 0; kind < StatusMessageKind::kCount; ++kind) {
        if (StatusMessageKindOffered(kind, StatusTarget()))
            kinds->AddItem(kind, LangText(kStatusMessageTexts[kind]));
    }
    kinds->SelectValue(StatusMessageKind::kOutputs);
    kinds->callback(OnStatusMessageKindChanged);
    panel->end();
    kinds->do_callback();
    return panel;
}

bool MessageCheckSet(Fl_Group& panel, int child)
{
    return static_cast<Fl_Check_Button&>(*panel.child(child)).value() != 0;
}

void SetMessageCheck(Fl_Group& panel, int child, bool set)
{
    static_cast<Fl_Check_Button&>(*panel.child(child)).value(set ? 1 : 0);
}

void EncodeStatusMessagePanel(Fl_Group& panel, CommandRecord& record)
{
    StatusMessageSettings settings;
    settings.kind = StatusChoiceAt(panel, kStatusKindChoice).GetSelectedValue();
    // The rows are counted from the panel itself, so each child after the choice has to be a check
    // button; any other widget would be read as a mask bit.
    const int checks = panel.children() - kStatusFirstWidget;
    // For outputs the last two checks are relay and binary input, which have fields of their own.
    // With four outputs there are 6 checks, of which 4 go into the mask.
    const int maskChecks = settings.kind == StatusMessageKind::kOutputs ? checks - 2 : checks;
    for (int i = 0; i < maskChecks; ++i)
        settings.mask |= static_cast<std::uint8_t>((MessageCheckSet(panel, kStatusFirstWidget + i) ? 1 : 0) << i);
    if (settings.kind == StatusMessageKind::kOutputs) {
        settings.relays = MessageCheckSet(panel, kStatusFirstWidget + maskChecks);
        settings.sensors = MessageCheckSet(panel, kStatusFirstWidget + maskChecks + 1);
    }
    record = EncodeStatusMessage(settings);
}

void DecodeStatusMessagePanel(Fl_Group& panel, const CommandRecord& record)
{
    StatusMessageSettings settings;
    // A record the codec does not accept leaves the panel untouched.
    if (!DecodeStatusMessage(record, settings))
        return;
    auto& kinds = StatusChoiceAt(panel, kStatusKindChoice);
    // If the kind cannot be selected, for instance because this target is not offered it, the
    // panel also stays as it was.
    if (kinds.SelectValue(settings.kind) + (kinds.GetSelectedValue() == settings.kind) == 0)
        return;
    // Has to run before the checks are counted, since the number of rows belongs to the new kind.
    kinds.do_callback();
    const int checks = panel.children() - kStatusFirstWidget;
    const int maskChecks = settings.kind == StatusMessageKind::kOutputs ? checks - 2 : checks;
    for (int i = 0; i < maskChecks; ++i)
        SetMessageCheck(panel, kStatusFirstWidget + i, ((settings.mask >> i) & 1) != 0);
    if (settings.kind == StatusMessageKind::kOutputs) {
        SetMessageCheck(panel, kStatusFirstWidget + maskChecks, settings.relays);
        SetMessageCheck(panel, kStatusFirstWidget + maskChecks + 1, settings.sensors);
    }
}

}  // namespace

CommandPanelFamily BeepPanelFamily()
{
    return {BuildBeepPanel, EncodeBeepPanel, DecodeBeepPanel};
}

CommandPanelFamily StatusCommandPanelFamily()
{
    return {BuildStatusCommandPanel, EncodeStatusCommandPanel, DecodeStatusCommandPanel};
}

// The kinds on offer are settled in the build function alone, so a change of target calls for a
// newly built panel.
CommandPanelFamily StatusMessagePanelFamily()
{
    return {BuildStatusMessagePanel, EncodeStatusMessagePanel, DecodeStatusMessagePanel};
}

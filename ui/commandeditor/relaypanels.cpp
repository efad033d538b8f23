// relaypanels.cpp — the panels of the relay commands: three states per relay or a set switched at once, and a set switched for a time.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/timecodes.h"
#include "database/codecs/actuatorcodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/kit/inputchecks.h"
#include "ui/kit/messageboxes.h"

namespace {

// Supplies build, encode and decode functions for two command panels, handed out as families at
// the end. The relay panel keeps a fixed front part of children, and behind it one row per relay
// that is thrown away and rebuilt on a mode change. Encoding and decoding find the rows by child
// index, so the mode decides what a row may be cast to. The timer panel never changes its
// children. Its time passes as one millisecond total between the three fields and the coded byte
// of the record.
constexpr int kRelayFixedChildren = 1 + kRelayCount;   // the mode radio group and the row labels
constexpr std::int64_t kMsPerMinute = 60000;
constexpr std::int64_t kMsPerSecond = 1000;

// The values are the order in which BuildRelayTimerPanel creates its widgets; index 1 is the time
// label and has no name here. ShowTimerMs counts on from the minutes, so the three fields must
// stay next to each other.
enum RelayTimerChild { kRelayTimerChecksChild = 0, kRelayTimerMinutesChild = 2, kRelayTimerSecondsChild = 3, kRelayTimerMillisChild = 4 };

// Takes rows off the end until the fixed children are left, and does nothing on the first build,
// when there are no rows yet. The mode buttons sit inside child 0, so the button whose callback is
// running is not among the deleted widgets. Deleting a row group also deletes its radio buttons.
void RemoveRelayRows(Fl_Group& panel)
{
    while (panel.children() > kRelayFixedChildren) {
        Fl_Widget* extra = panel.child(panel.children() - 1);
        panel.remove(extra);
        delete extra;
    }
}

// The states of a relay side by side, with the comment labels right of them.
constexpr int kRelayRowWidth = 270;

// Labels and rows both take their height from here, which keeps them in line: relay index 2 lies
// at 112 + 48 = 160.
int RelayRowY(int relay)
{
    return 112 + 24 * relay;
}

// The label is copied because FLTK's plain label() keeps only the pointer, and the text passed in
// is often a temporary string.
Fl_Radio_Round_Button* AddStateButton(int x, int y, int w, const std::string& text)
{
    auto* button = new Fl_Radio_Round_Button(x, y, w, 18);
    button->copy_label(text.c_str());
    return button;
}

// Must be given the first mode button: its value tells the mode, and the panel is found two
// parents up, past the radio group. All rows are made anew, so what was chosen in them is lost.
void OnRelayModeChanged(Fl_Widget* firstModeButton, void*)
{
    Fl_Group& panel = *firstModeButton->parent()->parent();
    RemoveRelayRows(panel);
    const bool perRelay = static_cast<Fl_Button*>(firstModeButton)->value() != 0;
    const BuildInto building(panel);
    for (int i = 0; i < kRelayCount; ++i) {
        const int y = RelayRowY(i);
        if (perRelay) {
            // Each relay needs a group of its own, since FLTK radio buttons exclude one another
            // within their parent. In one common group only a single state could be chosen for all
            // relays together.
            auto* row = new Fl_Group(170, y, kRelayRowWidth, 18);
            int x = 170;
            // The position of a button in its row is the state number that is encoded: 0 for
            // "---", 1 unchanged, 2 on, 3 off. Reordering the texts would change the commands.
            // Each button starts 4 pixels after the fitted width of the one before.
            for (const std::string& text : {std::string("---"), LangText(Text::kUnchanged_1399), LangText(Text::kOn_1400),
                                            LangText(Text::kOff_1401)}) {
                Fl_Radio_Round_Button* button = AddStateButton(x, y, 40, text);
                FitButtonToLabel(*button);
                x = button->x() + button->w() + 4;
            }
            static_cast<Fl_Button*>(row->child(0))->setonly();
            // Ending the row makes the panel FLTK's current group again; otherwise the next row
            // would be created inside this one.
            row->end();
        } else {
            new Fl_Check_Button(170, y, 80, 18);
        }
    }
    panel.end();
    panel.redraw();
}

// The second mode button passes the first one on through its user data. FLTK has already moved the
// radio choice when the callback runs, so the first button reads as off and check buttons are
// built.
void OnRelayMaskModeChosen(Fl_Widget*, void* firstModeButton)
{
    auto* first = static_cast<Fl_Widget*>(firstModeButton);
    OnRelayModeChanged(first, nullptr);
}

Fl_Group* BuildRelayPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    // Created first so that it is child 0, where PerRelayMode and DecodeRelayPanel look for it.
    auto* modes = new Fl_Group(90, 64, 430, 64);
    Fl_Radio_Round_Button* perRelay = AddStateButton(90, 64, 140, LangText(Text::kRelayMode));
    perRelay->callback(OnRelayModeChanged);
    Fl_Radio_Round_Button* mask = AddStateButton(90, 88, 140, LangText(Text::kPulseMode));
    mask->callback(OnRelayMaskModeChosen, perRelay);
    perRelay->setonly();
    modes->end();
    const std::string relay = LangText(Text::kRelay);
    for (int i = 0; i < kRelayCount; ++i) {
        auto* label = new KIVLabel(90, RelayRowY(i), 80, 18, nullptr);
        label->copy_label((relay + " " + std::to_string(i + 1)).c_str());
        label->box(FL_NO_BOX);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
    panel->end();
    // setonly() runs no callback, so the first set of rows is built by this call, after the labels
    // have taken their places among the fixed children.
    perRelay->do_callback();
    return panel;
}

bool PerRelayMode(Fl_Group& panel)
{
    return GetCheckedRadioIndex(static_cast<Fl_Group&>(*panel.child(0))) == 0;
}

// Returns a group of four radio buttons or a single check button, depending on the mode, so
// callers settle the mode before they cast.
Fl_Widget& RelayRow(Fl_Group& panel, int relay)
{
    return *panel.child(kRelayFixedChildren + relay);
}

void EncodeRelayPanel(Fl_Group& panel, CommandRecord& record)
{
    if (PerRelayMode(panel)) {
        std::array<int, kRelayCount> states{};
        for (int i = 0; i < kRelayCount; ++i)
            states[static_cast<std::size_t>(i)] = GetCheckedRadioIndex(static_cast<Fl_Group&>(RelayRow(panel, i)));
        record = EncodeRelayStates(states);
        return;
    }
    int mask = 0;
    // Relay 1 is bit 0: with relays 1 and 3 ticked the mask is 1 + 4 = 5.
    for (int i = 0; i < kRelayCount; ++i)
        mask |= static_cast<Fl_Button&>(RelayRow(panel, i)).value() != 0 ? 1 << i : 0;
    record = EncodeRelayMask(mask);
}

// The mode is set before the rows are touched, because the casts below hold only for rows of that
// mode. A record that is neither a mask nor a states command leaves the panel as it was.
void DecodeRelayPanel(Fl_Group& panel, const CommandRecord& record)
{
    auto& modes = static_cast<Fl_Group&>(*panel.child(0));
    if (IsRelayMaskCommand(record)) {
        CheckRadioButton(modes, 1);
        for (int i = 0; i < kRelayCount; ++i)
            static_cast<Fl_Button&>(RelayRow(panel, i)).value((record[2] >> i) & 1);
        return;
    }
    if (!IsRelayStatesCommand(record))
        return;
    CheckRadioButton(modes, 0);
    const std::array<int, kRelayCount> states = DecodeRelayStates(record);
    for (int i = 0; i < kRelayCount; ++i)
        CheckRadioButton(static_cast<Fl_Group&>(RelayRow(panel, i)), states[static_cast<std::size_t>(i)]);
}

// ---- Relay timer.

KIVInput* AddTimePart(int x, int labelX, const char* unit, int maxValue)
{
    auto* input = new KIVInput(x, 344, 40, 18, labelX, 10, unit);
    input->numeric = true;
    input->allowDecimals = true;
    input->minValue = 0;
    input->maxValue = maxValue;
    return input;
}

// The fields take decimals, so 1.5 s is the 1500 ms it says rather than its whole second.
std::int64_t TypedTimerMs(Fl_Group& panel)
{
    // The parts are summed as doubles and rounded once at the end: 1 min, 2.5 s and 20 ms give (60
    // + 2.5) * 1000 + 20 = 62520.
    const auto part = [&panel](int child) { return GetInputDouble(static_cast<Fl_Input*>(panel.child(child)), 0); };
    return std::llround((part(kRelayTimerMinutesChild) * 60 + part(kRelayTimerSecondsChild)) * kMsPerSecond +
                        part(kRelayTimerMillisChild));
}

// Writes the time into the three fields; a zero part is empty, or "0" with zeroShown.
void ShowTimerMs(Fl_Group& panel, std::int64_t ms, bool zeroShown)
{
    // Splits the total anew, so the fields may differ from what was typed: 62520 ms becomes 1, 2
    // and 520.
    const std::array<std::int64_t, 3> parts{ms / kMsPerMinute, ms % kMsPerMinute / kMsPerSecond, ms % kMsPerSecond};
    for (int i = 0; i < 3; ++i) {
        const std::int64_t part = parts[static_cast<std::size_t>(i)];
        const std::string text = part == 0 && !zeroShown ? "" : std::to_string(part);
        static_cast<Fl_Input*>(panel.child(kRelayTimerMinutesChild + i))->value(text.c_str());
    }
}

// Steps from whatever time the fields hold now. The panel is the direct parent, so the step
// buttons must not be put into a subgroup.
void OnRelayTimerStep(Fl_Widget* button, void* step)
{
    Fl_Group& panel = *button->parent();
    const int s = static_cast<int>(reinterpret_cast<std::intptr_t>(step));
    ShowTimerMs(panel, StepRelayTimer(TypedTimerMs(panel), s), false);
}

void AddStepButton(int x, const char* label, int tooltip, int step)
{
    auto* button = new Fl_Button(x, 392, 40, 18, label);
    button->copy_tooltip(LangText(tooltip).c_str());
    button->callback(OnRelayTimerStep, reinterpret_cast<void*>(static_cast<std::intptr_t>(step)));
}

Fl_Group* BuildRelayTimerPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* relays = new Fl_Group(90, 64, 420, 240);
    relays->box(FL_ENGRAVED_FRAME);
    // The check buttons go into the group before the toggle button and the label, so that child i
    // is relay i for encoding and decoding.
    for (int i = 0; i < kRelayCount; ++i) {
        auto* check = new Fl_Check_Button(100, 72 + 24 * i, 40, 16);
        check->copy_label(std::to_string(i + 1).c_str());
    }
    auto* toggle = new Fl_Button(160, 272, 180, 18);
    toggle->copy_label(LangText(Text::kAllOnOff).c_str());
    toggle->callback(ToggleAllCheckButtons);
    auto* relayLabel = new KIVLabel(97, 272, 40, 18, nullptr);
    relayLabel->copy_label(LangText(Text::kRelay).c_str());
    relays->end();
    auto* timeLabel = new KIVLabel(90, 320, 30, 18, nullptr);
    timeLabel->copy_label(LangText(Text::kTime_1402).c_str());
    timeLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    AddTimePart(140, 130, "m", 3);
    AddTimePart(200, 195, "s", 60);
    AddTimePart(270, 255, "ms", 1000);
    auto* stepLabel = new KIVLabel(90, 368, 400, 18, nullptr);
    stepLabel->copy_label(LangText(Text::kArrowsStepThroughTheTimes).c_str());
    // The step numbers do not follow the screen order: left is 1, centre 3 and right 2.
    AddStepButton(140, "<", Text::kShiftLeft, 1);
    AddStepButton(190, "><", Text::kCentre, 3);
    AddStepButton(240, ">", Text::kShiftRight, 2);
    panel->end();
    return panel;
}

// The command holds one of its coded times only: any other typed time is refused with a word,
// and the fields show the nearest time it holds, which the next OK takes.
bool RelayTimerRefusesValues(Fl_Group& panel)
{
    const std::int64_t typed = TypedTimerMs(panel);
    // SnapToTimeCode changes this copy in place, and a difference from the typed time means
    // refusal. Range and steps are only there for the call. Totals are compared, so 60 s and 1 min
    // count as the same time.
    std::int64_t held = typed;
    int range = 0;
    int steps = 0;
    SnapToTimeCode(held, range, steps);
    if (held == typed)
        return false;
    ShowTimerMs(panel, held, true);
    ShowMessageBox(kWarningBox, LangText(Text::kTimeCannotBeHeld));
    return true;
}

void EncodeRelayTimerPanel(Fl_Group& panel, CommandRecord& record)
{
    const auto& relays = static_cast<const Fl_Group&>(*panel.child(kRelayTimerChecksChild));
    int mask = 0;
    for (int i = 0; i < kRelayCount; ++i)
        mask |= static_cast<const Fl_Button*>(relays.child(i))->value() != 0 ? 1 << i : 0;
    record = EncodeRelayTimer(TypedTimerMs(panel), mask);
    // Reads the time back from the record just made, so the fields show what the command really
    // holds.
    ShowTimerMs(panel, GetTimeCodeValue(record[1]), true);
}

// Expects a relay timer record, with the time code in byte 1 and the relay mask in byte 2, bit 0
// being relay 1.
void DecodeRelayTimerPanel(Fl_Group& panel, const CommandRecord& record)
{
    auto& relays = static_cast<Fl_Group&>(*panel.child(kRelayTimerChecksChild));
    for (int i = 0; i < kRelayCount; ++i)
        static_cast<Fl_Button*>(relays.child(i))->value((record[2] >> i) & 1);
    ShowTimerMs(panel, GetTimeCodeValue(record[1]), true);
}

}  // namespace

CommandPanelFamily RelayPanelFamily()
{
    return {BuildRelayPanel, EncodeRelayPanel, DecodeRelayPanel};
}

CommandPanelFamily RelayTimerPanelFamily()
{
    // The refusal check goes in the fifth place, so the fourth has to be filled with nullptr.
    return {BuildRelayTimerPanel, EncodeRelayTimerPanel, DecodeRelayTimerPanel, nullptr, RelayTimerRefusesValues};
}

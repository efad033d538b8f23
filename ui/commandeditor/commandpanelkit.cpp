// commandpanelkit.cpp — the layout cursor, the note, the shared input values and the helper callbacks of the command panels.
#include "ui/commandeditor/commandpanelkit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

#include "buscommunication/commandgenerator.h"
#include "common/languagetext.h"
#include "common/rampcodes.h"
#include "common/timecodes.h"
#include "database/codecs/commandcodec.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/kit/messageboxes.h"

// Supplies what the panels share: a cursor for laying out widgets, the note that blocks OK, the
// remembered input values and the checks of typed numbers. BeginCommandPanel has to come first in
// a build, since the cursor is global and still stands where the last panel left it. The note and
// the dimming steps are read from the one editor state. The two Holds functions correct the field
// and tell the user when a typed number cannot be kept.
int PanelX = 90;
int PanelY = 64;
int PanelSectionHeight = 0;

namespace {

constexpr int kPanelAreaX = 85;
constexpr int kPanelAreaY = 56;
constexpr int kPanelAreaW = 430;
constexpr int kPanelAreaH = 416;
constexpr int kCommandPanelLeft = 90;
constexpr int kCommandPanelTop = 64;
constexpr int kTimeCodesPerRange = 32;
// Half the last decimal the panels show a remembered ramp time with (0.66 s as 0.7).
constexpr double kRampTimeTolerance = 0.05 + 1e-9;

}  // namespace

Fl_Group* BeginCommandPanel(int sectionHeight)
{
    // An Fl_Group becomes FLTK's current group when constructed, so widgets created next land in
    // it until its end() is called.
    auto* panel = new Fl_Group(kPanelAreaX, kPanelAreaY, kPanelAreaW, kPanelAreaH);
    panel->box(FL_ENGRAVED_FRAME);
    PanelX = kCommandPanelLeft;
    PanelY = kCommandPanelTop;
    PanelSectionHeight = sectionHeight;
    return panel;
}

void HideUnavailableNote()
{
    if (KIVLabel* note = CommandEditor().ui.unavailableNote; note && note->visible())
        note->hide();
}

void ShowUnavailableNote(int x, int y)
{
    KIVLabel* note = CommandEditor().ui.unavailableNote;
    // A note already shown is not moved, so the position of the first caller holds until the note
    // is hidden.
    if (!note || note->visible())
        return;
    note->position(x, y);
    note->show();
}

bool UnavailableNoteShown()
{
    const KIVLabel* note = CommandEditor().ui.unavailableNote;
    return note && note->visible();
}

EditorInputValues& EditorInputs()
{
    static EditorInputValues values;
    return values;
}

void StoreEditorInputValue(const Fl_Input& input, int kind)
{
    EditorInputValues& values = EditorInputs();
    if (kind == kRampTimeInput) {
        std::string text = input.value();
        std::uint8_t code = kNoRampTime;
        const float seconds = ParseRampTimeText(text, code) ? GetRampTimeSeconds(code) : -1.0f;
        // Text that reads as no ramp time gives -1 above and is remembered as 0.
        values.rampSeconds = std::max(seconds, 0.0f);
    } else if (kind == kPercentInput) {
        const double typed = GetInputDouble(&input, 0);
        values.percentage = static_cast<float>(SnapPercentToSteps(typed, CommandEditor().fiftySteps));
    } else if (kind == kPlainValueInput) {
        values.plainValue = static_cast<float>(GetInputDouble(&input, 0));
    }
}

void OnRampTimeInput(Fl_Widget* input, void*)
{
    StoreEditorInputValue(*static_cast<Fl_Input*>(input), kRampTimeInput);
}

void OnPercentInput(Fl_Widget* input, void*)
{
    StoreEditorInputValue(*static_cast<Fl_Input*>(input), kPercentInput);
}

bool HoldsRampTime(Fl_Input& field)
{
    std::string text = field.value();
    std::uint8_t code = kNoRampTime;
    if (!ParseRampTimeText(text, code))
        return true;
    // A typed 0.7 against a code of 0.66 s differs by 0.04, which is within the tolerance of 0.05,
    // and is accepted.
    const double typed = std::strtod(text.c_str(), nullptr);
    if (std::abs(typed - GetRampTimeSeconds(code)) < kRampTimeTolerance)
        return true;
    field.value(FormatRampTime(code).c_str());
    // Setting an FLTK input's value runs no callback, so the corrected time has to be stored here.
    StoreEditorInputValue(field, kRampTimeInput);
    ShowMessageBox(kWarningBox, LangText(Text::kRampTimeCannotBeHeld));
    return false;
}

bool HoldsTypedNumber(Fl_Input& field, double held, const char* format, double tolerance)
{
    if (std::abs(GetInputDouble(&field, 0) - held) < tolerance)
        return true;
    SetInputDouble(&field, held, std::numeric_limits<double>::lowest(), format);
    ShowMessageBox(kWarningBox, LangText(Text::kValueCannotBeHeld));
    return false;
}

bool SnapToTimeCode(std::int64_t& value, int& range, int& steps)
{
    const std::uint8_t code = FindNearestTimeCode(value);
    value = GetTimeCodeValue(code);
    // A code of 70 gives range 2 and steps 6, since 70 = 2 * 32 + 6.
    range = code / kTimeCodesPerRange;
    steps = code % kTimeCodesPerRange;
    return true;
}

void ToggleAllCheckButtons(Fl_Widget* button, void*)
{
    Fl_Group* group = button->parent();
    if (!group || group->children() == 0)
        return;
    // The first child decides for the whole group; if it is no check button it counts as clear,
    // and all are set. The cast in the loop passes over other children, such as the pressed button
    // itself.
    const auto* first = dynamic_cast<const Fl_Check_Button*>(group->child(0));
    const int state = first && first->value() != 0 ? 0 : 1;
    for (int i = 0; i < group->children(); ++i)
        if (auto* check = dynamic_cast<Fl_Check_Button*>(group->child(i)))
            check->value(state);
}

void EnterProgModeOfSource(Fl_Widget*, void*)
{
    const CommandEditorState& editor = CommandEditor();
    // A group is no single module that could be asked, so nothing is sent.
    if (editor.group)
        return;
    SendEnterProgMode(editor.sourceSegment, editor.sourceModule, 0, false);
}

void FitButtonToLabel(Fl_Widget& button)
{
    // fl_width measures in the current font, so the button's own font has to be selected first.
    fl_font(button.labelfont(), button.labelsize());
    // The mark takes one label size and four pixels either side before the words.
    const int needed = button.labelsize() + 8 + static_cast<int>(fl_width(button.label()));
    // With a label size of 14 and words 100 pixels wide, 122 are needed: a button of 90 grows to
    // 122, one of 150 stays.
    button.size(std::max(button.w(), needed), button.h());
}

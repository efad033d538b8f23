// wkxbeditorpanels.cpp — the display's general settings below the property area and the panel of
// the display's own command, with their handlers and their bytes in the extended settings.
#include "ui/displayeditor/wkxbeditor.h"

#include <fmt/format.h>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/displayeditor/displayeditortexts.h"
#include "ui/viewframe/poolgroup.h"
#include "telegramtexts/addresstext.h"
#include "ui/displayeditor/displaydeviceview.h"
#include "ui/displayeditor/wkxbeditorobj.h"
#include "ui/viewframe/viewdialogscope.h"

namespace {

// A type is an index from 0 to 3 into the three tables sized by this constant and a case in
// AddCommandActions, so a new type needs an entry in each of them.
constexpr int kDisplayCommandTypes = 4;
// Type codes of the first type, by parameter; the other types have one code each.
constexpr std::uint8_t kOutputTypeCodes[] = {1, 2, 3, 25};
// Entry 0 is a filler: CommandTypeOfCode starts its search at 1, and StoreCommand takes the code
// of type 0 from kOutputTypeCodes.
constexpr std::uint8_t kOtherTypeCodes[kDisplayCommandTypes] = {0, 14, 15, 16};
constexpr int kCommandTypeTexts[kDisplayCommandTypes] = {Text::kOutput, Text::kRelay, Text::kBinaryInput, Text::kLogicSum};
// How many parameters each type offers. The 4 of type 0 must match the length of kOutputTypeCodes,
// because the chosen parameter's index picks the code there.
constexpr int kCommandParameters[kDisplayCommandTypes] = {4, 8, 8, 6};
struct CommandAction {
    int value;
    int text;
};
// The first number is what goes into the record's action byte, while the order here is the order
// in the menu. The two differ (0, 1, 2 against 0, 2, 1 in other lists), so an action is loaded and
// stored by value and not by menu index.
constexpr CommandAction kOutputActions[] = {{0, Text::kRow1}, {1, Text::kRow3}, {2, Text::kRow2}};
constexpr CommandAction kKeyActions[] = {{0, Text::kLeft}, {2, Text::kRight}};
constexpr CommandAction kInputActions[] = {{0, Text::kTop}, {2, Text::kBottom}};
constexpr CommandAction kSumActions[] = {{0, Text::kSmall}, {1, Text::kLarge}, {2, Text::kMedium}};
constexpr int kSwitchOffDelays[] = {0, 10, 30, 60, 120, 300, 600};
constexpr std::uint8_t kNoCommandCode = 0xFF;
// Offsets into the extended settings record. The target fills the bytes from 5 up to the code at
// 8, and the delay is a 32-bit number in bytes 11 to 14, which is why the next field starts at 15.
constexpr std::size_t kCommandTargetByte = 5;
constexpr std::size_t kCommandCodeByte = 8;
constexpr std::size_t kCommandParameterByte = 9;
constexpr std::size_t kCommandActionByte = 10;
constexpr std::size_t kCommandTimeByte = 11;
constexpr std::size_t kCommandDimByte = 15;

// Maps a stored code to its type: 15 gives 2. The codes of the first type (1, 2, 3, 25) match no
// entry and give 0, and so does anything unknown, including the 0xFF of an inactive command.
int CommandTypeOfCode(std::uint8_t code)
{
    for (int t = 1; t < kDisplayCommandTypes; ++t) {
        if (kOtherTypeCodes[t] == code)
            return t;
    }
    return 0;
}

// Only appends, so the caller has to empty the choice first. The default branch also takes types
// out of range; ApplyCommandTypeRule returns before calling for those.
void AddCommandActions(KIVIndexChoice& choice, int type)
{
    auto add = [&choice](const auto& actions) {
        for (const CommandAction& action : actions)
            choice.AddItem(action.value, LangText(action.text));
    };
    switch (type) {
    case 0: add(kOutputActions); break;
    case 1: add(kKeyActions); break;
    case 2: add(kInputActions); break;
    default: add(kSumActions); break;
    }
}

// The new check joins whichever FLTK group is currently open, so this must run between the
// creation of a group and its end(). The label is copied because label() would keep just the
// pointer to the text.
Fl_Check_Button* DisplayEditorCheck(int x, int y, int w, int text, Fl_Callback* callback)
{
    auto* check = new Fl_Check_Button(x, y, w, 18);
    check->copy_label(LangText(text).c_str());
    check->callback(callback);
    return check;
}

}  // namespace

// The new Fl_Group becomes the current group, so the widgets created up to end() become its
// children. The separator choice gets no items here, and LoadSettings works with however many it
// finds.
void WKxBEditor::BuildSettingsArea()
{
    settingsArea = new Fl_Group(x() + 180, y() + 280, 580, kHeight - 240);
    settingsArea->box(FL_FLAT_BOX);
    // FLTK places children in window coordinates, not relative to their group, hence the group's
    // own position in each widget below.
    const int sx = settingsArea->x();
    const int sy = settingsArea->y();
    // The first switch is the panel's key switch, the one a key panel's General page shows beside its
    // key mode; the second is the first of the display's own settings.
    settings.enabled = DisplayEditorCheck(sx, sy, 250, Text::kKeysEnabled, SettingEdited);
    settings.extEnabled = DisplayEditorCheck(sx, sy + 20, 250, Text::kDisplayEnabled, SettingEdited);
    settings.option = new KIVIndexChoice(sx + 280, sy + 40, 95, 20, sx + 170, 105, LangText(Text::kOption).c_str());
    for (int n = 0; n < Text::kDisplayOptions.count; ++n)
        settings.option->AddItem(n, LangText(Text::kDisplayOptions[n]));
    // Setting a value from code runs no callback, so this preselection does not mark the view as
    // changed. It also remains when LoadSettings meets a mode outside the list.
    settings.option->value(2);
    settings.option->callback(SettingEdited);
    settings.symbolSet = new KIVIndexChoice(sx + 280, sy + 72, 100, 20, sx + 170, 105, LangText(Text::kDisplayLanguage).c_str());
    for (int n = 0; n < Text::kDisplayLanguageNames.count; ++n)
        settings.symbolSet->AddItem(n, LangText(Text::kDisplayLanguageNames[n]));
    settings.symbolSet->value(0);
    settings.symbolSet->callback(SettingEdited);
    settings.separators = new KIVIndexChoice(sx + 280, sy, 150, 20);
    settings.separators->callback(SettingEdited);
    settings.commandButton = new Fl_Button(sx + 280, sy + 20, 120, 18);
    settings.commandButton->copy_label(LangText(Text::kCommand_1893).c_str());
    settings.commandButton->callback(ShowCommandPanel);
    // This check has its own handler because the editor keeps the state in its lightBackground
    // field too, and StoreSettings writes that field rather than the check.
    settings.lightBackground = DisplayEditorCheck(sx + 440, sy, 140, Text::kLightBackground, LightBackgroundRule);
    settingsArea->end();
}

// Builds the panel hidden; ShowCommandPanel brings it up. The two rules at the end bring the lists
// and the enabled state in line with the initial values, as setting those values runs no handler.
void WKxBEditor::BuildCommandPanel()
{
    commandPanel = new Fl_Group(x() + 180, y() + 32, 580, 240);
    commandPanel->box(FL_UP_BOX);
    const int cx = commandPanel->x();
    const int cy = commandPanel->y();
    auto* title = new Fl_Box(cx + 10, cy + 4, 150, 18);
    title->copy_label(LangText(Text::kCommand_1893).c_str());
    title->labelfont(FL_BOLD);
    title->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    command.active = DisplayEditorCheck(cx + 10, cy + 28, 200, Text::kTimerRuns, CommandActiveRule);
    command.target = new KIVOutput(cx + 180, cy + 52, 200, 18, cx + 10, 165, LangText(Text::kTarget).c_str());
    command.target->SetClickCallback(CommandTargetPick, nullptr);
    command.type = new KIVIndexChoice(cx + 180, cy + 76, 160, 20, cx + 10, 165, LangText(Text::kTarget).c_str());
    for (int t = 0; t < kDisplayCommandTypes; ++t)
        command.type->AddItem(t, LangText(kCommandTypeTexts[t]));
    command.type->value(0);
    command.type->callback(CommandTypeRule);
    command.parameter = new KIVIndexChoice(cx + 180, cy + 100, 80, 20, cx + 10, 165, LangText(Text::kParameter).c_str());
    command.parameter->callback(CommandEdited);
    command.action = new KIVIndexChoice(cx + 180, cy + 124, 160, 20, cx + 10, 165, LangText(Text::kParameter_1890).c_str());
    command.action->callback(CommandEdited);
    command.time = new KIVIndexChoice(cx + 180, cy + 148, 100, 20, cx + 10, 165, LangText(Text::kSwitchOffDelay).c_str());
    // The item value is the delay in seconds, so the record holds 120 for the item "120s" and not
    // its position 4.
    for (int seconds : kSwitchOffDelays)
        command.time->AddItem(seconds, fmt::format("{}s", seconds));
    command.time->value(0);
    command.time->callback(CommandEdited);
    command.dim = DisplayEditorCheck(cx + 180, cy + 172, 250, Text::kDimDisplay, CommandEdited);
    commandPanel->end();
    commandPanel->hide();
    // Reads the type chosen above to fill the parameter and action lists, which are still empty at
    // this point, so the type must have its items and value before.
    ApplyCommandTypeRule();
    ApplyCommandActiveRule();
}

void WKxBEditor::SettingEdited(Fl_Widget* widget, void*)
{
    if (PoolGroup* view = FindPoolGroupOf(widget))
        view->SetChanged(true);
    if (WKxBEditor* editor = FindWKxBEditor(widget))
        editor->redraw();
}

// Copies the check into the editor's field, then does what any other setting does: mark the view
// and redraw.
void WKxBEditor::LightBackgroundRule(Fl_Widget* check, void*)
{
    if (WKxBEditor* editor = FindWKxBEditor(check))
        editor->lightBackground = static_cast<Fl_Check_Button*>(check)->value() != 0;
    SettingEdited(check, nullptr);
}

void WKxBEditor::ShowCommandPanel(Fl_Widget* button, void*)
{
    WKxBEditor* editor = FindWKxBEditor(button);
    if (editor == nullptr)
        return;
    // Hiding an element deselects it, so its property widgets neither draw nor take events while
    // the panel is up.
    for (int i = 0; i < kDisplayElements; ++i)
        editor->Element(i)->hide();
    editor->HidePickers();
    editor->commandPanel->show();
    editor->redraw();
}

// The panel's fields follow the active check; title and check stay as they are.
void WKxBEditor::ApplyCommandActiveRule()
{
    const bool on = command.active->value() != 0;
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(command.target), static_cast<Fl_Widget*>(command.type),
                         static_cast<Fl_Widget*>(command.parameter), static_cast<Fl_Widget*>(command.action),
                         static_cast<Fl_Widget*>(command.time), static_cast<Fl_Widget*>(command.dim)}) {
        // A deactivated widget keeps its value, so clearing the check and setting it again brings
        // back the earlier choices. StoreCommand looks at the check, not at these widgets, to
        // decide whether there is a command.
        if (on)
            w->activate();
        else
            w->deactivate();
    }
}

// Refills the parameter and action lists for the chosen type. Whatever was selected in them is
// lost, so a caller that wants to set either must do so after this call.
void WKxBEditor::ApplyCommandTypeRule()
{
    const int type = command.type->value();
    command.parameter->clear();
    // The values belonging to the items are a list of their own, emptied along with the menu so
    // that both start again at index 0.
    command.parameter->values.clear();
    command.action->clear();
    command.action->values.clear();
    // Without a selection the type is negative; both lists then stay empty.
    if (type < 0 || type >= kDisplayCommandTypes)
        return;
    // Items show and carry numbers from 1, while value() counts from 0: the item "3" has index 2.
    for (int p = 1; p <= kCommandParameters[type]; ++p)
        command.parameter->AddItem(p, fmt::format("{}", p));
    command.parameter->value(0);
    AddCommandActions(*command.action, type);
}

// Marks the view as changed but, unlike SettingEdited, asks for no redraw of the editor.
void WKxBEditor::CommandEdited(Fl_Widget* widget, void*)
{
    if (PoolGroup* view = FindPoolGroupOf(widget))
        view->SetChanged(true);
}

// Runs on the user's click. LoadCommand sets the check from code, which triggers no callback, and
// therefore calls ApplyCommandActiveRule itself.
void WKxBEditor::CommandActiveRule(Fl_Widget* check, void*)
{
    if (WKxBEditor* editor = FindWKxBEditor(check)) {
        editor->HidePickers();
        editor->ApplyCommandActiveRule();
    }
    CommandEdited(check, nullptr);
}

// A change of type rebuilds both dependent lists, so the parameter returns to the first item.
void WKxBEditor::CommandTypeRule(Fl_Widget* choice, void*)
{
    if (WKxBEditor* editor = FindWKxBEditor(choice))
        editor->ApplyCommandTypeRule();
    CommandEdited(choice, nullptr);
}

void WKxBEditor::CommandTargetPick(Fl_Widget* field, void*)
{
    WKxBEditor* editor = FindWKxBEditor(field);
    PoolGroup* view = FindPoolGroupOf(field);
    if (editor == nullptr || view == nullptr)
        return;
    // The target is picked into a copy: the editor lives inside the view and may go with it.
    CommandTargetBytes target = editor->commandTarget;
    // Created before the dialog opens, so that it can tell afterwards whether the view still
    // exists. Neither editor nor view may be touched after the dialog until ViewLives() has
    // confirmed it; a cancelled dialog leaves commandTarget as it was.
    ViewDialogScope scope(*view);
    const bool picked = SelectCommandTarget(view->segment, view->module, target, LangText(Text::kCommand_1893),
                                            TargetMode::ModuleOrGroup);
    if (picked && scope.ViewLives()) {
        editor->commandTarget = target;
        const CommandTarget shown{editor->commandTarget[0], editor->commandTarget[1], editor->commandTarget[2]};
        editor->command.target->value(FormatTargetAddressText(view->segment, view->module, shown, 101).c_str());
        view->SetChanged(true);
    }
}

// Fills the panel from the extended settings. The order matters: the type is set first, then the
// lists are refilled for it, and only then are the parameter and action selected, as the refill
// would discard them.
void WKxBEditor::LoadCommand(const IPortExtSettingsRecord& ext)
{
    // The code byte doubles as the active mark: 0xFF means that there is no command.
    command.active->value(ext[kCommandCodeByte] != kNoCommandCode ? 1 : 0);
    ApplyCommandActiveRule();
    for (std::size_t i = 0; i < commandTarget.size(); ++i)
        commandTarget[i] = ext[kCommandTargetByte + i];
    if (const PoolGroup* view = View()) {
        const CommandTarget shown{commandTarget[0], commandTarget[1], commandTarget[2]};
        command.target->value(FormatTargetAddressText(view->segment, view->module, shown, 51).c_str());
    }
    const std::uint8_t code = ext[kCommandCodeByte];
    const int type = CommandTypeOfCode(code);
    command.type->value(type);
    ApplyCommandTypeRule();
    // Stays 0 when no code of the first type matches, so an inactive record shows the first type
    // with its first parameter.
    int parameter = 0;
    if (type != 0) {
        // The other types store the parameter counted from 1: a byte of 3 becomes index 2. A 0
        // gives -1 and 0xFF gives 254, and both fail the range check below, which leaves the first
        // item selected.
        parameter = ext[kCommandParameterByte] - 1;
    } else {
        // For the first type the code itself names the parameter, so code 25 gives index 3 and the
        // parameter byte is not read.
        for (int p = 0; p < static_cast<int>(std::size(kOutputTypeCodes)); ++p) {
            if (kOutputTypeCodes[p] == code)
                parameter = p;
        }
    }
    // The size of an FLTK menu counts its terminating entry: six parameters give a size of 7 and
    // valid indexes 0 to 5.
    if (parameter >= 0 && parameter < command.parameter->size() - 1)
        command.parameter->value(parameter);
    command.action->SelectValue(ext[kCommandActionByte]);
    command.time->SelectValue(ext.Get<std::int32_t>(kCommandTimeByte));
    command.dim->value(ext[kCommandDimByte] != 0 ? 1 : 0);
}

// The counterpart of LoadCommand; it writes bytes 5 to 15 of the record and leaves the others
// alone.
void WKxBEditor::StoreCommand(IPortExtSettingsRecord& ext) const
{
    if (command.active->value() == 0) {
        ext[kCommandTargetByte] = 0;
        // An inactive command is stored as a 0 in byte 5 and 0xFF in bytes 6 to 10. The 0xFF in
        // the code byte is what LoadCommand recognises it by.
        for (std::size_t i = kCommandTargetByte + 1; i <= kCommandActionByte; ++i)
            ext[i] = kNoCommandCode;
        ext.Put<std::int32_t>(kCommandTimeByte, 0);
        ext[kCommandDimByte] = 0;
        return;
    }
    for (std::size_t i = 0; i < commandTarget.size(); ++i)
        ext[kCommandTargetByte + i] = commandTarget[i];
    // Both bytes start as 0xFF. If no branch below applies, the command reads back as inactive,
    // and for the first type the parameter byte keeps 0xFF because the code already holds the
    // parameter.
    ext[kCommandCodeByte] = kNoCommandCode;
    ext[kCommandParameterByte] = kNoCommandCode;
    const int type = command.type->value();
    const int parameter = command.parameter->value();
    if (type == 0 && parameter >= 0 && parameter < static_cast<int>(std::size(kOutputTypeCodes))) {
        ext[kCommandCodeByte] = kOutputTypeCodes[parameter];
    } else if (type > 0 && type < kDisplayCommandTypes) {
        ext[kCommandCodeByte] = kOtherTypeCodes[type];
        // Type 2 with its fifth parameter selected, index 4, stores code 15 and parameter 5.
        ext[kCommandParameterByte] = static_cast<std::uint8_t>(parameter + 1);
    }
    const int action = command.action->GetSelectedValue();
    // No selected action comes back as a negative value and is stored as 0xFF.
    ext[kCommandActionByte] = action < 0 ? kNoCommandCode : static_cast<std::uint8_t>(action);
    ext.Put<std::int32_t>(kCommandTimeByte, command.time->GetSelectedValue());
    ext[kCommandDimByte] = command.dim->value() != 0 ? 1 : 0;
}

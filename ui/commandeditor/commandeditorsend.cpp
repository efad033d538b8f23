// commandeditorsend.cpp — the editor's send, test-send and help buttons.
#include "ui/commandeditor/commandeditorsend.h"

#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>

#include "buscommunication/editorcommands.h"
#include "database/codecs/commandcategories.h"
#include "kivelements/kivchoice.h"
#include "ui/commandeditor/commandeditorrecord.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/kit/helpcommand.h"

// Carries out the editor's immediate buttons as FLTK callbacks. Both senders first let
// CommandPanelRefuses stop them, then have EncodeCommandFromEditor build the record, which also
// becomes the stored one, and hand it to the bus functions. The programming category skips the
// record and sends the typed bytes instead. Help needs nothing but the category choice.
void SendEditedCommand(Fl_Widget* button, void*)
{
    if (CommandPanelRefuses())
        return;
    const CommandEditorState& editor = CommandEditor();
    // From the program, the chosen module or group is source and target alike.
    const EditorCommandTarget target{editor.sourceSegment, editor.sourceModule, editor.group};
    const bool answer = editor.ui.answerCheck->value() != 0;
    if (editor.ui.categories->GetSelectedValue() == CommandCategory::kProgramming) {
        // A button that carries no field as user data sends nothing.
        if (const auto* field = static_cast<const Fl_Input*>(button->user_data()))
            SendEditorRawBytes(target, ParseRawCommandBytes(field->value()), answer);
        return;
    }
    CommandRecord record{};
    // False means the panel has acted by itself, so no record goes out.
    if (EncodeCommandFromEditor(record))
        SendEditorRecord(target, record, answer);
}

void TestSendEditedCommand(Fl_Widget*, void*)
{
    if (CommandPanelRefuses())
        return;
    const CommandEditorState& editor = CommandEditor();
    CommandRecord record{};
    // Unlike SendEditedCommand, this addresses the slot's target and not its source.
    if (EncodeCommandFromEditor(record))
        TestSendEditorRecord({editor.targetSegment, editor.targetNumber, editor.group}, record);
}

void ShowCommandHelp(Fl_Widget*, void* categoryChoice)
{
    const auto* choice = static_cast<const KIVIndexChoice*>(categoryChoice);
    const CommandCategoryInfo* info = FindCommandCategory(choice->GetSelectedValue());
    ShowHelpPage(info && !info->helpPage.empty() ? std::string(info->helpPage) : kCommandEditorHelpPage);
}

// commandeditorrecord.cpp — the record between the command editor's category choice and its panel, and the panel's refusal.
#include "ui/commandeditor/commandeditorrecord.h"

#include <optional>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/access/parameteraccess.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "kivelements/kivchoice.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/kit/messageboxes.h"

namespace {

namespace Cat = CommandCategory;

// A record that opened on "none" because its family is not offered: given back unchanged
// until the user picks a category.
std::optional<CommandRecord> keptRecord;

CommandRecordFacts RecordFacts(const CommandEditorState& editor)
{
    CommandRecordFacts facts;
    facts.registerTarget = HasRegisterLayout(editor.targetIdentity);
    PPortRecord pport{};
    // The shutter relays are the source module's; a group has no P-Port to read.
    if (!editor.group && GetPPortConfig(LiveModel(), editor.sourceSegment, editor.sourceModule, pport)) {
        facts.shutterRelays1to4 = pport.shutterMode1To4 != 0;
        facts.shutterRelays5to8 = pport.shutterMode5To8 != 0;
    }
    return facts;
}

}  // namespace

bool DecodeCommandToEditor(const CommandRecord* record)
{
    const CommandEditorState& editor = CommandEditor();
    if (!record || !editor.ui.categories)
        return false;
    KIVIndexChoice& choice = *editor.ui.categories;
    const int category = CategoryOfCommand(*record, RecordFacts(editor));
    const bool offered = choice.SelectValue(category) != 0 || choice.GetSelectedValue() == category;
    if (!offered)
        choice.SelectValue(Cat::kNone);
    choice.do_callback();
    if (!offered || (category == Cat::kNone && !IsEmptyCommandRecord(*record))) {
        keptRecord = *record;
        return true;
    }
    const CommandPanelFamily* family = FindCommandPanelFamily(choice.GetSelectedValue());
    if (family && family->decode && editor.ui.panel)
        family->decode(*editor.ui.panel, *record);
    return true;
}

bool EncodeCommandFromEditor(CommandRecord& record)
{
    CommandEditorState& editor = CommandEditor();
    record = kEmptyCommandRecord;
    const int category = editor.ui.categories ? editor.ui.categories->GetSelectedValue() : Cat::kNone;
    if (category == Cat::kNone && keptRecord) {
        record = *keptRecord;
    } else if (category == Cat::kUnprogrammed) {
        record = kUnprogrammedCommandRecord;
    } else if (const CommandPanelFamily* family = FindCommandPanelFamily(category);
               family && family->encode && editor.ui.panel) {
        if (family->actInstead && family->actInstead(*editor.ui.panel))
            return false;
        family->encode(*editor.ui.panel, record);
    }
    editor.stored = record;
    return true;
}

void ForgetKeptCommandRecord() { keptRecord.reset(); }

bool CommandPanelRefuses()
{
    const CommandEditorState& editor = CommandEditor();
    if (UnavailableNoteShown()) {
        ShowMessageBox(kErrorBox, LangText(Text::kCommandIsNotComplete));
        return true;
    }
    const CommandPanelFamily* family =
        editor.ui.categories ? FindCommandPanelFamily(editor.ui.categories->GetSelectedValue()) : nullptr;
    if (!family || !editor.ui.panel)
        return false;
    if (family->refusesValues && family->refusesValues(*editor.ui.panel))
        return true;
    // A panel whose settings the target cannot take writes nothing: storing or sending that
    // would erase the slot, or send nothing, without a word.
    if (family->encode && !family->actInstead) {
        CommandRecord trial = kEmptyCommandRecord;
        family->encode(*editor.ui.panel, trial);
        if (IsEmptyCommandRecord(trial)) {
            ShowMessageBox(kErrorBox, LangText(Text::kCommandIsNotComplete));
            return true;
        }
    }
    return false;
}

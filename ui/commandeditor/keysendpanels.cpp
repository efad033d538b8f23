// keysendpanels.cpp — the panels that send keys of the target module: at once for each key table, or one table after a delay (or its cancelling).
#include <algorithm>
#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Radio_Round_Button.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/keydevicecodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/kit/inputchecks.h"
#include "ui/commandeditor/keypanelparts.h"

namespace {

namespace Cat = CommandCategory;

// Builds, encodes and decodes two panels that send keys. The first has one key group and an action
// choice per key table, the number of tables coming from the current target. The second keeps its
// mode buttons and table choice, and rebuilds what lies below them when the mode changes, because
// cancelling needs neither keys nor delay. Widgets are found by child position, so the constants
// here and the order of creation must change together.
constexpr int kKeySendActions = 4;
constexpr int kKeySendActionTexts[kKeySendActions] = {0, Text::kShort, Text::kPressed, Text::kReleased};
constexpr std::size_t kKeyCaptionMax = 79;

// Key sending: the key group, then per table its action choice and its name.
constexpr int kKeySendKeyGroup = 0;
// The action of table k is child 1 + 2k, followed by its name label: table 2 has its action at
// child 5.
constexpr int kKeySendFirstAction = 1;
constexpr int kKeySendChildrenPerTable = 2;

// Delayed key sending: the mode buttons, the table choice, then the send mode's widgets.
constexpr int kDelayedModes = 0;
constexpr int kDelayedTable = 1;
// Mode buttons and table choice survive a change of mode; children from position 2 on are deleted
// and built anew.
constexpr int kDelayedFixedChildren = 2;
// Position 2 is taken by the caption label, which is created before the key group.
constexpr int kDelayedKeyGroup = 3;
constexpr int kDelayedCount = 4;
constexpr int kDelayedUnit = 5;
constexpr int kDelayedCancelButton = 1;

// The actions chosen last, two bits per table; the comment labels read it across rebuilds.
int keySendActionMask = 0;

int KeySendTables()
{
    return KeySendTableCount(CommandEditor().targetIdentity);
}

int DelayedKeyTables()
{
    // Keeps the count within 0 and kKeyTablesMax, whatever the identity reports; at 0 the table
    // choice stays empty.
    return std::clamp(CommandEditor().targetIdentity.GetBaseKeyTableCount(), 0, kKeyTablesMax);
}

std::string KeyGroupCaption(int tableCount)
{
    std::string caption = LangText(Text::kKeyTable);
    // Even steps add a space, odd ones in turn a letter and a slash. Two tables run i from 0 to 5
    // and add " A / B"; one table stops at i = 1 with " A"; with none the loop does not run.
    for (int i = 0; i <= 4 * tableCount - 3; ++i) {
        if (i % 2 == 0)
            caption += ' ';
        else
            caption += i % 4 == 1 ? static_cast<char>('A' + i / 4) : '/';
    }
    // Cuts the caption to 79 bytes at most; a shorter one stays whole.
    return caption.substr(0, kKeyCaptionMax);
}

void OnKeySendActionChanged(Fl_Widget* choice, void* tableData)
{
    // The user data is the table number itself, cast to a pointer, and must not be dereferenced.
    const int shift = 2 * static_cast<int>(reinterpret_cast<std::intptr_t>(tableData));
    const int action = static_cast<const KIVIndexChoice*>(choice)->GetSelectedValue();
    // Clears the table's two bits before setting them, so the other tables keep theirs. With the
    // mask at 1, choosing action 2 for table 1 shifts by 2 and gives 1 | 8 = 9.
    keySendActionMask = (keySendActionMask & ~(3 << shift)) | (action << shift);
    ShowTargetComments(Cat::kKeySend, keySendActionMask, 0);
}

Fl_Group* BuildKeySendPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    Fl_Group* keys = AddCheckRowGroup({90, 64, 420, 256, 96, kKeyRows, 288, 180, LangText(Text::kPanelKey)});
    // Opens the frame again so that the caption becomes its child. As a child of the panel it
    // would take position 1, where the first table's action is expected.
    keys->begin();
    auto* caption = new KIVLabel(140, 72, 410, 16, nullptr);
    caption->copy_label(KeyGroupCaption(KeySendTables()).c_str());
    caption->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    keys->end();
    panel->begin();
    for (int k = 0; k < KeySendTables(); ++k) {
        const int y = 328 + 24 * k;
        auto* action = new KIVIndexChoice(190, y, 100, 20);
        // Action 0 shows dashes, so the 0 at the head of kKeySendActionTexts is not looked up as a
        // text.
        for (int a = 0; a < kKeySendActions; ++a)
            action->AddItem(a, a == 0 ? "---" : LangText(kKeySendActionTexts[a]));
        action->value(0);
        action->callback(OnKeySendActionChanged, reinterpret_cast<void*>(static_cast<std::intptr_t>(k)));
        auto* name = new KIVLabel(90, y, 90, 18, nullptr);
        name->copy_label(KeyTableName(k).c_str());
        name->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
    panel->end();
    return panel;
}

KIVIndexChoice& KeySendAction(Fl_Group& panel, int table)
{
    // The cast is unchecked and `table` must be below the number of tables the panel was built
    // with.
    return static_cast<KIVIndexChoice&>(*panel.child(kKeySendFirstAction + kKeySendChildrenPerTable * table));
}

void EncodeKeySendPanel(Fl_Group& panel, CommandRecord& record)
{
    KeySendSettings settings;
    settings.keys = KeyMask(static_cast<Fl_Group&>(*panel.child(kKeySendKeyGroup)));
    // The count is asked from the current target again, not kept from building. The panel must
    // have been built for that target, or the child positions would not fit.
    const int tables = KeySendTables();
    // A negative value from the choice is stored as action 0.
    for (int k = 0; k < tables; ++k)
        settings.actions[static_cast<std::size_t>(k)] = std::max(KeySendAction(panel, k).GetSelectedValue(), 0);
    record = EncodeKeySend(settings, tables, UsesNewKeySendCode(CommandEditor().targetIdentity));
}

void DecodeKeySendPanel(Fl_Group& panel, const CommandRecord& record)
{
    const int tables = KeySendTables();
    const KeySendSettings settings = DecodeKeySend(record, tables);
    SetCheckedMask(static_cast<Fl_Group&>(*panel.child(kKeySendKeyGroup)), settings.keys);
    for (int k = 0; k < tables; ++k)
        KeySendAction(panel, k).SelectValue(settings.actions[static_cast<std::size_t>(k)]);
}

// Without a chosen table the record would keep no code: OK and send refuse until one is chosen.
void ShowTableMissing(const Fl_Choice& tables)
{
    if (tables.value() < 0)
        ShowUnavailableNote(200, 88);
    else
        HideUnavailableNote();
}

void OnDelayedKeySendTableChanged(Fl_Widget* tables, void*)
{
    PlaceCommentLabels(Cat::kDelayedKeySend, 0);
    ShowTargetComments(Cat::kDelayedKeySend, static_cast<Fl_Choice*>(tables)->value(), 0);
    ShowTableMissing(*static_cast<Fl_Choice*>(tables));
}

bool InSendMode(const Fl_Group& panel)
{
    // Only a checked cancel button ends the send mode; a group with no button checked still counts
    // as sending.
    return GetCheckedRadioIndex(static_cast<const Fl_Group&>(*panel.child(kDelayedModes))) != kDelayedCancelButton;
}

void OnDelayedKeySendModeChanged(Fl_Widget* sendButton, void*)
{
    // The button sits in the mode group, which sits in the panel, hence two steps up.
    Fl_Group& panel = *sendButton->parent()->parent();
    // The button that is running this callback lies in the kept part, so it is not deleted under
    // its own call.
    DeleteChildrenFrom(panel, kDelayedFixedChildren);
    const bool send = InSendMode(panel);
    if (send) {
        const BuildInto building(panel);
        auto* caption = new KIVLabel(90, 112, 140, 18, nullptr);
        caption->copy_label((LangText(Text::kPanelKey) + " " + LangText(Text::kShort)).c_str());
        caption->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        AddCheckRowGroup({90, 128, 420, 224, 136, kKeyRows, 328, 180, LangText(Text::kPanelKey)});
        // Makes sure the count and unit are added to the panel and not to the key frame, so that
        // they end up at positions 4 and 5.
        panel.begin();
        AddDelayFields(Text::kCount_1418, 180, 360, 40, 80, 220, 80);
        panel.end();
    }
    PlaceCommentLabels(Cat::kDelayedKeySend, send ? 0 : 1);
    ShowTargetComments(Cat::kDelayedKeySend, 0, 0);
    ShowTableMissing(static_cast<Fl_Choice&>(*panel.child(kDelayedTable)));
    panel.redraw();
}

void OnDelayedKeySendCancelPressed(Fl_Widget* cancelButton, void*)
{
    // The send button's callback reads the mode from the radio group, not from its own button, so
    // it serves both directions. The send button has to stay child 0 of the group.
    Fl_Widget* sendButton = cancelButton->parent()->child(0);
    sendButton->do_callback();
}

Fl_Group* BuildDelayedKeySendPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* modes = new Fl_Group(90, 64, 290, 32);
    auto* send = new Fl_Radio_Round_Button(90, 64, 170, 18);
    send->copy_label(LangText(Text::kCountUp).c_str());
    send->value(1);
    send->callback(OnDelayedKeySendModeChanged);
    auto* cancel = new Fl_Radio_Round_Button(260, 64, 110, 18);
    cancel->copy_label(LangText(Text::kCountDown).c_str());
    cancel->callback(OnDelayedKeySendCancelPressed);
    modes->end();
    auto* tables = new KIVIndexChoice(90, 88, 100, 20);
    for (int k = 0; k < DelayedKeyTables(); ++k)
        tables->AddItem(k, KeyTableName(k));
    // Without any table nothing is selected, which ShowTableMissing turns into the note.
    tables->value(DelayedKeyTables() > 0 ? 0 : -1);
    tables->callback(OnDelayedKeySendTableChanged);
    panel->end();
    // Builds the send mode's widgets for the first time. It has to come after the table choice
    // exists, because the callback looks that up by position.
    send->do_callback();
    return panel;
}

DelayFields DelayedFields(Fl_Group& panel)
{
    // Valid in send mode only; after a switch to cancelling these two children are gone.
    return {static_cast<Fl_Input*>(panel.child(kDelayedCount)), static_cast<KIVIndexChoice*>(panel.child(kDelayedUnit))};
}

void EncodeDelayedKeySendPanel(Fl_Group& panel, CommandRecord& record)
{
    DelayedKeySendSettings settings;
    settings.table = static_cast<const Fl_Choice&>(*panel.child(kDelayedTable)).value();
    settings.cancel = !InSendMode(panel);
    // When cancelling, keys and delay keep their defaults, as the widgets to read them from do not
    // exist.
    if (!settings.cancel) {
        settings.keys = KeyMask(static_cast<Fl_Group&>(*panel.child(kDelayedKeyGroup)));
        settings.delay = ReadDelayFields(DelayedFields(panel));
    }
    record = EncodeDelayedKeySend(settings);
}

void DecodeDelayedKeySendPanel(Fl_Group& panel, const CommandRecord& record)
{
    const DelayedKeySendSettings settings = DecodeDelayedKeySend(record);
    auto& tables = static_cast<KIVIndexChoice&>(*panel.child(kDelayedTable));
    // The second test makes the callback run also for a table that was selected before, so
    // comments and note are refreshed whenever the wanted table is the one shown.
    if (tables.SelectValue(settings.table) != 0 || tables.GetSelectedValue() == settings.table)
        tables.do_callback();
    auto& modes = static_cast<Fl_Group&>(*panel.child(kDelayedModes));
    if (settings.cancel) {
        CheckRadioButton(modes, kDelayedCancelButton);
        return;
    }
    // The mode is set before the lookups below, since key group, count and unit belong to the send
    // mode alone.
    CheckRadioButton(modes, 0);
    SetCheckedMask(static_cast<Fl_Group&>(*panel.child(kDelayedKeyGroup)), settings.keys);
    ShowDelayFields(DelayedFields(panel), settings.delay);
}

}  // namespace

CommandPanelFamily KeySendPanelFamily()
{
    return {BuildKeySendPanel, EncodeKeySendPanel, DecodeKeySendPanel};
}

CommandPanelFamily DelayedKeySendPanelFamily()
{
    return {BuildDelayedKeySendPanel, EncodeDelayedKeySendPanel, DecodeDelayedKeySendPanel};
}

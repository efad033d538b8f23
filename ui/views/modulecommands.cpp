// modulecommands.cpp — the commands view (kind 20): targets and commands of keys E8, E7 and E1, edited and tested.
#include "ui/views/modulecommands.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/access/parameteraccess.h"
#include "database/storedcommandtext.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewstore.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/addresstext.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/views/viewmodule.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kCommandsTable = 4;
constexpr int kCommandsTargetGroup = 0;   // modules and groups
constexpr int kCommandsTooltipWidth = 270;
constexpr std::size_t kCommandsTargetTextSize = 150;
constexpr std::uint8_t kCommandsNoTarget = 0xFF;

// One command group: the key that stores it, where its frame stands and which part of the flat row
// list belongs to it.
struct CommandGroupPlace {
    int key;
    int labelText;
    int top;        // the frame's top edge
    int firstRow;   // index of its first command row
    int rowCount;
};
// The groups must stay in ascending order of firstRow and leave no gap, since GroupOfRow relies on
// it: 0 + 2 = 2, 2 + 3 = 5, and 5 + 3 = 8 is kCommandRows. A frame is 32 + 24 * rowCount high, so
// the first ends at 24 + 80 = 104, above the second at 120.
constexpr CommandGroupPlace kCommandGroupPlaces[kCommandGroups] = {
    {7, Text::kKeyE8, 24, 0, 2},
    {6, Text::kKeyE7, 120, 2, 3},
    {0, Text::kKeyE1, 248, 5, 3},
};
// The label of each command row; its command type is its place in the group.
constexpr int kCommandRowTexts[kCommandRows] = {Text::kShortPress, Text::kLongPress, Text::kShortPress_1981, Text::kLongPress_1982, Text::kRelease_1983, Text::kShortPress_1985, Text::kLongPress_1986, Text::kRelease_1987};

// Moves on while the next group starts at or before the row. Row 4 passes the start of the second
// group at 2 but not that of the third at 5, so it yields group 1.
int GroupOfRow(int row)
{
    int group = 0;
    while (group + 1 < kCommandGroups && row >= kCommandGroupPlaces[group + 1].firstRow)
        ++group;
    return group;
}

// The place within the group doubles as the index into the key entry's commands. Row 4 gives 4 - 2
// = 2, the release command.
int TypeOfRow(int row) { return row - kCommandGroupPlaces[GroupOfRow(row)].firstRow; }

// The first 32 pixels of a frame hold the group label and the targets; the rows follow at 24
// pixels each. Row 4 lies at 120 + 32 + 48 = 200.
int RowTop(int row)
{
    const CommandGroupPlace& place = kCommandGroupPlaces[GroupOfRow(row)];
    return place.top + 32 + 24 * TypeOfRow(row);
}

// Field data: what a click on it edits, as one number.
int TargetFieldData(int group, int slot) { return group * kCommandSlots + slot; }
// The click handlers undo this by division and remainder: row 4 with slot 1 becomes 9, and 9 / 2 =
// 4, 9 % 2 = 1. Both sides have to use kCommandSlots.
int CommandFieldData(int row, int slot) { return row * kCommandSlots + slot; }

KIVOutput* AddCommandsField(int x, int y, int w, int labelX, int labelWidth, const std::string& label,
                            Fl_Callback* callback, int data)
{
    // A label width of 0 selects the constructor without a label; the second column uses this, as
    // its rows are already named on the left.
    auto* field = labelWidth != 0 ? new KIVOutput(x, y, w, 18, labelX, labelWidth, label.c_str())
                                   : new KIVOutput(x, y, w, 18);
    field->SetClickCallback(callback, IndexAsData(data));
    field->color(FL_WHITE);
    return field;
}

KeyCommand& EntryCommand(KeyEntry& entry, int type) { return entry.commands[static_cast<std::size_t>(type)]; }

}  // namespace

ModuleCommands::ModuleCommands() : PoolGroup(0, 4, 770, 364)
{
    kind = kCommandsViewKind;
    title = LangText(Text::kCommands_2435);
    const int left = x();
    const int top = y();
    Fl_Callback* const targetClicked = ViewRowCallback<ModuleCommands, &ModuleCommands::TargetClicked>;
    Fl_Callback* const commandClicked = ViewRowCallback<ModuleCommands, &ModuleCommands::CommandClicked>;
    for (int g = 0; g < kCommandGroups; ++g) {
        const CommandGroupPlace& place = kCommandGroupPlaces[g];
        const int height = 32 + 24 * place.rowCount;
        new Fl_Box(FL_ENGRAVED_FRAME, left + 5, top + place.top, 760, height, nullptr);
        auto* label = new KIVLabel(left + 20, top + place.top + 8, 100, 18, nullptr);
        label->copy_label(LangText(place.labelText).c_str());
        label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
        for (int s = 0; s < kCommandSlots; ++s) {
            const std::string name = fmt::format("{} {:d}", LangText(Text::kTarget), s + 1);
            // Both targets stand on the group's heading line, above the command column of their
            // slot.
            targetFields[g][s] = s == 0 ? AddCommandsField(left + 280, top + place.top + 8, 190, left + 210, 70, name,
                                                           targetClicked, TargetFieldData(g, s))
                                        : AddCommandsField(left + 550, top + place.top + 8, 190, left + 480, 70, name,
                                                           targetClicked, TargetFieldData(g, s));
        }
    }
    for (int r = 0; r < kCommandRows; ++r) {
        const int rowTop = top + RowTop(r);
        commandFields[r][0] = AddCommandsField(left + 210, rowTop, 260, left + 20, 190, LangText(kCommandRowTexts[r]),
                                               commandClicked, CommandFieldData(r, 0));
        commandFields[r][1] = AddCommandsField(left + 480, rowTop, 260, 0, 0, "", commandClicked, CommandFieldData(r, 1));
        auto* test = new Fl_Button(left + 745, rowTop, 15, 18, "T");
        test->copy_tooltip(LangText(Text::kTest).c_str());
        // A row has one test button for both slots, so its data is the plain row and not a field
        // number.
        test->callback(ViewRowCallback<ModuleCommands, &ModuleCommands::TestRow>, IndexAsData(r));
        testButtons[r] = test;
    }
    end();
}

// Fills targets and commands first and draws the fields from them. Editing and saving then work on
// these arrays and not on the field texts, apart from EditCommand's check for a target.
void ModuleCommands::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kCommands_2435);
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    AllModuleData& model = LiveModel();
    for (int g = 0; g < kCommandGroups; ++g) {
        const CommandGroupPlace& place = kCommandGroupPlaces[g];
        for (int s = 0; s < kCommandSlots; ++s) {
            // A new entry for every slot, so nothing is carried over from the previous one; when
            // loading defaults it is not read at all and stays as constructed.
            KeyEntry entry;
            if (mode != kViewLoadDefaults)
                GetKeyCommand(model, source.segment, source.module, kCommandsTable, place.key, s, entry);
            targets[g][s] = {entry.groupFlag, entry.targetSegment, entry.target};
            ShowTarget(g, s);
            // Takes as many commands as the group has rows. Key E8 has two, so its entry's third
            // command is not shown here; SlotEntry keeps the stored one on saving.
            for (int t = 0; t < place.rowCount; ++t) {
                commands[place.firstRow + t][s] = EntryCommand(entry, t);
                ShowCommand(place.firstRow + t, s);
            }
        }
    }
    // The mark is cleared just for the module's own data. Values from elsewhere are not yet stored
    // in this module, so the mark is left alone for them.
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

void ModuleCommands::ShowTarget(int group, int slot)
{
    const CommandTargetBytes& bytes = targets[group][slot];
    std::string text = FormatModuleAddressText(segment, module, {bytes[0], bytes[1], bytes[2]}, kCommandsTargetTextSize);
    // EditCommand recognises a missing target by this very text, so the two places have to stay in
    // step.
    if (text.empty())
        text = LangText(Text::kNone);
    targetFields[group][slot]->value(text.c_str());
}

void ModuleCommands::ShowCommand(int row, int slot)
{
    std::string text;
    FormatCommandText(segment, module, commands[row][slot], text);
    KIVOutput& field = *commandFields[row][slot];
    field.value(text.c_str());
    // fl_width measures in the current drawing font, so the field's own font has to be set first.
    fl_font(field.textfont(), field.textsize());
    // The full text becomes a tooltip when it is wider than 270 pixels; a null pointer removes the
    // tooltip an earlier, longer command left behind.
    field.copy_tooltip(fl_width(text.c_str()) > kCommandsTooltipWidth ? text.c_str() : nullptr);
}

void ModuleCommands::TargetClicked(int field) { EditTarget(field / kCommandSlots, field % kCommandSlots); }

void ModuleCommands::CommandClicked(int field) { EditCommand(field / kCommandSlots, field % kCommandSlots); }

void ModuleCommands::EditTarget(int group, int slot)
{
    // The dialog works on a copy, so cancelling leaves the slot's target as it was.
    CommandTargetBytes target = targets[group][slot];
    const std::string heading = fmt::format("{} - {}", LangText(kCommandGroupPlaces[group].labelText),
                                            targetFields[group][slot]->label());
    ViewDialogScope scope(*this);
    if (!InstalledToolWindows().SelectCommandTarget(segment, module, target, heading, kCommandsTargetGroup)) {
        scope.IgnoreNextEscape();
        return;
    }
    // The slot's commands are kept when its target changes; ShowTarget redraws the target field
    // alone.
    targets[group][slot] = target;
    ShowTarget(group, slot);
    SetChanged(true);
}

void ModuleCommands::EditCommand(int row, int slot)
{
    // All rows of a group share the target of their slot, so the lookup goes through the row's
    // group.
    const CommandTargetBytes& target = targets[GroupOfRow(row)][slot];
    const std::string targetText = targetFields[GroupOfRow(row)][slot]->value();
    if (targetText.empty() || targetText == LangText(Text::kNone)) {
        ShowMessageBox(kErrorBox, LangText(Text::kChooseTargetFirst));
        return;
    }
    // A reference into the view's array, written to after the editor was confirmed. Until then the
    // changes live in edited, while current stays at the values before the dialog.
    KeyCommand& command = commands[row][slot];
    const CommandRecord current{command.code, command.param1, command.param2};
    CommandRecord edited = current;
    // Segment 0 in a target means the view's own segment: in a view of segment 3 a target with
    // segment 0 is edited as segment 3, one with segment 5 as segment 5.
    const int targetSegment = target[1] == 0 ? segment : target[1];
    ViewDialogScope scope(*this);
    if (!InstalledToolWindows().ShowCommandEditor(segment, module, targetSegment, target[2], target[0], targetText,
                                                  CommandEditorFlag::kSlotMode, edited, &current)) {
        scope.IgnoreNextEscape();
        return;
    }
    // Same order as in current above: code, first parameter, second parameter.
    command = {edited[0], edited[1], edited[2]};
    ShowCommand(row, slot);
    SetChanged(true);
}

// The request names the key and the kind of press but carries no commands, so edits in the view
// that are not yet saved have no part in the test.
void ModuleCommands::TestRow(int row)
{
    if (!QueryConnected()) {
        ShowMessageBox(kInformationBox, LangText(Text::kNotConnectedToBus));
        return;
    }
    const int key = kCommandGroupPlaces[GroupOfRow(row)].key;
    // Table and key share one byte, the table in the upper four bits: key 7 of table 4 gives 16 *
    // 4 + 7 = 71. The last byte is the row's place in its group, 0 for a short press.
    SendRequestMailbox.Push({SendRequestKind::TestKey, static_cast<std::uint8_t>(segment),
                             static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(16 * kCommandsTable + key),
                             static_cast<std::uint8_t>(TypeOfRow(row))});
}

KeyEntry ModuleCommands::SlotEntry(int group, int slot) const
{
    const CommandGroupPlace& place = kCommandGroupPlaces[group];
    const CommandTargetBytes& target = targets[group][slot];
    // Without a target the whole entry is emptied; commands still shown in that slot are not saved
    // with it.
    if (target[2] == kCommandsNoTarget)
        return KeyEntry{};
    KeyEntry entry;
    // Builds on the entry stored in the view's own module, so parts the view does not show
    // survive, such as the third command of key E8.
    GetKeyCommand(LiveModel(), segment, module, kCommandsTable, place.key, slot, entry);
    // Set explicitly, because the stored entry may have been empty until now and becomes a used
    // one with this target.
    entry.valid = 1;
    entry.groupFlag = target[0];
    entry.targetSegment = target[1];
    entry.target = target[2];
    for (int t = 0; t < place.rowCount; ++t)
        EntryCommand(entry, t) = commands[place.firstRow + t][slot];
    return entry;
}

void ModuleCommands::SaveContent(bool toClipboard)
{
    ViewStore store(*this, toClipboard);
    int written = 0;
    for (int g = 0; g < kCommandGroups; ++g) {
        const int key = kCommandGroupPlaces[g].key;
        // Three groups with two slots make six entries. The count for the log rises just for those
        // where Put returns true.
        for (int s = 0; s < kCommandSlots; ++s)
            written += store.Put(SlotEntry(g, s), GetKeyCommand, SetKeyCommand, kCommandsTable, key, s) ? 1 : 0;
    }
    FILE_LOG->info("SaveContent S{} M{}: {} entries written", store.Segment(), store.Module(), written);
    store.Finish();
}

PoolGroup* MakeModuleCommands() { return new ModuleCommands(); }

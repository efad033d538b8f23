// modulekey.cpp — the key-table view (kind 3): one key's entries with targets, commands and comments; adding, deleting, copying, stepping and testing.
#include "ui/views/modulekey.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Scroll.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "common/usagetext.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/comments/commentlines.h"
#include "database/queries/keyusage.h"
#include "database/comments/commentaccess.h"
#include "database/modelflags.h"
#include "database/access/parameteraccess.h"
#include "database/segmentdata.h"
#include "database/storedcommandtext.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewstore.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/services/toolwindows.h"
#include "ui/views/keyentrylist.h"
#include "ui/views/modulecomment.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewstexts.h"

namespace {

// The position in this list is the number StepClicked receives, so the order must stay in line
// with its arithmetic and with the shortcuts in the constructor.
constexpr int kKeyStepTexts[] = {Text::kPreviousTable, Text::kPreviousKey, Text::kNextKey, Text::kNextTable};   // table back, key back, key forward, table forward
// The position is the item number that RunKeyMenuItem switches on; paste has to stay at 1, because
// the code that enables and labels the menu items tests for that number.
constexpr int kKeyMenuTexts[] = {Text::kCopyKey, Text::kPasteKey, Text::kCutKey, Text::kDeleteKey};   // copy, paste, cut, delete the key
constexpr int kRowMenuTexts[] = {Text::kCopyEntry, Text::kPasteEntry, Text::kCutEntry, Text::kDeleteEntry};   // copy, paste, cut, delete an entry
constexpr int kPressTexts[] = {Text::kShort, Text::kPressed, Text::kReleased};
// Height of one row group and the distance between rows. Four rows take 448 pixels and fit the
// scroll area's 464; a fifth does not, which is where kRowsWithoutScrolling comes from.
constexpr int kRowPitch = 112;
constexpr int kRowsWithoutScrolling = 4;
// Table number written into the link of an entry that continues in another key; see AddEntry.
constexpr int kContinuationTable = 9;
// A group target with this number is accepted, but EditTarget shows a warning for it.
constexpr int kNoGroupNumber = 3;
constexpr std::size_t kCaptionMax = 119;
constexpr std::size_t kFieldTextSize = 150;
constexpr Fl_Color kMissingColor = 88;

// What a click on a field of a row edits.
enum KeyRowField { kRowTarget = 0, kRowCommand = 1, kRowEntryComment = 4, kRowCommandComment = 5 };

// Both numbers count from zero: table 0, key 0 gives "A1", and table 1, key 2 gives "B3".
std::string KeyName(int table, int key) { return fmt::format("{:c}{:d}", static_cast<char>('A' + table), key + 1); }

// Makes one clickable white field. The field number travels as callback data to RowFieldClicked;
// labelX counts only when there is a label.
KIVOutput* AddKeyField(int x, int y, int w, int labelX, const char* label, int field)
{
    auto* output = label != nullptr ? new KIVOutput(x, y, w, 18, labelX, 84, label) : new KIVOutput(x, y, w, 18);
    output->SetClickCallback(ViewRowCallback<ModuleKey, &ModuleKey::RowFieldClicked>, IndexAsData(field));
    output->color(FL_WHITE);
    return output;
}

KIVOutput* AddCommentField(int x, int y, int w, int field)
{
    KIVOutput* output = AddKeyField(x, y, w, 0, nullptr, field);
    output->copy_tooltip(LangText(Text::kComment).c_str());
    return output;
}

// An empty KeyCommand is also passed through here, so that a row without a command shows the same
// text wherever it is reset.
std::string CommandText(int segment, int module, const KeyCommand& command)
{
    std::string text;
    FormatCommandText(segment, module, command, text);
    return text;
}

std::string TargetText(int segment, int module, const KeyEntry& entry)
{
    return FormatTargetAddressText(segment, module, {entry.groupFlag, entry.targetSegment, entry.target},
                                   kFieldTextSize);
}

// The comment element of the key (kind 13), of entry e (14) or of its command (15).
struct KeyCommentElement {
    int kind;
    int table;
    int key;
    int slot;
    int command;
};

}  // namespace

// The group is current while its constructor runs, so the widgets made here become its children.
// RowFieldClicked and EditComment rely on that: they find the row through the field's parent.
KeyEntryRow::KeyEntryRow(int x, int y, int rowIndex) : Fl_Group(x, y, 600, kRowPitch), index(rowIndex)
{
    const std::string label = fmt::format("{} {:d}", LangText(Text::kTarget), rowIndex + 1);
    target = AddKeyField(x + 85, y + 8, 200, x, label.c_str(), kRowTarget);
    add = new Fl_Button(x + 295, y + 8, 30, 18, "+");
    add->copy_tooltip(LangText(Text::kAddEntry).c_str());
    add->callback(ViewRowCallback<ModuleKey, &ModuleKey::AddEntry>, IndexAsData(rowIndex));
    remove = new Fl_Button(x + 355, y + 8, 30, 18, "-");
    remove->copy_tooltip(LangText(Text::kDeleteThisEntry).c_str());
    remove->callback(ViewRowCallback<ModuleKey, &ModuleKey::DeleteEntry>, IndexAsData(rowIndex));
    entryComment = AddCommentField(x + 395, y + 8, 200, kRowEntryComment);
    for (int k = 0; k < 3; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        // The three command lines start at y + 32, y + 56 and y + 80; the last one ends at y + 98,
        // inside the row's height of 112.
        const int fieldY = y + 32 + 24 * k;
        // Commands get the field numbers 1 to 3, which must stay below kRowEntryComment for
        // RowFieldClicked to tell them from comments.
        commands[slot] = AddKeyField(x + 85, fieldY, 300, x, LangText(kPressTexts[k]).c_str(), kRowCommand + k);
        // These numbers run from 5 to 7. They only say "comment"; which command is meant,
        // EditComment finds by comparing the widget's address.
        commandComments[slot] = AddCommentField(x + 395, fieldY, 200, kRowCommandComment + k);
    }
    end();
}

// Builds the fixed part only: step buttons, caption, key comment, test buttons and an empty scroll
// area. The rows depend on the key and are made in Load.
ModuleKey::ModuleKey() : PoolGroup(0, 4, 630, 556)
{
    kind = kKeyViewKind;
    title = LangText(Text::kMKey);
    constexpr int kStepShortcuts[] = {FL_ALT + FL_Up, FL_ALT + FL_Left, FL_ALT + FL_Right, FL_ALT + FL_Down};
    for (int i = 0; i < 4; ++i) {
        auto* button = new Fl_Button(x() + 20 + 150 * i, y() + 16, 140, 18);
        button->copy_label(LangText(kKeyStepTexts[i]).c_str());
        button->shortcut(kStepShortcuts[i]);
        button->callback(ViewRowCallback<ModuleKey, &ModuleKey::StepClicked>, IndexAsData(i));
        stepButtons[static_cast<std::size_t>(i)] = button;
    }
    caption = new KIVLabel(x() + 20, y() + 40, 360, 18, nullptr);
    caption->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    keyComment = new KIVOutput(x() + 400, y() + 40, 210, 18);
    // This field sits directly in the view and not in a row, which is how EditComment recognizes
    // the key's own comment.
    keyComment->SetClickCallback(ViewCallback<ModuleKey, &ModuleKey::EditComment>, nullptr);
    keyComment->color(FL_WHITE);
    keyComment->copy_tooltip(LangText(Text::kComment).c_str());
    auto* testCaption = new KIVLabel(x() + 30, y() + 72, 60, 18, nullptr);
    testCaption->copy_label(LangText(Text::kTest).c_str());
    testCaption->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
    for (int k = 0; k < 3; ++k) {
        auto* button = new Fl_Button(x() + 90 + 130 * k, y() + 72, 120, 18);
        button->copy_label(LangText(kPressTexts[k]).c_str());
        button->callback(ViewRowCallback<ModuleKey, &ModuleKey::TestKey>, IndexAsData(k));
        testButtons[static_cast<std::size_t>(k)] = button;
    }
    scroll = new Fl_Scroll(x() + 4, y() + 96, w() - 4, 464);
    scroll->type(Fl_Scroll::VERTICAL);
    scroll->box(FL_ENGRAVED_FRAME);
    // Closes the scroll group so that later widgets do not land in it; rows are put in explicitly
    // by BuildEntryRow.
    scroll->end();
    end();
}

// Fills the view for one key. Only an own load takes over the segment and module; the other modes
// keep the address and bring in content from the clipboard, from defaults or from another source.
// The rows are built anew each time a load goes through.
void ModuleKey::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    if (mode == kViewLoadOwn) {
        segment = newSegment;
        module = newModule;
    }
    subIndex = newSubIndex;
    {
        AllModuleData& model = LiveModel();
        // The lock covers both the lookup and the reading of the identity, since the module
        // pointer comes from the unlocked getter. Without a module, one entry per key is assumed.
        auto lock = model.Lock();
        ModuleData* data = model.GetModuleUnlocked(segment, module);
        entriesPerKey = data != nullptr ? EntriesPerKey(*data->GetIdentity()) : 1;
    }
    if (mode == kViewLoadClipboard) {
        KeyCommandList pasted{};
        AllModuleData& model = LiveModel();
        GetKeyCommands(model, kPseudoSegmentId, kViewClipboardModuleId, 0, 0, pasted);
        // The check comes before any change to the key: a refused paste returns with the entries,
        // their continuation slots and the rows as they were.
        const int check = CheckKeyCommands(model, segment, module, Table(), Key(), pasted);
        if (check != KeyCheck::kFits) {
            ShowMessageBox(kErrorBox, KeyCheckRefusalText(check));
            return;
        }
        // The key's former continuation slot is given up before the new list is copied in, and
        // only after the check has accepted the paste.
        FreeTimedKeySlot(model, segment, module, Table(), Key());
        entries = pasted;
        CopyKeyCommands(model, kPseudoSegmentId, kViewClipboardModuleId, 0, 0, pasted, segment, module, Table(), Key(),
                        entries, static_cast<int>(PoolKey()));
    } else {
        ReadEntries(mode);
    }
    const std::string name = KeyName(Table(), Key());
    title = FormatLangText(Text::kMKey, module, name);
    ShowKeyCaption();
    ShowComment(*keyComment, CommentKind::kKey, 0, 0, mode);
    for (KeyEntryRow* row : rows) {
        scroll->remove(row);
        delete row;
    }
    rows.clear();
    scroll->scroll_to(0, 0);
    // A module with one entry per key gets a single pass; otherwise the whole list is walked until
    // the first entry that is not valid.
    const int shown = entriesPerKey == 1 ? 1 : kKeyListLength;
    for (int i = 0; i < shown; ++i) {
        const bool present = entries[static_cast<std::size_t>(i)].valid != 0;
        // The first row is built even for an empty key, so there is a place to enter something.
        // With entries 0 and 1 valid, rows 0 and 1 appear and the walk ends at 2.
        if (present || i == 0)
            BuildEntryRow(i);
        if (present || mode == kViewLoadDefaults)
            FillEntryRow(i, mode);
        if (!present)
            break;
    }
    // Only content read from the view's own module counts as unchanged; after the other modes the
    // flag is left alone here.
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

// The list is emptied first, so nothing of the previous key remains where the read fills nothing
// in. The mode decides the source module; table and key are the view's own in each case.
void ModuleKey::ReadEntries(int mode)
{
    entries = KeyCommandList{};
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    GetKeyCommands(LiveModel(), source.segment, source.module, Table(), Key(), entries);
}

void ModuleKey::ShowKeyCaption()
{
    UsageText usage(100, 300);
    DescribeKeyUsage(LiveModel(), Table(), Key(), usage, true, segment, module);
    std::string text = fmt::format("{} {}", LangText(Text::kPanelKey), KeyName(Table(), Key()));
    if (!usage.shortText.empty())
        text += " : " + usage.shortText;
    // The limit counts bytes and applies to the label only; the tooltip carries the long text.
    if (text.size() > kCaptionMax)
        text.resize(kCaptionMax);
    caption->copy_label(text.c_str());
    // Passing null clears the tooltip, so the text of the key shown before does not linger.
    caption->copy_tooltip(usage.longText.empty() ? nullptr : usage.longText.c_str());
}

// Finds where the comment store keeps an element. Each key holds two entries, so entry 3 is slot 1
// of the key that EntryHolder names for it, reached through the links in the list. The key's own
// comment uses slot 0 of the key itself.
std::pair<KeyPosition, int> ModuleKey::CommentPlace(int elementKind, int entry) const
{
    if (elementKind == CommentKind::kKey)
        return {KeyPosition{Table(), Key()}, 0};
    return {EntryHolder(entries, {Table(), Key()}, entry), entry % 2};
}

// Shows one comment, but is not a pure display call: in defaults mode it also erases the comment
// in the store. Any caller that passes the mode on, such as FillEntryRow, therefore changes stored
// data.
void ModuleKey::ShowComment(KIVOutput& field, int elementKind, int entry, int command, int mode)
{
    const auto [holder, slot] = CommentPlace(elementKind, entry);
    AllModuleData& model = LiveModel();
    std::string text;
    if (mode == kViewLoadDefaults) {
        // The comment is remembered before the write, while the store still holds the earlier
        // text.
        RememberComment(elementKind, holder.table, holder.key, slot, command);
        SetSubElementComment(model, segment, module, elementKind, holder.table, holder.key, slot, command, "");
    } else {
        GetSubElementComment(model, segment, module, elementKind, holder.table, holder.key, slot, command, text,
                             kViewCommentShownBytes);
    }
    ShowCommentOrHint(field, text);
}

// Copies the key's comment and those of its entries and commands into the clipboard store,
// stopping at the first entry that is not valid.
void ModuleKey::StoreComments(ViewStore& store)
{
    const auto put = [&](int elementKind, int entry, int command) {
        const auto [holder, slot] = CommentPlace(elementKind, entry);
        std::string text;
        GetSubElementComment(LiveModel(), segment, module, elementKind, holder.table, holder.key, slot, command, text,
                             kViewCommentShownBytes);
        // In the clipboard the key is A1; entries beyond the second keep the continuation keys
        // their links name, where a paste reads them.
        const KeyPosition clip = entry < 2 || elementKind == CommentKind::kKey ? KeyPosition{0, 0} : holder;
        store.SubComment(elementKind, clip.table, clip.key, slot, command, text);
    };
    put(CommentKind::kKey, 0, 0);
    for (int i = 0; i < RowCount() && entries[static_cast<std::size_t>(i)].valid != 0; ++i) {
        put(CommentKind::kKeyEntry, i, 0);
        for (int k = 0; k < 3; ++k)
            put(CommentKind::kKeyAction, i, k);
    }
}

// Returns row i, making it if it does not exist yet. New rows are appended, so callers must ask
// for them in order, with i no larger than RowCount().
KeyEntryRow* ModuleKey::BuildEntryRow(int i)
{
    if (i < RowCount())
        return rows[static_cast<std::size_t>(i)];
    // Only the last row may offer "+", because entries are added at the end. DeleteEntry brings
    // the button back when this row becomes the last again.
    if (!rows.empty())
        rows.back()->add->hide();
    Fl_Group* current = Fl_Group::current();
    // With no current group, FLTK does not attach the new row to whatever group happens to be
    // open; the former one is restored afterwards and the row is inserted by hand.
    Fl_Group::current(nullptr);
    // Scrolling moves the children themselves, so the scrolled distance is subtracted. Unscrolled,
    // row 2 lies 12 + 2 * 112 = 236 pixels below the top of the area.
    auto* row = new KeyEntryRow(scroll->x() + 13, scroll->y() + 12 + i * kRowPitch - scroll->yposition(), i);
    Fl_Group::current(current);
    for (int k = 0; k < 3; ++k)
        row->commands[static_cast<std::size_t>(k)]->value(CommandText(segment, module, KeyCommand{}).c_str());
    ShowCommentOrHint(*row->entryComment, "");
    for (KIVOutput* comment : row->commandComments)
        ShowCommentOrHint(*comment, "");
    // Stays inactive until the entry has content: EditCommand activates it with the first command,
    // FillEntryRow when a stored entry is shown.
    row->add->deactivate();
    // Position i puts the row behind the earlier rows and ahead of the scroll area's own
    // scrollbars, which are children too.
    scroll->insert(*row, i);
    rows.push_back(row);
    // Must follow the push_back, since ShowRowButtons looks the row up by its index.
    ShowRowButtons(i);
    scroll->redraw();
    return row;
}

void ModuleKey::ShowRowButtons(int i)
{
    KeyEntryRow* row = rows[static_cast<std::size_t>(i)];
    // With two entries per key only row 0 offers "+"; with the full list length every row but the
    // last possible one may. One entry per key never shows it.
    const bool addShown = i + 1 < entriesPerKey && (i == 0 || entriesPerKey == kKeyListLength);
    addShown ? row->add->show() : row->add->hide();
    // The first entry cannot be removed, which matches the guard in DeleteEntry.
    i > 0 ? row->remove->show() : row->remove->hide();
}

// Shows entry i in its row, which must already exist. The comments are read from the store, so
// callers that move or write comments do so before calling this.
void ModuleKey::FillEntryRow(int i, int mode)
{
    KeyEntryRow* row = rows[static_cast<std::size_t>(i)];
    const KeyEntry& entry = entries[static_cast<std::size_t>(i)];
    row->add->activate();
    row->target->value(TargetText(segment, module, entry).c_str());
    ShowComment(*row->entryComment, CommentKind::kKeyEntry, i, 0, mode);
    for (int k = 0; k < 3; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        row->commands[slot]->value(CommandText(segment, module, entry.commands[slot]).c_str());
        ShowComment(*row->commandComments[slot], CommentKind::kKeyAction, i, k, mode);
    }
    row->redraw();
}

// Lets the user choose the target of entry i. True means there is a target to give commands to;
// cancelling or a target of 0xFF gives false, and RowFieldClicked then does not go on to the
// command editor.
bool ModuleKey::EditTarget(int i)
{
    KeyEntry& entry = entries[static_cast<std::size_t>(i)];
    const std::string heading = fmt::format("{} {} {} {:d}", LangText(Text::kPanelKey), KeyName(Table(), Key()),
                                            LangText(Text::kTarget), i + 1);
    CommandTargetBytes target{entry.groupFlag, entry.targetSegment, entry.target};
    ViewDialogScope scope(*this);
    if (!InstalledToolWindows().SelectCommandTarget(segment, module, target, heading, 0)) {
        scope.IgnoreNextEscape();
        return false;
    }
    entry.groupFlag = target[0];
    entry.targetSegment = target[1];
    entry.target = target[2];
    SetChanged(true);
    KeyEntryRow* row = rows[static_cast<std::size_t>(i)];
    row->target->value(TargetText(segment, module, entry).c_str());
    if (entry.groupFlag != 0 && entry.target == kNoGroupNumber)
        ShowMessageBox(kWarningBox, LangText(Text::kGroup3AddressesEveryModuleOf));
    // The new target may not accept the old commands. The result has one bit per press: 5 means
    // the first and third command were dropped, and just these two fields are reset.
    const int dropped = DropIncompatibleCommands(entry);
    for (int k = 0; k < 3; ++k)
        if ((dropped >> k & 1) != 0)
            row->commands[static_cast<std::size_t>(k)]->value(CommandText(segment, module, KeyCommand{}).c_str());
    return entry.target != 0xFF;
}

void ModuleKey::EditCommand(int i, int k)
{
    KeyEntry& entry = entries[static_cast<std::size_t>(i)];
    KeyCommand& command = entry.commands[static_cast<std::size_t>(k)];
    KeyEntryRow* row = rows[static_cast<std::size_t>(i)];
    const std::string heading = fmt::format("{} {} {} {:d}", LangText(Text::kPanelKey), KeyName(Table(), Key()),
                                            LangText(Text::kTarget), i + 1);
    const CommandRecord current{command.code, command.param1, command.param2};
    CommandRecord edited = current;
    // Segment 0 in an entry stands for the module's own segment, so the editor gets the real
    // number.
    const int targetSegment = entry.targetSegment == 0 ? segment : entry.targetSegment;
    ViewDialogScope scope(*this);
    if (InstalledToolWindows().ShowCommandEditor(segment, module, targetSegment, entry.target, entry.groupFlag, heading,
                                                 CommandEditorFlag::kSlotMode, edited, &current)) {
        command = {edited[0], edited[1], edited[2]};
        row->commands[static_cast<std::size_t>(k)]->value(CommandText(segment, module, command).c_str());
        SetChanged(true);
    } else if (scope.ViewLives()) {
        // The view can disappear while the editor is open. This branch touches it only if it still
        // lives; otherwise the method returns at once, because entry, command and row belong to
        // the view.
        IgnoreNextEscape();
    } else {
        return;
    }
    const bool anyCommand = !EntryLacksCommand(entry);
    // An entry counts as present only while it has a command. Clearing its last one sets valid to
    // 0, and the loops that stop at the first invalid entry then end here.
    entry.valid = anyCommand ? 1 : 0;
    anyCommand ? row->add->activate() : row->add->deactivate();
}

void ModuleKey::RowFieldClicked(KIVOutput& field, int what)
{
    auto* row = dynamic_cast<KeyEntryRow*>(field.parent());
    if (row == nullptr)
        return;
    if (what == kRowTarget) {
        EditTarget(row->index);
    } else if (what < kRowEntryComment) {
        // A command needs a target first. An empty target field opens the target dialog before the
        // command editor, and giving up there ends the click.
        if (row->target->size() == 0 && !EditTarget(row->index))
            return;
        // Field numbers 1 to 3 become presses 0 to 2.
        EditCommand(row->index, what - kRowCommand);
    } else {
        EditComment(field);
    }
}

void ModuleKey::EditComment(KIVOutput& field)
{
    int elementKind = CommentKind::kKey;
    int entry = 0;
    int command = 0;
    // For the key comment the parent is the view, the cast yields null and the preset values stay.
    // For an entry comment no command field matches, so command remains 0.
    if (auto* row = dynamic_cast<KeyEntryRow*>(field.parent())) {
        entry = row->index;
        elementKind = &field == row->entryComment ? CommentKind::kKeyEntry : CommentKind::kKeyAction;
        for (int k = 0; k < 3; ++k)
            if (&field == row->commandComments[static_cast<std::size_t>(k)])
                command = k;
    }
    const KeyPosition holder = elementKind == CommentKind::kKey ? KeyPosition{Table(), Key()}
                                                               : EntryHolder(entries, {Table(), Key()}, entry);
    const int slot = elementKind == CommentKind::kKey ? 0 : entry % 2;
    ViewDialogScope scope(*this);
    // Mind the order of the arguments: the holder's table is the element number and its key the
    // sub number, with the view's pool key between them.
    if (!EditSubElementComment(elementKind, holder.table, PoolKey(), holder.key, slot, command)) {
        scope.IgnoreNextEscape();
        return;
    }
    SetChanged(true);
    // Reads the text back from the store, where the dialog has already put it.
    ShowComment(field, elementKind, entry, command, 0);
}

// Adds an empty row after entry c and returns false if there is no room. PasteEntry uses it to
// prepare the place for the pasted entry.
bool ModuleKey::AddEntry(int c)
{
    if (RowCount() > kRowsWithoutScrolling)
        scroll->scroll_to(0, 0);
    if (c + 1 >= kKeyListLength)
        return false;
    // Keys hold entries in pairs, so after an odd c the next entry starts a new key. Going from
    // entry 0 to 1 needs nothing; going from 1 to 2 needs a free continuation key.
    if (c % 2 == 1) {
        const KeyPosition holder = EntryHolder(entries, {Table(), Key()}, c);
        // Stays -1 when the module is not found, which is then handled like having no free slot.
        int slot = -1;
        {
            AllModuleData& model = LiveModel();
            auto lock = model.Lock();
            if (ModuleData* data = model.GetModuleUnlocked(segment, module))
                slot = data->FindTimedKeySlot(holder.table, holder.key);
        }
        if (slot < 0) {
            ShowMessageBox(kInformationBox, LangText(Text::kNoContinuationKeyIsFreeFor));
            return false;
        }
        KeyEntry& lead = entries[static_cast<std::size_t>(c)];
        // The link sits in the second entry of the pair. EntryHolder needs it to find the key of
        // the following entries, so it has to be set before their comments are read or written.
        lead.linkFlag = 1;
        lead.linkTable = kContinuationTable;
        lead.linkKey = static_cast<std::uint8_t>(slot);
        // EditTarget treats 0xFF as no target; an entry that carries a link is not left with that
        // value.
        if (lead.target == 0xFF)
            lead.target = 0;
        // Clears what an earlier entry may have left at this place; c + 1 is within the list
        // because of the check at the top.
        entries[static_cast<std::size_t>(c + 1)] = KeyEntry{};
    }
    BuildEntryRow(c + 1);
    SetChanged(true);
    ScrollToLastRow();
    return true;
}

void ModuleKey::ScrollToLastRow()
{
    if (RowCount() > kRowsWithoutScrolling)
        scroll->scroll_to(0, RowCount() * kRowPitch - scroll->h());
}

// Copies the four comments of an entry: element 0 is the entry's own, elements 1 to 3 those of
// commands 0 to 2. Only the target's old texts are remembered, and the source keeps its texts
// until it is overwritten or cleared.
void ModuleKey::MoveEntryComments(int from, int to)
{
    AllModuleData& model = LiveModel();
    const KeyPosition source = EntryHolder(entries, {Table(), Key()}, from);
    const KeyPosition target = EntryHolder(entries, {Table(), Key()}, to);
    for (int element = 0; element < 4; ++element) {
        const int elementKind = element == 0 ? CommentKind::kKeyEntry : CommentKind::kKeyAction;
        const int command = element == 0 ? 0 : element - 1;
        std::string text;
        GetSubElementComment(model, segment, module, elementKind, source.table, source.key, from % 2, command, text);
        RememberComment(elementKind, target.table, target.key, to % 2, command);
        SetSubElementComment(model, segment, module, elementKind, target.table, target.key, to % 2, command, text);
    }
}

void ModuleKey::ClearEntryComments(int entry)
{
    AllModuleData& model = LiveModel();
    const KeyPosition holder = EntryHolder(entries, {Table(), Key()}, entry);
    for (int element = 0; element < 4; ++element) {
        const int elementKind = element == 0 ? CommentKind::kKeyEntry : CommentKind::kKeyAction;
        const int command = element == 0 ? 0 : element - 1;
        RememberComment(elementKind, holder.table, holder.key, entry % 2, command);
        SetSubElementComment(model, segment, module, elementKind, holder.table, holder.key, entry % 2, command, "");
    }
}

// Removes entry r and closes the gap in the list, the comments and the rows. Deleting entry 1 of 0
// to 3 moves 2 to 1 and 3 to 2, then drops place 3.
void ModuleKey::DeleteEntry(int r)
{
    if (r <= 0 || r >= RowCount())
        return;
    const int last = RemoveEntry(entries, r);
    // Must run upwards, so that each comment is read before the next one overwrites it. The row is
    // filled after the move because it reads from the store.
    for (int j = r + 1; j <= last; ++j) {
        MoveEntryComments(j, j - 1);
        FillEntryRow(j - 1, 0);
    }
    // Has to happen before the link is cut below, since the holder of this place is found through
    // that link.
    ClearEntryComments(last);
    // An even place is the first in its key, so that continuation key is now empty. With last = 2,
    // entry 1 loses its link and the slot is freed.
    if (last % 2 == 0 && last > 0) {
        entries[static_cast<std::size_t>(last - 1)].linkFlag = 0;
        const KeyPosition lead = EntryHolder(entries, {Table(), Key()}, last - 1);
        FreeTimedKeySlot(LiveModel(), segment, module, lead.table, lead.key);
    }
    // The last row goes, and with it an empty row added after it that never got an entry.
    while (RowCount() > last) {
        KeyEntryRow* removed = rows.back();
        rows.pop_back();
        scroll->remove(removed);
        // This may run inside the callback of the row's own "-" button, so FLTK is asked to delete
        // the row later instead of destroying a widget still in use.
        Fl::delete_widget(removed);
    }
    ShowRowButtons(last - 1);
    SetChanged(true);
    ScrollToLastRow();
    scroll->redraw();
}

// Puts one entry with its four comments on the clipboard. An entry that is not valid leaves the
// clipboard as it was.
void ModuleKey::CopyEntry(int r)
{
    KeyEntry record = entries[static_cast<std::size_t>(r)];
    if (record.valid == 0)
        return;
    // The record is a copy, so the link in the view's list is kept; alone on the clipboard, the
    // entry continues nowhere.
    record.linkFlag = 0;
    // The clipboard holds the entry as the first entry of key A1.
    ViewStore clipboard(*this, true);
    clipboard.Write(record, SetKeyCommand, 0, 0, 0);
    const KeyPosition holder = EntryHolder(entries, {Table(), Key()}, r);
    for (int element = 0; element < 4; ++element) {
        const int elementKind = element == 0 ? CommentKind::kKeyEntry : CommentKind::kKeyAction;
        const int command = element == 0 ? 0 : element - 1;
        std::string text;
        GetSubElementComment(LiveModel(), segment, module, elementKind, holder.table, holder.key, r % 2, command, text);
        clipboard.SubComment(elementKind, 0, 0, 0, command, text);
    }
    // Marks the content as a single entry, which is what RowMenuItemActive checks before it
    // enables pasting.
    clipboard.ClipboardStep([](AllModuleData& model, int, int) { SetClipboardKind(model, kClipboardKeyEntry); });
}

// Appends the clipboard's entry after the last valid one, whichever row was clicked. Nothing
// happens when the key is full or no continuation key is free.
void ModuleKey::PasteEntry()
{
    const int i = CountPresentEntries(entries);
    if (i >= kKeyListLength || i >= entriesPerKey)
        return;
    // Creates the row and, where needed, the link to a continuation key. Entry 0 needs neither,
    // because Load always builds the first row.
    if (i > 0 && !AddEntry(i - 1))
        return;
    AllModuleData& model = LiveModel();
    KeyEntry pasted;
    GetKeyCommand(model, kPseudoSegmentId, kViewClipboardModuleId, 0, 0, 0, pasted);
    KeyEntry& entry = entries[static_cast<std::size_t>(i)];
    entry.valid = 1;
    entry.groupFlag = pasted.groupFlag;
    entry.targetSegment = pasted.targetSegment;
    entry.target = pasted.target;
    entry.commands = pasted.commands;
    entry.linkFlag = 0;
    // Looked up only after AddEntry, because the holder of a later entry depends on the link set
    // there.
    const KeyPosition holder = EntryHolder(entries, {Table(), Key()}, i);
    for (int element = 0; element < 4; ++element) {
        const int elementKind = element == 0 ? CommentKind::kKeyEntry : CommentKind::kKeyAction;
        const int command = element == 0 ? 0 : element - 1;
        std::string text;
        GetSubElementComment(model, kPseudoSegmentId, kViewClipboardModuleId, elementKind, 0, 0, 0, command, text);
        RememberComment(elementKind, holder.table, holder.key, i % 2, command);
        SetSubElementComment(model, segment, module, elementKind, holder.table, holder.key, i % 2, command, text);
    }
    FillEntryRow(i, 0);
    SetChanged(true);
}

bool ModuleKey::CheckPlausibility()
{
    bool fits = true;
    // Starts at 1: the first entry may be empty, as a key without any function is allowed. Each
    // further row needs both a target and a command.
    for (int i = 1; i < RowCount(); ++i) {
        KeyEntryRow* row = rows[static_cast<std::size_t>(i)];
        const KeyEntry& entry = entries[static_cast<std::size_t>(i)];
        const bool noTarget = row->target->size() == 0;
        const bool noCommand = EntryLacksCommand(entry);
        // Rows that have been completed since the last check get their normal colour back. All
        // rows are marked before the one message appears.
        row->target->labelcolor(noTarget ? kMissingColor : FL_FOREGROUND_COLOR);
        for (KIVOutput* command : row->commands)
            command->labelcolor(noCommand ? kMissingColor : FL_FOREGROUND_COLOR);
        fits = fits && !noTarget && !noCommand;
    }
    if (!fits)
        ShowMessageBox(kErrorBox, LangText(Text::kIncompleteEntriesAreMarkedRed));
    if (parent() != nullptr)
        parent()->redraw();
    return fits;
}

// The own module takes the whole list, spread over its continuation keys, when it differs from
// the list the module holds; the clipboard holds it as key A1 with its comments.
void ModuleKey::SaveContent(bool toClipboard)
{
    ViewStore store(*this, toClipboard);
    // The clipboard holds the key as A1, its timed slots free for the key a paste fills.
    store.ClipboardStep([](AllModuleData& model, int s, int id) { ResetTimedKeySlots(model, s, id); });
    const KeyPosition at = toClipboard ? KeyPosition{0, 0} : KeyPosition{Table(), Key()};
    // The first function reads the held list for the comparison and reports failure when
    // GetKeyCommands returns a negative number; the second writes the whole list.
    store.Put(
        entries,
        [](AllModuleData& m, int s, int id, int table, int key, KeyCommandList& held) {
            return GetKeyCommands(m, s, id, table, key, held) >= 0;
        },
        [](AllModuleData& m, int s, int id, int table, int key, const KeyCommandList& list) {
            SetKeyCommands(m, s, id, table, key, list);
        },
        at.table, at.key);
    // Only the clipboard needs this step: comments of the own module go to the store as soon as
    // they are edited.
    if (toClipboard)
        StoreComments(store);
    store.Finish();
}

// Buttons 0 to 3 become table back, key back, key forward and table forward.
void ModuleKey::StepClicked(int step) { StepKey(step == 0 || step == 3, step < 2); }

void ModuleKey::StepKey(bool tableStep, bool backward)
{
    OfferedKeys offered;
    {
        AllModuleData& model = LiveModel();
        // Held only for the table count and released before the key mask is queried. If the module
        // is missing, the default of OfferedKeys stays.
        auto lock = model.Lock();
        if (ModuleData* data = model.GetModuleUnlocked(segment, module))
            offered.baseTables = data->GetIdentity()->GetBaseKeyTableCount();
    }
    offered.deviceMask = GetIPortKeyMask(LiveModel(), segment, module);
    // The leading colons pick the free function, which the method of the same name would otherwise
    // hide.
    const KeyPosition next = ::StepKey(offered, {Table(), Key()}, tableStep, backward);
    // Table and key are packed into one number: B3 is 1 * 16 + 2 = 18.
    SwitchSubView(kKeyViewKind, next.table * 16 + next.key);
}

// Queues a request naming only the module, the key and the kind of press. It carries no entries,
// so changes that exist only in this view are not part of the test.
void ModuleKey::TestKey(int press)
{
    if (!QueryConnected()) {
        ShowMessageBox(kInformationBox, LangText(Text::kNotConnectedToBus));
        return;
    }
    SendRequestMailbox.Push({SendRequestKind::TestKey, static_cast<std::uint8_t>(segment),
                             static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(subIndex),
                             static_cast<std::uint8_t>(press)});
}

bool ModuleKey::KeyMenuItemActive(int item) const
{
    return item != 1 || ClipboardHasKind(LiveModel(), kClipboardWholeKey);
}

bool ModuleKey::RowMenuItemActive(int r, int item) const
{
    if (item == 1)
        return ClipboardHasKind(LiveModel(), kClipboardKeyEntry);
    // Copying is always offered; cutting and deleting are not offered for the first entry, which
    // DeleteEntry would refuse anyway.
    return item == 0 || r > 0;
}

void ModuleKey::RunKeyMenuItem(int item)
{
    FILE_LOG->info("cb_keyMenu {}", item);
    switch (item) {
    case 0: Copy(); break;
    case 1: Paste(); break;
    case 2: Cut(); break;
    case 3: Delete(); break;
    default: break;
    }
}

void ModuleKey::RunRowMenuItem(int r, int item)
{
    FILE_LOG->info("cb_keyEntryMenu {} {}", r, item);
    switch (item) {
    case 0: CopyEntry(r); break;
    case 1: PasteEntry(); break;
    case 2:
        // The copy must come first, since deleting moves the following entry into place r.
        CopyEntry(r);
        DeleteEntry(r);
        break;
    case 3: DeleteEntry(r); break;
    default: break;
    }
}

// Shows the menu of row r, or the key's own menu when r is negative, at the mouse position.
void ModuleKey::PopupMenu(int r)
{
    const std::string name = KeyName(Table(), Key());
    // The menu items point into these strings, so they must live until the popup has returned.
    std::array<std::string, 4> labels;
    // The fifth item stays zeroed, as FLTK needs an empty item to end the menu.
    Fl_Menu_Item items[5] = {};
    for (int item = 0; item < 4; ++item) {
        const auto slot = static_cast<std::size_t>(item);
        // Pasting appends and does not act on the clicked row, so its label names only the key;
        // the others read like "A1.2".
        const bool numbered = r >= 0 && item != 1;
        labels[slot] = numbered ? fmt::format("{} {}.{:d}", LangText(kRowMenuTexts[item]), name, r + 1)
                                : fmt::format("{} {}", LangText(r >= 0 ? kRowMenuTexts[item] : kKeyMenuTexts[item]), name);
        items[slot].text = labels[slot].c_str();
        items[slot].labelsize_ = 16;
        const bool active = r >= 0 ? RowMenuItemActive(r, item) : KeyMenuItemActive(item);
        if (!active)
            items[slot].flags = FL_MENU_INACTIVE;
    }
    const Fl_Menu_Item* chosen = items[0].popup(Fl::event_x(), Fl::event_y());
    if (chosen == nullptr)
        return;
    // The popup returns a pointer into items, so the difference is the item number.
    const int item = static_cast<int>(chosen - items);
    r >= 0 ? RunRowMenuItem(r, item) : RunKeyMenuItem(item);
}

// A press anywhere takes the focus. A right click on free space opens a menu: the entry's menu
// within a row, the key's menu elsewhere. On a visible field or button it is passed on as usual.
int ModuleKey::handle(int event)
{
    if (event == FL_PUSH) {
        Fl::focus(this);
        PoolGroup::handle(FL_FOCUS);
        if (Fl::event_button() == FL_RIGHT_MOUSE) {
            for (KeyEntryRow* row : rows) {
                if (!Fl::event_inside(row))
                    continue;
                for (int c = 0; c < row->children(); ++c)
                    if (row->child(c)->visible() && Fl::event_inside(row->child(c)))
                        return PoolGroup::handle(event);
                PopupMenu(row->index);
                return 1;
            }
            for (int c = 0; c < children(); ++c) {
                Fl_Widget* child = this->child(c);
                // The scroll area is left out, because otherwise the free space below the rows
                // would never open the key's menu.
                if (child != scroll && child->visible() && Fl::event_inside(child))
                    return PoolGroup::handle(event);
            }
            PopupMenu(-1);
            return 1;
        }
    }
    return PoolGroup::handle(event);
}

PoolGroup* MakeModuleKey() { return new ModuleKey(); }

// A check result without a reason of its own gives just the general sentence that the key cannot
// be pasted.
std::string KeyCheckRefusalText(int check)
{
    const int reason = check == KeyCheck::kNoSecondAction ? Text::kModuleHoldsOneEntryPerKey
                       : check == KeyCheck::kNoLinks      ? Text::kModuleContinuesNoKeyInFurther
                       : check == KeyCheck::kTooFewSlots  ? Text::kModuleHasTooFewFreeContinuation
                                                          : 0;
    return LangText(Text::kKeyCannotBePasted) + (reason != 0 ? LangText(reason) : "");
}

// Opens the key view for the module of the view that contains the widget. Returns 0 without
// opening anything when the widget lies in no such view, otherwise 1.
int OpenKeyViewAtKey(Fl_Widget* widget, int sub)
{
    PoolGroup* view = FindPoolGroupOf(widget);
    if (view == nullptr)
        return 0;
    OpenAllocPoolGroup(view->segment, view->module, kKeyViewKind, 0, sub, ModuleArea(), sub);
    return 1;
}

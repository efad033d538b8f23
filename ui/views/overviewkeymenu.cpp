// overviewkeymenu.cpp — the overview's key menu: key and key-table transfers through the clipboard module, and key tests.
#include "ui/views/overviewkeymenu.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "database/segmentdata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewstore.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "ui/projecttree/componentmodules.h"
#include "ui/kit/messageboxes.h"
#include "ui/views/modulekey.h"
#include "ui/views/viewstexts.h"

namespace {

// Builds the popup entries for one key, packs the key's position and an operation into each
// entry's value, and runs the entry the user picks. Copy takes commands from the view's module to
// a clipboard module in the live model and paste takes them back, both through CopyKeyMenuPlace;
// cut is a copy followed by a delete. After a change the view is reloaded, the project is marked
// edited and, when connected, a send request is queued. Key tests leave the model alone and only
// queue a request.
constexpr int kKeyMenuKeyEntryTexts[] = {Text::kCopyKey, Text::kPasteKey, Text::kCutKey, Text::kDeleteKey};     // copy, paste, cut, delete the key
constexpr int kKeyMenuTableEntryTexts[] = {Text::kCopyKeyTable, Text::kPasteKeyTable, Text::kCutKeyTable, Text::kDeleteKeyTable};   // the same for the key table
// Indexed by KeyMenuStep. The 0 for copy is not read, because RunKeyMenuStep skips the held-key
// check for copy.
constexpr int kKeyMenuRefusedTexts[] = {0, Text::kKeyIsOpenInKeyViewItCannot, Text::kKeyIsOpenInKeyView, Text::kKeyIsOpenInKeyViewIt};           // a key view holds the key: paste, cut, delete
constexpr int kKeyMenuPressTexts[] = {Text::kShort, Text::kPressed, Text::kReleased};
constexpr int kKeyMenuLastDeviceKeyTable = 8;

// The values index the text arrays above and must follow the order of the operation codes, since a
// step is computed as (operation - kCopyKey) % 4.
enum KeyMenuStep { kKeyMenuCopy = 0, kKeyMenuPaste = 1, kKeyMenuCut = 2, kKeyMenuDelete = 3 };

struct KeyMenuPlace {
    int segment;
    int module;
    int table;
    int key;   // -1: the whole table
};

char KeyMenuTableLetter(int table) { return static_cast<char>('A' + table); }

// The first key of the place whose key view is in the view pool; -1 when none.
int KeyMenuKeyHeldByView(const KeyMenuPlace& place)
{
    // A whole table checks its keys one by one, so a single pooled key view is enough to block the
    // table.
    const int first = place.key < 0 ? 0 : place.key;
    const int last = place.key < 0 ? kKeysPerTable - 1 : place.key;
    for (int key = first; key <= last; ++key)
        if (FindPoolGroupByKey(MakePoolKey(place.segment, place.module, kKeyViewKind, place.table * 16 + key)) != nullptr)
            return key;
    return -1;
}

// Replaces the target's commands by the source's, with their comments; false (and the user
// told why) when the target cannot take them.
bool CopyKeyMenuPlace(const KeyMenuPlace& source, const KeyMenuPlace& target)
{
    AllModuleData& model = LiveModel();
    const bool wholeTable = source.key < 0;
    // A single key uses only lists[0], whatever its own key number is; a whole table uses one list
    // per key.
    KeyTableLists lists{};
    if (wholeTable)
        GetKeyTable(model, source.segment, source.module, source.table, lists);
    else
        GetKeyCommands(model, source.segment, source.module, source.table, source.key, lists[0]);
    // The check comes before the delete below, so a refusal returns with the target's commands
    // still in place.
    const int check = wholeTable ? CheckKeyTable(model, target.segment, target.module, target.table, lists)
                                 : CheckKeyCommands(model, target.segment, target.module, target.table, target.key, lists[0]);
    if (check != KeyCheck::kFits) {
        ShowMessageBox(kErrorBox, KeyCheckRefusalText(check));
        return false;
    }
    // From here the target is being replaced. The source's commands were already read into lists,
    // and a target key of -1 stands for the whole table.
    DeleteKeyCommands(model, target.segment, target.module, target.table, target.key);
    const int keys = wholeTable ? kKeysPerTable : 1;
    // CopyKeyCommands gets both the source's list and a separate list for the target. Only the
    // target's list is stored after the loop, so the Set calls must stay behind it.
    KeyTableLists copied = lists;
    for (int k = 0; k < keys; ++k) {
        const auto i = static_cast<std::size_t>(k);
        CopyKeyCommands(model, source.segment, source.module, source.table, wholeTable ? k : source.key, lists[i],
                        target.segment, target.module, target.table, wholeTable ? k : target.key, copied[i], -1);
    }
    if (wholeTable)
        SetKeyTable(model, target.segment, target.module, target.table, copied);
    else
        SetKeyCommands(model, target.segment, target.module, target.table, target.key, copied[0]);
    return true;
}

void RunKeyMenuStep(PoolGroup& view, KeyMenuStep step, int table, int key)
{
    const KeyMenuPlace own{view.segment, view.module, table, key};
    // The clipboard has one fixed place: a single key lands in table 0, key 0, wherever it came
    // from. Copying C4 and pasting on A2 therefore writes to and reads from the same spot.
    const KeyMenuPlace clipboard{kPseudoSegmentId, kViewClipboardModuleId, 0, key < 0 ? -1 : 0};
    // Copy only reads the view's own keys, so it may run while a key view holds one of them.
    if (step != kKeyMenuCopy) {
        if (const int held = KeyMenuKeyHeldByView(own); held >= 0) {
            ShowMessageBox(kErrorBox, FormatLangText(kKeyMenuRefusedTexts[step], KeyMenuTableLetter(table), held + 1));
            return;
        }
    }
    ShowWaitCursor();
    AllModuleData& model = LiveModel();
    if (step == kKeyMenuCopy || step == kKeyMenuCut) {
        bool copied = false;
        // The lambda reports through the captured flag, which is read right after the step. The
        // clipboard kind is set only after a successful copy, because that kind decides which
        // paste entry is active.
        ViewStore(view, true).ClipboardStep([&](AllModuleData& into, int, int) {
            ResetTimedKeySlots(into, clipboard.segment, clipboard.module);
            copied = CopyKeyMenuPlace(own, clipboard);
            if (copied)
                SetClipboardKind(into, key < 0 ? kClipboardKeyTable : kClipboardWholeKey);
        });
        // A cut whose copy was refused stops here, before the delete, so the commands are not
        // lost.
        if (!copied)
            return;
    }
    if (step == kKeyMenuPaste && !CopyKeyMenuPlace(clipboard, own))
        return;
    // Paste needs no delete here: CopyKeyMenuPlace has already cleared the target.
    if (step == kKeyMenuCut || step == kKeyMenuDelete)
        DeleteKeyCommands(model, own.segment, own.module, table, key);
    // Copy leaves the view's own module as it was, so it needs no reload, no edited mark and no
    // send request.
    if (step == kKeyMenuCopy)
        return;
    view.Load(view.segment, view.module, view.subIndex, kViewLoadOwn);
    MarkProjectEdited();
    // Offline the change stays in the project only. Online the segment's flag is set before the
    // request is queued.
    if (QueryConnected()) {
        SetSegmentFlags(model, own.segment, SegmentFlag::kProgrammingPending);
        SendRequestMailbox.Push({SendRequestKind::SendData,
                                 static_cast<std::uint8_t>(own.segment), static_cast<std::uint8_t>(own.module), 0, 0});
    }
}

void TestOverviewKey(const PoolGroup& view, int sub, int press)
{
    SendRequestMailbox.Push({SendRequestKind::TestKey, static_cast<std::uint8_t>(view.segment),
                             static_cast<std::uint8_t>(view.module), static_cast<std::uint8_t>(sub),
                             static_cast<std::uint8_t>(press)});
}

}  // namespace

std::vector<OverviewKeyMenuEntry> OverviewKeyMenuEntries(int table, int key)
{
    const int sub = table * 16 + key;
    const std::string keyName = fmt::format("{:c}{:d}", KeyMenuTableLetter(table), key + 1);
    const std::string tableName(1, KeyMenuTableLetter(table));
    const bool connected = QueryConnected();
    const bool tableEntries = table != kKeyMenuLastDeviceKeyTable;
    std::vector<OverviewKeyMenuEntry> entries;
    for (int step = 0; step < 4; ++step) {
        OverviewKeyMenuEntry entry;
        entry.label = fmt::format("{} {}", LangText(kKeyMenuKeyEntryTexts[step]), keyName);
        // For example, cutting B3 gives sub 1 x 16 + 2 = 18 and operation 3, so the value is 18 +
        // 768 = 786, or 0x312.
        entry.value = sub + (kCopyKey + step) * 256;
        // Paste needs a clipboard of the same kind: a copied table does not enable pasting a key,
        // nor the reverse.
        entry.active = step != kKeyMenuPaste || ClipboardHasKind(LiveModel(), kClipboardWholeKey);
        entry.divider = step == kKeyMenuDelete;
        entries.push_back(entry);
    }
    for (int step = 0; step < 4; ++step) {
        OverviewKeyMenuEntry entry;
        entry.label = fmt::format("{} {}", LangText(kKeyMenuTableEntryTexts[step]), tableName);
        entry.value = sub + (kCopyKeyTable + step) * 256;
        entry.active = step != kKeyMenuPaste || ClipboardHasKind(LiveModel(), kClipboardKeyTable);
        // For table 8 the entries are hidden rather than left out, so the list has eleven entries
        // for every key.
        entry.visible = tableEntries;
        entry.divider = step == kKeyMenuDelete;
        entries.push_back(entry);
    }
    for (int press = 0; press < 3; ++press) {
        OverviewKeyMenuEntry entry;
        entry.label = fmt::format("{} {} {}", LangText(Text::kTestKey), keyName, LangText(kKeyMenuPressTexts[press]));
        // press 0, 1 and 2 give operations 16, 32 and 48, the three test codes of
        // OverviewKeyOperation.
        entry.value = sub + kTestKeyShort * (press + 1) * 256;
        entry.active = connected;
        entries.push_back(entry);
    }
    return entries;
}

void RunOverviewKeyMenuEntry(PoolGroup& view, int value)
{
    FILE_LOG->info("cb_overviewKeyMenu {:#x}", value);
    const int sub = value & 0xFF;
    const int operation = value >> 8;
    // Tests must be sorted out before the range check below, which would reject their codes.
    // Operation 32 gives 32 / 16 - 1 = 1, the pressed test.
    if (operation >= kTestKeyShort) {
        TestOverviewKey(view, sub, operation / kTestKeyShort - 1);
        return;
    }
    if (operation < kCopyKey || operation > kDeleteKeyTable)
        return;
    const bool wholeTable = operation >= kCopyKeyTable;
    // Key and table operations share the four steps: 2 gives 1 and 6 gives 5 % 4 = 1, both paste.
    // For a table the key part of sub is dropped and -1 is passed instead.
    const auto step = static_cast<KeyMenuStep>((operation - kCopyKey) % 4);
    RunKeyMenuStep(view, step, sub / 16, wholeTable ? -1 : sub % 16);
}

void ShowOverviewKeyMenu(PoolGroup& view, int table, int key, int x, int y)
{
    const std::vector<OverviewKeyMenuEntry> entries = OverviewKeyMenuEntries(table, key);
    // The extra zeroed item has a null text, which ends an FLTK menu array.
    std::vector<Fl_Menu_Item> items(entries.size() + 1, Fl_Menu_Item{});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The items only borrow the label text, so entries must stay alive and unchanged until the
        // popup has returned.
        items[i].text = entries[i].label.c_str();
        items[i].flags = (entries[i].active ? 0 : FL_MENU_INACTIVE) | (entries[i].visible ? 0 : FL_MENU_INVISIBLE) |
                         (entries[i].divider ? FL_MENU_DIVIDER : 0);
    }
    // A menu closed without a choice returns null. The menu has no submenus, so the distance from
    // the first item is also the index into entries.
    const Fl_Menu_Item* chosen = items[0].popup(x, y);
    if (chosen != nullptr)
        RunOverviewKeyMenuEntry(view, entries[static_cast<std::size_t>(chosen - items.data())].value);
}

// modulekey.h — the key-table view: what one key of a module sends, entry by entry (target and short, long and release command).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl_Group.H>

#include "database/moduleareas.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/views/keyentrylist.h"

class Fl_Button;
class Fl_Scroll;
class KIVLabel;
class KIVOutput;
class ViewStore;

// One entry of the key: its target, its three commands and the comments of all four.
class KeyEntryRow : public Fl_Group {
public:
    KeyEntryRow(int x, int y, int index);

    int index;
    KIVOutput* target = nullptr;
    Fl_Button* add = nullptr;
    Fl_Button* remove = nullptr;
    KIVOutput* entryComment = nullptr;
    std::array<KIVOutput*, 3> commands{};
    std::array<KIVOutput*, 3> commandComments{};
};

class ModuleKey : public PoolGroup {
public:
    ModuleKey();

    int handle(int event) override;
    // Mode 0 the module's key, 2 the clipboard's key (refused with a notice when the module
    // cannot hold it), 4 no entries (the comments are cleared and kept for undo).
    void Load(int segment, int module, int subIndex, int mode) override;
    // Every row after the first needs a target and a command; offending labels turn red.
    bool CheckPlausibility() override;
    void SaveContent(bool toClipboard) override;

    int Table() const { return subIndex / 16; }
    int Key() const { return subIndex % 16; }
    int RowCount() const { return static_cast<int>(rows.size()); }

    KeyEntryRow* BuildEntryRow(int i);
    void FillEntryRow(int i, int mode);
    // The target dialog for entry i; true when the entry then has a target.
    bool EditTarget(int i);
    // The command editor for command k (0 short, 1 long, 2 release) of entry i.
    void EditCommand(int i, int k);
    // A click on field `what` of a row: its target, one of its commands or a comment.
    void RowFieldClicked(KIVOutput& field, int what);
    // The comment dialog for a comment field of the view.
    void EditComment(KIVOutput& field);
    // "+" of row c: appends an entry after it; false when no continuation key is free.
    bool AddEntry(int c);
    // "-" of row r: the later entries move up with their comments.
    void DeleteEntry(int r);
    void CopyEntry(int r);
    // Appends the clipboard's entry at the end of the list.
    void PasteEntry();
    // The navigation buttons: one key or one table on, over the keys the module offers.
    void StepKey(bool tableStep, bool backward);
    // Navigation button `step`: 0 table back, 1 key back, 2 key forward, 3 table forward.
    void StepClicked(int step);
    // Test buttons: press kind 0 short, 1 long, 2 release.
    void TestKey(int press);

    // The right-click menus: run item 0..3 of the key menu, or of the menu of row r.
    bool KeyMenuItemActive(int item) const;
    bool RowMenuItemActive(int r, int item) const;
    void RunKeyMenuItem(int item);
    void RunRowMenuItem(int r, int item);

    KeyCommandList entries{};
    int entriesPerKey = kKeyListLength;
    std::vector<KeyEntryRow*> rows;
    std::array<Fl_Button*, 4> stepButtons{};   // table back, key back, key forward, table forward
    KIVLabel* caption = nullptr;
    KIVOutput* keyComment = nullptr;
    std::array<Fl_Button*, 3> testButtons{};
    Fl_Scroll* scroll = nullptr;

private:
    void ReadEntries(int mode);
    void ShowKeyCaption();
    // Shows (and by mode reads or clears) one comment of the key.
    void ShowComment(KIVOutput& field, int kind, int entry, int command, int mode);
    // The key and slot that hold the comment of the key (entry 0), an entry or its command.
    std::pair<KeyPosition, int> CommentPlace(int kind, int entry) const;
    // Hands the key's comments and those of its valid entries to a store into the clipboard.
    void StoreComments(ViewStore& store);
    // The comment element of entry i (kind 14) or of its command (kind 15).
    void MoveEntryComments(int from, int to);
    void ClearEntryComments(int entry);
    void ShowRowButtons(int i);
    void ScrollToLastRow();
    void PopupMenu(int r);
};

PoolGroup* MakeModuleKey();

// From a widget inside another module view: opens the key view of that view's module at the
// key (table x 16 + key). 0 when the widget is in no view.
int OpenKeyViewAtKey(Fl_Widget* widget, int sub);

// Why a key list cannot be pasted where the check gave this code: the refusal and its reason.
std::string KeyCheckRefusalText(int check);

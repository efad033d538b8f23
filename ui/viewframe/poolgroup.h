// poolgroup.h — the base of every module view: one function of one module, driven by the view frame through a fixed contract.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <FL/Fl_Group.H>

#include "common/viewkinds.h"

class Fl_Widget;

inline constexpr int kFirstClipboardKind = 4;   // kinds from here on take part in copy, paste, cut and delete
// The load modes; the clipboard mode reads the view clipboard module (database/segmentdata.h).
inline constexpr int kViewLoadOwn = 0;   // the view's own module, ending unchanged
inline constexpr int kViewLoadClipboard = 2;
inline constexpr int kViewLoadDefaults = 4;

struct ViewModuleAddress {
    int segment = 0;
    int module = 0;
};
// The module a view's Load reads in the mode: the clipboard module, module 0 of the view's
// segment (which never exists, so the view shows its defaults), or the view's own module.
ViewModuleAddress ViewLoadSource(int segment, int module, int mode);

// A view edits a copy of its module's parameters; nothing reaches the model until SaveContent.
class Fl_Input_;

class PoolGroup : public Fl_Group {
public:
    PoolGroup(int x, int y, int w, int h, const char* label = nullptr);
    ~PoolGroup() override;

    void draw() override;
    int handle(int event) override;

    // Stores the mark, relabels the view's window or tab and always tells the model the module
    // changed, so the user-interface tick refreshes tree and views.
    virtual void SetChanged(bool changed);
    // Mode 0: take the address and load it, ending unchanged. Mode 2: load the clipboard module.
    // Mode 4: load the defaults. The paste, cut and delete that load modes 2 and 4 mark the view
    // changed themselves. Views set their title here.
    virtual void Load(int segment, int module, int subIndex, int mode);
    // Whether the defaults a delete loads mark the view changed; without the mark the view keeps
    // the one its Load leaves.
    virtual bool DeleteMarksChanged() const { return true; }
    // False when the widgets hold values that must not be stored; the view tells the user why.
    virtual bool CheckPlausibility() { return true; }
    // False: into the view's module, clearing the changed mark. True: into the clipboard module.
    virtual void SaveContent(bool toClipboard) = 0;
    virtual int Copy();
    virtual int Paste();
    virtual int Delete();
    virtual int Cut();

    // "S%d M%d - %s", or "M%d - %s" for a single-segment installation, with "*" when changed.
    std::string GetTitle() const;

    // May the view close? Ask 1 asks the user (Yes, No or Cancel: a cancel keeps the edits and
    // answers false); ask 0 takes answer (0 save, other discard).
    bool QuerySave(int ask, int answer);
    // Closes the view's tab or window when QuerySave (ask, answer) allows.
    bool Close(int ask, int answer);
    // Loads the view's own module again: the view shows what the module holds, unchanged.
    void Reload();
    // The quick save of Ctrl+S: no question, but the check of the Save button.
    void Save();
    // Remembers the comment of the element before the view changes it, so a discard restores it.
    void RememberComment(int kind, int n, int a, int b, int c);
    // Drops the view's remembered comments; restore writes the earlier texts back first.
    void DiscardCommentChanges(bool restore);
    // Reloads an unchanged view whose module reports new data.
    void ReloadIfNewData();
    // After a dialog of the view ended with Escape: the view's own window lets that release pass.
    void IgnoreNextEscape();
    // Shows the view's tab or window and gives it the focus.
    void BringToFront();
    // Takes the view out of the view pool and raises the view used most recently.
    void Unpool();
    // Shows another sub-index of the view's kind, reusing the view.
    void SwitchSubView(int kind, int subIndex);

    // Shows in the field what the key (table, key) of this view's module triggers: target and
    // command of its first entry, the second entry as the tooltip. Used by timer and transponder views.
    void ShowElementCaption(int table, int key, Fl_Input_& field) const;

    std::uint32_t PoolKey() const;

    std::uint8_t kind = 0;
    std::int32_t segment = 0;
    std::int32_t module = 0;
    std::int32_t subIndex = 0;
    bool changed = false;
    std::string title;

private:
    // Held by a tab area, not by a window of its own.
    bool InTabArea() const;
};

// The module address, kind and sub-index of the last view request or focus; one byte each.
struct RememberedView {
    std::uint8_t segment = 0;
    std::uint8_t module = 0;
    std::uint8_t kind = 1;   // the overview, until another view was opened
    std::uint8_t subIndex = 0;
};
RememberedView& RememberedViewState();

// The view that last received the keyboard focus; cleared when that view dies.
PoolGroup* CurrentView();
// Per view kind: copied or cut through the keyboard or the edit commands; gates Ctrl+V.
std::array<bool, kLastViewKind + 1>& CopiedKinds();

// The first view among the widget and its parents, or null.
PoolGroup* FindPoolGroupOf(Fl_Widget* widget);

// Given by views to their input widgets: marks the view changed.
void PoolGroupChangedCallback(Fl_Widget* widget, void* data);

// The main window's edit commands on the focused view: 1 copy, 2 paste, 3 cut, 4 delete.
void PoolGroupClipboardCommand(int command);

// The wait cursor on the program's first window for half a second.
void ShowWaitCursor();

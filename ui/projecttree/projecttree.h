// projecttree.h — the main window's project tree: one row per segment, module and unprogrammed
// component; segment and module rows are found again through the index kept beside the tree, the
// components by the ids and serial their labels hold.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "kivelements/kivtree.h"
#include "ui/projecttree/projecttreelabels.h"
#include "ui/projecttree/treerowindex.h"

class LinePreview;
struct Fl_Menu_Item;

// The view modes: rows under their segments, or under the words of the module names.
inline constexpr int kTreeBySegment = 0;
inline constexpr int kTreeByName = 1;

// The order of the column settings.
enum TreeColumn : int { kColumnNr = 0, kColumnType, kColumnName, kColumnComment, kColumnPort, kTreeColumnCount };

// A row's menu: segment, module (-1 for a segment) and the mouse position.
using TreeRowMenu = std::function<void(int segment, int module, int x, int y)>;

class ProjectTree : public KIVTree {
public:
    // Takes view mode and column settings from the settings and adds the header as its root row.
    ProjectTree(int x, int y, int w, int h);

    // Mouse moves preview the row under the mouse; presses, releases, leaving and the wheel hide it.
    int handle(int event) override;
    // A module row of this tree or a template row dropped on a module, component or segment row
    // programs the target with that module's or template's data; true when a module was made.
    bool drop(Fl_Tree_Item* target, Fl_Tree_Item* source) override { return DropItem(target, source); }
    bool DropItem(Fl_Tree_Item* target, Fl_Tree_Item* source);
    // A border drag in the tree redraws the header bar; the widths are stored at exit.
    void ColumnWidthsChanged() override;

    // The module's row; for module 255, the first leaf below `start` (null: the whole tree)
    // standing for a component of the segment, with that serial when one is given.
    Fl_Tree_Item* FindModuleItem(int segment, int module, const std::array<std::uint8_t, 5>* serial = nullptr,
                                 Fl_Tree_Item* start = nullptr);
    // The segment's row in the by-segment view; null in the by-name view.
    Fl_Tree_Item* FindSegmentItem(int segment) const { return rowIndex_.Row(segment, -1); }
    // Opens its parent, scrolls it into view and selects it alone (with the callback).
    void SelectModuleItem(int segment, int module);
    // Draws the tree, then scrolls to a row that SelectModuleItem asked for and draws it again
    // when the row lies outside the view.
    void draw() override;
    // Under the tree mutex; segment 0 is the own segment. True when a row went.
    bool RemoveModuleItem(int segment, int module, const std::array<std::uint8_t, 5>* serial = nullptr);
    // Before a row goes (null: before all go): drops the menu, the drag and the preview that use it.
    void ForgetItem(Fl_Tree_Item* row);
    // Removes the row with everything below it, and the name groups that it leaves empty.
    void RemoveRow(Fl_Tree_Item* row);
    // Removes every row but the header.
    void ClearRows();
    // The column titles and widths of the view mode; as a new root row or relabelling the root.
    void BuildColumnHeader(bool asRow);
    // The current widths back into the column settings, and those and the view mode into the settings.
    void StoreColumnWidths();
    TreeColumnsShown ColumnsShown() const;

    // The module's by-name row at the end of its path of name groups, moved there when its path
    // changed; for module 255, the component's row under its group unless one with that label is there.
    Fl_Tree_Item* PlaceNamedRow(const TreePath& path, int segment, int module);

    // Closes every segment and name group.
    void CollapseAllSegments();
    // Before all rows are built anew: the keys of the open groups; the tree then holds the header alone.
    std::vector<int> PrepareRebuild();
    // The rows of the segments and modules whose changed bits are set (all of them on a rebuild),
    // then views, open state and order. Returns 1 when some segment has modules, 0 when none, -1
    // when no segment was listed.
    int RefreshRows(bool rebuild, const std::vector<int>& openKeys);
    // Segment rows show their status icon while closed, none while open.
    void ShowClosedSegmentIcons();
    // The same for one row; other rows keep their icons.
    void ShowSegmentIcon(Fl_Tree_Item* row);

private:
    // The row kept for (segment, module) below `parent` with this label: found, relabelled or added.
    Fl_Tree_Item* PlaceRow(const std::string& label, int segment, int module, Fl_Tree_Item* parent);
    // The group row of the word below `parent`, added when missing.
    Fl_Tree_Item* NameGroup(Fl_Tree_Item* parent, const std::string& word);
    KIVTreeItem* AddRow(const std::string& label, Fl_Tree_Item* parent);
    // A tick's refresh: new groups close unless the user keeps rows open; changed rows move to
    // their sorted places; the shown rows are striped again.
    void FinishChangedRows();
    // One changed segment's rows: those of its changed modules (all of them on a rebuild) and
    // of its components.
    void RefreshSegmentRows(int segment, std::span<const std::uint8_t> modules, bool rebuild);
    void RefreshModuleRow(int segment, int module, Fl_Tree_Item* segmentRow, const TreeColumnsShown& columns);
    void RefreshComponentRows(int segment, Fl_Tree_Item* segmentRow, const TreeColumnsShown& columns);
    // A rebuild's by-name rows of these segments, every level added in its sorted order.
    void BuildNamedRows(const std::vector<int>& segments);
    // After rows changed: views, open state, icons and order.
    void FinishRefresh(const std::vector<int>& openKeys, bool rebuild);

    TreeRowIndex rowIndex_;
    // The segment and module of the row the next drawing brings into view; -1 when none.
    std::pair<int, int> rowToShow_{-1, -1};
    // Of the refresh under way: the rows added or relabelled, and the groups added (open).
    std::vector<Fl_Tree_Item*> changedRows_;
    std::vector<Fl_Tree_Item*> newGroups_;
    // The rows were added in their sorted order: the refresh's end only stripes them.
    bool rowsInOrder_ = false;
    // Where the pointer last pressed, turned the wheel or moved the preview on (screen coordinates).
    std::pair<int, int> pointerRest_{-1, -1};

public:
    // The whole tick's window work; nothing on a foreign thread.
    void Refresh();

    // The view-mode menu of the header row.
    void ShowRootMenu(int x, int y);
    // The menus of a component row (the component with the selected serial) and of a segment row.
    void ShowUnprogrammedMenu(int segment, int id, int x, int y);
    void ShowSegmentMenu(int segment, int x, int y);
    // The menu of a module row: every action on the one module; none for a module without identity.
    void ShowModuleMenu(int segment, int module, int x, int y);
    // Hides the preview, keeps the menu as the open one while it pops up at (x, y), then runs the
    // chosen entry's action with the tree as widget.
    void PopUpRowMenu(Fl_Menu_Item* items, int x, int y);

    std::array<int, kTreeColumnCount> columnSettings{};
    int viewMode = kTreeBySegment;
    bool keepOpen = false;             // the user opened rows: a rebuild keeps them open
    bool clickPending = false;         // the callback runs for a mouse press
    bool pressedSelected = false;      // the pressed row was selected before the press
    Fl_Menu_Item* openMenu = nullptr;  // the context menu open on the tree
    Fl_Tree_Item* menuRow = nullptr;   // the row that menu is for
    std::mutex treeMutex;              // row removal and sorting
    LinePreview* preview = nullptr;
    Fl_Widget* headerBar = nullptr;    // the column-title bar above the tree; it puts itself here
    // The row menus; a missing one opens nothing.
    TreeRowMenu segmentMenu;
    TreeRowMenu moduleMenu;
    TreeRowMenu unprogrammedMenu;
    // A left click on an unprogrammed component: runs from the event loop once the click is over.
    std::function<void(int segment, int module)> componentClicked;
};

// The key of an open group kept across a rebuild: segment and module as signed bytes.
int OpenGroupKey(int segment, int module);

// The main window's tree; null before it is built.
ProjectTree* MainProjectTree();

// The serial of the unprogrammed component last chosen in the tree.
std::array<std::uint8_t, 5>& SelectedComponentSerial();
// Reads the serial out of a component row into SelectedComponentSerial.
void ParseComponentSerial(const Fl_Tree_Item* row);
// The serial a component row's label holds; false for other rows.
bool ComponentLabelSerial(const char* label, std::array<std::uint8_t, 5>& serial);

// The widget callback: clicks open views and menus, opening a segment sorts it.
void ProjectTreeCallback(Fl_Widget* widget, void* data);

// kivtree.h — the program's tree: tab-separated columns, a header row with a sort arrow, zebra rows,
// its own selection, drags between trees of one drop group, and a module's progress in its row.
#pragma once

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <FL/Fl_Tree.H>
#include <FL/Fl_Tree_Item.H>

class Fl_Image;

// The kind an owner gives an item; it stays when a theme change swaps the item's icon.
enum class TreeItemMark { Plain = 0, Folder = 1, Trash = 2 };

// The installed toolkit deletes items through the base class, whose destructor is not virtual
// there, so an item may add no data of its own: what it keeps is packed into its user data,
// which owners of KIVTree items must leave alone.
class KIVTreeItem : public Fl_Tree_Item {
public:
    explicit KIVTreeItem(const Fl_Tree_Prefs& prefs) : Fl_Tree_Item(prefs) {}

    // The segment and module named at the end of the item's label; 0 when it has no label.
    static int GetSegmentModule(const Fl_Tree_Item* item, int& segment, int& module);

    // Any item of a KIVTree, also the toolkit's own first root, answers these.
    static int TextMargin(const Fl_Tree_Item* item);
    static void SetTextMargin(Fl_Tree_Item* item, int margin);   // -32768..32767
    static TreeItemMark Mark(const Fl_Tree_Item* item);
    static void SetMark(Fl_Tree_Item* item, TreeItemMark mark);
};

class KIVTree : public Fl_Tree {
public:
    KIVTree(int x, int y, int w, int h, bool hoverLines, const char* label = nullptr);
    ~KIVTree() override;

    int handle(int event) override;
    // The toolkit draws the tree and its branches; the rows' columns are drawn over them here,
    // since the installed toolkit lets an item not draw its own content.
    void draw() override;
    // Carries out a drop of `dragged` (from this or another tree of the group) onto `target`
    // (null when no item is under the mouse); true when the drop was taken.
    virtual bool drop(Fl_Tree_Item* target, Fl_Tree_Item* dragged);
    // Branch icons (and the sort arrow) for the current theme.
    virtual void ApplyTheme();
    // A column border drag changed a width. Only the template list keeps widths of other trees;
    // the project tree redraws its header instead.
    virtual void ColumnWidthsChanged();

    // Adds an item under the parent; without a parent under the header row, or as the header
    // row while the tree has none yet.
    KIVTreeItem* AddItem(const std::string& label, Fl_Tree_Item* parent);
    // The first child of the parent (or the root) whose label starts with the prefix takes the
    // label; without one a new item is added.
    Fl_Tree_Item* FindOrAddItem(const std::string& label, std::string_view prefix, Fl_Tree_Item* parent);
    // Sorts every level by the sort column and stripes the shown rows.
    void SortAndStripe();
    // Moves one item among its sorted siblings to where the sort column puts it.
    void PlaceSorted(Fl_Tree_Item* item);
    // Sorts the item's children by the sort column, leaving their own children as they are.
    void SortLevel(Fl_Tree_Item* item);
    // The order the sort column gives sibling labels, as the places they stand at: that of a
    // stable sort, so labels that compare equal keep their order.
    std::vector<std::size_t> SortedOrder(const std::vector<std::string_view>& labels) const;
    // Selects the item (none: null) and deselects every other row, with the callbacks when asked.
    // The toolkit's own select_only and deselect_all step from row to row by searching each
    // parent's children, which grows with the square of a group's size.
    void SelectOnly(Fl_Tree_Item* item, int docallback);
    // Stripes the rows that show: those whose parents are all open.
    void StripeShownRows();
    // 0..3; the current column again reverses the direction.
    void SetSortColumn(int column);
    // The column under the mouse: -1 left of the first, the column count right of all.
    int ColumnAtMouse() const;
    // The column whose right border lies within 4 pixels of the mouse; -1 when none.
    int ColumnBorderAtMouse() const;
    // 0 default, 1 the no-entry picture, else a toolkit cursor; set only when it changes.
    void SetMouseCursor(int id);
    // The item whose row holds y, searched from `item` through its open descendants.
    Fl_Tree_Item* FindItemAtY(Fl_Tree_Item* item, int y);
    // Closes every descendant that has children, deepest first; the item itself stays open.
    void CloseSubtrees(Fl_Tree_Item* item);

    // Left edge of column k in window coordinates; column 0 begins at the columns' left edge.
    int ColumnX(int column) const;
    // Draws the root row as the column header into the given box (a header bar above the tree).
    void DrawHeaderRow(int x, int y, int w, int h, bool highlighted);

    // The item being dragged between trees, null when none.
    static Fl_Tree_Item* DraggedItem();
    static KIVTree* DraggedFrom();
    // Ends a row drag without a drop: its row is about to go.
    static void ForgetDrag();
    // The arrow shown after the sort column's title in the header row; none before a sort column is chosen.
    Fl_Image* SortArrow() const { return sortArrow_; }

    bool hoverLines = false;
    bool ownHandling = true;
    char columnSeparator = '\t';
    std::vector<int> columnWidths;   // set by the owner
    int draggedBorder = -1;
    int sortDirection = 0;           // -1 ascending (up arrow), 1 descending; owners start with -1
    int sortColumn = 0;
    int hoverColumn = -1;
    int pressY = -1;
    bool ownerFlag = false;
    std::thread::id threadId;
    bool headerRow = false;          // the root is drawn as a header 18 pixels above the tree
    int columnCount = 0;
    int dropGroup = 0;
    bool dropOnSelf = false;
    Fl_Color stripeColor;

private:
    struct Row {
        int x, y, w, h;
    };
    int ColumnsLeft() const;
    void DrawRow(Fl_Tree_Item* item, const Row& row, bool isHeader);
    // The rows below the parent that are shown and lie in the box; false once a row lay below it.
    bool DrawShownRows(Fl_Tree_Item* parent, const Row& box);
    void SortChildren(Fl_Tree_Item* item);
    void DeselectOthers(Fl_Tree_Item* row, const Fl_Tree_Item* keep, int docallback);
    bool SortsBefore(std::string_view a, std::string_view b) const;
    void StripeChildren(Fl_Tree_Item* item, bool& stripe);
    bool HandleDropEvent(int event);
    bool StartItemDrag();
    int CursorForTarget(bool dragging) const;

    Fl_Image* sortArrow_ = nullptr;   // shown on the header row after the sort column's title
};

// Reads segment and module out of a label ending in "<segment>\t<module>": both -1 first, 0
// without a tab, 1 when no module number follows the last tab, else 2. Segment 0 reads as 5
// while segment 5 is the offline installation's own segment (flag 0x10).
int ParseSegmentModuleLabel(std::string_view label, int& segment, int& module);

// Orders two labels by one column (byte-equal columns fall back to the first differing one of
// the first 20), ignoring case; direction 1 reverses. Whole labels are compared, however long.
int CompareTreeLabels(std::string_view a, std::string_view b, int column, int direction, char separator);

// The floating label of a dragged item: the first four columns joined by blanks, at most 199
// bytes and never a broken UTF-8 character.
std::string DragLabelText(std::string_view label, char separator);

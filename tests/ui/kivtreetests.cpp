// kivtreetests.cpp — label order, sort column and arrow, column borders, drops between trees, label numbers and rows.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <string>
#include <vector>

#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivtree.h"
#include "kivelements/modelqueries.h"
#include "tests/ui/uievents.h"

namespace {

// Records drops and column changes instead of carrying them out.
class RecordingTree : public KIVTree {
public:
    // Every test tree starts with the same three columns and ascending order, so a test sets only
    // the fields it is about.
    RecordingTree(int x, int y, int w, int h) : KIVTree(x, y, w, h, false)
    {
        // The root row is hidden, so items added with a null parent show as the top level.
        showroot(0);
        // The tests below list and count the root's children without this row: after one more
        // AddItem, root()->children() is 1.
        AddItem("Header\tType\tName", nullptr);
        // Column 1 therefore starts 120 pixels after column 0 and is 80 wide. The border test and
        // the progress bar test calculate with these numbers.
        columnWidths = {120, 80, 100};
        columnCount = 3;
        // -1 is ascending and 1 descending: CompareTreeLabels puts "ab" before "abc" with -1 and
        // after it with 1.
        sortDirection = -1;
    }
    bool drop(Fl_Tree_Item* target, Fl_Tree_Item* dragged) override
    {
        // A drop may ask or refuse with a message: the floating label must be gone by then.
        int shownWindows = 0;
        // FLTK's window list also holds a floating drag label while it is shown, so a label still
        // up during the drop raises this count above the test's own window.
        for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
            shownWindows += w->shown() && w->visible() ? 1 : 0;
        drops.push_back({target, dragged, shownWindows});
        // Reports success but moves nothing, so after a drop both trees still hold the rows the
        // test gave them.
        return true;
    }
    // Counts calls, not changed columns: two drag events on one border give 2.
    void ColumnWidthsChanged() override { ++widthChanges; }

    struct Drop {
        // Both items belong to their trees. The record only compares pointers and must not be used
        // after a tree has deleted its items.
        Fl_Tree_Item* target;
        Fl_Tree_Item* dragged;
        int shownWindows;   // while the drop ran
    };
    std::vector<Drop> drops;
    int widthChanges = 0;
};

// One tree of three columns in a window.
class OneTree : public ::testing::Test {
protected:
    // An Fl_Window collects each widget constructed after it until end() is called. The tree joins
    // the window that way, and widgets a test creates later do not.
    OneTree() { window.end(); }
    void SetUp() override { StartUi(kLightTheme); }

    // The window must be declared before the tree: members are constructed in this order, and the
    // tree becomes the window's child only if the window is already open for children.
    Fl_Window window{400, 300};
    RecordingTree tree{0, 20, 400, 280};
};

// Lists the direct children in their present order and does not descend. Each child needs a label,
// because a std::string cannot be built from a null pointer.
std::vector<std::string> ChildLabels(Fl_Tree_Item* item)
{
    std::vector<std::string> labels;
    for (int i = 0; i < item->children(); ++i)
        labels.emplace_back(item->child(i)->label());
    return labels;
}

// Shows the window and draws it once offscreen, which places every row, however slowly the
// server maps the window.
void ShowPlaced(Fl_Window& window)
{
    window.show();
    Pump();
    // The pixel itself is not used. Reading it forces the draw, and until then the items' x, y and
    // height are not ready for aiming a click.
    WindowPixels(window, 0, 0, 1, 1);
}

// A press on the row of the item, as the window system delivers it.
void PressOn(Fl_Window& window, const Fl_Tree_Item* item)
{
    // Needs ShowPlaced first, since it aims by the item's placed position: 5 pixels into the
    // label, halfway down the row.
    Mouse(&window, FL_PUSH, item->label_x() + 5, item->y() + item->h() / 2);
}

// Sends one drag-and-drop event through FLTK's own dispatch, without a real drag. FLTK passes a
// release to the widget below the mouse, which the enter event establishes, so FL_DND_ENTER has to
// come before FL_DND_RELEASE.
int DeliverDrop(Fl_Window& window, int event, int x, int y)
{
    Fl::e_x = x;
    Fl::e_y = y;
    // Root coordinates are kept in step with the window ones, so code reading either pair sees the
    // same point.
    Fl::e_x_root = window.x() + x;
    Fl::e_y_root = window.y() + y;
    return Fl::handle(event, &window);
}

}  // namespace

// Each case compares two labels by the chosen column first. If that ties, the first column whose
// bytes differ decides alone: "a\tX\t1" against "a\tx\t2" differs first in column 1, which is
// equal without case, so the result is 0 and the 1 and 2 are never reached.
TEST(TreeLabelOrder, ComparesByColumnThenFallsBackToTheFirstDifferingColumn)
{
    // The labels differ only in character 301, so a comparison that stopped after a fixed shorter
    // length would call them equal.
    const std::string longA = std::string(300, 'x') + "a";
    const std::string longB = std::string(300, 'x') + "b";
    struct Case {
        const char* name;
        std::string a, b;
        int column, direction, expected;
    } cases[] = {
        {"equal column 1, column 0 decides", "b\tsame", "a\tsame", 1, -1, 1},
        {"equal in every column", "a\tb", "a\tb", 1, -1, 0},
        {"case is ignored", "Alpha", "alpha", 0, -1, 0},
        {"column 1 decides first", "a\tz", "b\ty", 1, -1, 1},
        {"descending reverses", "a\tz", "b\ty", 1, 1, -1},
        {"shorter prefix first", "ab", "abc", 0, -1, -1},
        {"shorter prefix last when descending", "ab", "abc", 0, 1, 1},
        {"missing column is empty", "a", "b\tx", 1, -1, -1},
        {"long labels compare whole", longA, longB, 0, -1, -1},
        {"a later column decides a tie", "a\tx\t1", "a\tx\t2", 1, -1, -1},
        {"an empty last column is a missing one", "a\tx\t", "a\tx", 1, -1, 0},
        {"columns past the twentieth are not compared", std::string(20, '\t') + "1", std::string(20, '\t') + "2", 0, -1, 0},
        {"the twentieth column is compared", std::string(19, '\t') + "1", std::string(19, '\t') + "2", 0, -1, -1},
        {"a label ending where the other's next column starts", "a\tx", "a\tx\ty", 0, -1, -1},
        {"empty columns at the end are missing ones", "a\tx\t", "a\tx\t\t", 0, -1, 0},
        {"only the first differing column decides, ignoring case", "a\tX\t1", "a\tx\t2", 0, -1, 0},
        {"equal bytes up to a differing column's middle", "a\tabc\t1", "a\tabd\t0", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twenty tabs before the digit put it in the twenty-first column, which is ignored and
        // gives 0. Nineteen tabs put it in the twentieth, which still counts and gives -1.
        const int result = CompareTreeLabels(c.a, c.b, c.column, c.direction, '\t');
        // Only the sign is part of the contract, so the result is reduced to -1, 0 or 1 before the
        // check.
        EXPECT_EQ(result < 0 ? -1 : result > 0 ? 1 : 0, c.expected);
    }
}

// The return value is how many numbers were found in the last two columns, and a missing number is
// reported as -1. A segment column of 0 becomes 5 when segment 5 carries the flag: "Name\t0\t12"
// gives 5 and 12 with it, 0 and 12 without.
TEST(TreeLabels, SegmentAndModuleNumbersAtTheEnd)
{
    AllModuleData& model = LiveModel();
    // The model is shared by the whole test program, so it is emptied here and again at the end.
    // Segment 5 is then the only one that can carry the flag.
    model.Clear();
    ASSERT_TRUE(model.CreateSegment(5, 255));
    struct Case {
        const char* label;
        bool flagged;
        int result, segment, module;
    } cases[] = {
        {"Name\t0\t12", true, 2, 5, 12},
        {"Name\t0\t12", false, 2, 0, 12},
        {"Name\t7\t", true, 1, 7, -1},
        {"Name", true, 0, -1, -1},
        {"9\t30", false, 2, 9, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.flagged ? " flagged" : ""));
        {
            // The lock covers just this block. The parse below depends on the flag written here
            // and runs after the lock is released.
            auto lock = model.Lock();
            model.GetSegmentUnlocked(5)->flags = c.flagged ? 0x10 : 0;
        }
        // Starting from 0 makes an expected -1 prove that the call wrote the value.
        int segment = 0;
        int module = 0;
        EXPECT_EQ(ParseSegmentModuleLabel(c.label, segment, module), c.result);
        EXPECT_EQ(segment, c.segment);
        EXPECT_EQ(module, c.module);
    }
    model.Clear();
}

TEST(TreeLabels, DragLabelJoinsFourColumnsAndCutsAtWholeCharacters)
{
    // The fifth column is dropped and the separators become spaces.
    EXPECT_EQ(DragLabelText("a\tb\tc\td\te", '\t'), "a b c d");
    EXPECT_EQ(DragLabelText("only", '\t'), "only");
    // 198 single bytes then a two-byte character would put byte 199 inside the character.
    const std::string label = std::string(198, 'x') + "\xC3\xA4" + "tail";
    EXPECT_EQ(DragLabelText(label, '\t'), std::string(198, 'x'));
}

TEST_F(OneTree, SortsEveryLevelAndStripesTheShownRows)
{
    Fl_Tree_Item* folder = tree.AddItem("f\tb", nullptr);
    tree.AddItem("z\tq", folder);
    tree.AddItem("y\tq", folder);
    tree.AddItem("b\tsame", nullptr);
    tree.AddItem("a\tsame", nullptr);
    tree.stripeColor = FL_RED;
    // Setting the field does not sort; SortAndStripe does that for all levels. At the top, "b"
    // comes before the two "same" rows, which tie in column 1 and are ordered by column 0.
    tree.sortColumn = 1;
    tree.SortAndStripe();
    EXPECT_EQ(ChildLabels(tree.root()), (std::vector<std::string>{"f\tb", "a\tsame", "b\tsame"}));
    EXPECT_EQ(ChildLabels(folder), (std::vector<std::string>{"y\tq", "z\tq"}));
    // Display order: f, y, z, a, b.
    std::vector<Fl_Color> colors;
    // next() walks the rows from top to bottom through all levels, so the stripes must alternate
    // across the folder's children and not start again at each level.
    for (Fl_Tree_Item* item = tree.next(tree.root()); item != nullptr; item = tree.next(item))
        colors.push_back(item->labelbgcolor());
    EXPECT_EQ(colors, (std::vector<Fl_Color>{tree.color(), FL_RED, tree.color(), FL_RED, tree.color()}));
}

// Rows are swapped into place one by one: each must land where the sort put it.
TEST_F(OneTree, AWideLevelFilledInScatteredOrderEndsInTheSortsOrder)
{
    std::vector<std::string> filled;
    for (int i = 0; i < 60; ++i) {
        // 37 and 60 share no factor, so the 60 remainders each occur once, and halving them gives
        // keys 0 to 29 twice each. Key 0 comes from i = 0 and again from i = 13, where 481 % 60 is
        // 1.
        const int key = (i * 37) % 60 / 2;   // every key twice, far apart
        // The leading zero makes text order match number order. Column 1 holds i, so no two labels
        // are alike and a swapped pair shows up.
        filled.push_back("k" + std::string(key < 10 ? "0" : "") + std::to_string(key) + "\t" + std::to_string(i));
        tree.AddItem(filled.back(), nullptr);
    }
    tree.sortColumn = 0;
    tree.SortAndStripe();
    std::vector<std::string> expected = filled;
    // The expected order comes from a stable sort of the labels with the tree's own comparison, so
    // the test checks that the rows land where that comparison puts them, ties included.
    std::stable_sort(expected.begin(), expected.end(), [this](const std::string& a, const std::string& b) {
        return CompareTreeLabels(a, b, tree.sortColumn, tree.sortDirection, tree.columnSeparator) < 0;
    });
    EXPECT_EQ(ChildLabels(tree.root()), expected);
}

// The sort decides on its own copy of the sort column: in both directions it must order as the
// label comparison does: case ignored, a shorter key before its longer ones, bytes above 127 after
// plain letters, keys equal but for case left in their order, and byte-equal keys ordered by the
// other columns.
TEST_F(OneTree, BothDirectionsOrderMixedKeysAsTheLabelComparisonDoes)
{
    const std::vector<std::string> keys = {"Light2", "light10", "LIGHT1", "Light", "\xC3\xA4ra", "zone", "ab", "AB",
                                           "", "light1", "Aa"};
    for (const int direction : {-1, 1}) {
        // Each direction gets a new folder, so the second pass also starts from scattered rows and
        // not from the first pass's result.
        Fl_Tree_Item* folder = tree.AddItem("folder", nullptr);
        std::vector<std::string> filled;
        // Stepping by 7 through 11 keys visits each key once per 11 rows, so rows i and i + 11
        // share a key: row 0 and row 11 both take "Light2".
        for (std::size_t i = 0; i < keys.size() * 2; ++i) {
            const std::string& key = keys[(i * 7) % keys.size()];
            // Column 0 is the same everywhere and cannot decide. For byte-equal keys column 2
            // does, and sometimes against the fill order: rows 1 and 12 both have "AB" with 1 and
            // 0, so ascending puts row 12 first. The last column makes every label unique.
            filled.push_back("x\t" + key + "\t" + std::to_string(i % 3) + "\t" + std::to_string(i));
            tree.AddItem(filled.back(), folder);
        }
        tree.sortColumn = 1;
        tree.sortDirection = direction;
        tree.SortAndStripe();
        std::vector<std::string> expected = filled;
        std::stable_sort(expected.begin(), expected.end(), [this](const std::string& a, const std::string& b) {
            return CompareTreeLabels(a, b, tree.sortColumn, tree.sortDirection, tree.columnSeparator) < 0;
        });
        EXPECT_EQ(ChildLabels(folder), expected) << "direction " << direction;
    }
}

// A level already in the sort's order is left as it stands: one row out of place anywhere, the
// other direction's order, or byte-equal keys whose other columns disagree must still be sorted.
TEST_F(OneTree, ALevelNearlyInOrderIsStillSortedInBothDirections)
{
    // Ascending, the last level must end as a, b 1, b 2, B 0, c. The two b rows are byte-equal, so
    // column 1 orders them; B differs only in case, ties with both and stays behind them despite
    // its 0.
    const std::vector<std::vector<std::string>> levels = {
        {"a\t1", "b\t1", "c\t1", "e\t1", "d\t1"},      // the last two swapped
        {"e\t1", "a\t1", "b\t1", "c\t1", "d\t1"},      // the first out of place
        {"a\t1", "b\t1", "c\t1", "d\t1", "e\t1"},      // in ascending order
        {"e\t1", "d\t1", "c\t1", "b\t1", "a\t1"},      // in descending order
        {"a\t1", "b\t2", "b\t1", "B\t0", "c\t1"},      // byte-equal keys out of order, then case
    };
    for (const int direction : {-1, 1})
        for (const std::vector<std::string>& level : levels) {
            Fl_Tree_Item* folder = tree.AddItem("folder", nullptr);
            for (const std::string& label : level)
                tree.AddItem(label, folder);
            tree.sortColumn = 0;
            tree.sortDirection = direction;
            // Sorts just this folder's children, so rows left from other passes play no part.
            tree.SortLevel(folder);
            std::vector<std::string> expected = level;
            std::stable_sort(expected.begin(), expected.end(), [this](const std::string& a, const std::string& b) {
                return CompareTreeLabels(a, b, tree.sortColumn, tree.sortDirection, tree.columnSeparator) < 0;
            });
            EXPECT_EQ(ChildLabels(folder), expected) << "direction " << direction << ", first " << level.front();
            tree.clear_children(folder);
        }
}

TEST_F(OneTree, SortColumnTwiceFlipsDirectionAndArrowOutOfRangeIsIgnored)
{
    tree.AddItem("a\t1\tx", nullptr);
    tree.AddItem("b\t2\ty", nullptr);
    // Choosing a new column keeps the ascending direction; choosing the same one again, as below,
    // turns it around.
    tree.SetSortColumn(2);
    EXPECT_EQ(tree.sortDirection, -1);
    EXPECT_EQ(tree.SortArrow(), GetThemedIcon(kIconSortUp));
    EXPECT_EQ(ChildLabels(tree.root()).front(), "a\t1\tx");
    tree.SetSortColumn(2);
    EXPECT_EQ(tree.sortDirection, 1);
    EXPECT_EQ(tree.SortArrow(), GetThemedIcon(kIconSortDown));
    EXPECT_EQ(ChildLabels(tree.root()).front(), "b\t2\ty");
    // The tree has three columns, so 4 is out of range. The call must change neither the column
    // nor the direction, or a stray click would reverse the order.
    tree.SetSortColumn(4);
    EXPECT_EQ(tree.sortColumn, 2);
    EXPECT_EQ(tree.sortDirection, 1);
}

TEST_F(OneTree, ColumnBorderDraggedLeftStopsAtTenPixels)
{
    tree.AddItem("a\tb\tc", nullptr);
    ShowPlaced(window);
    const int border = tree.ColumnX(2);   // right border of column 1
    const int rowY = tree.root()->child(0)->y() + 2;
    // The press lands 2 pixels beside the border and must still grab it. draggedBorder then names
    // the column to the left of the border.
    Mouse(&window, FL_PUSH, border + 2, rowY);
    EXPECT_EQ(tree.draggedBorder, 1);
    // The width is measured from the column's left edge to the pointer: 80 - 40 gives 40. The 2
    // pixels by which the press missed the border are not carried along.
    Mouse(&window, FL_DRAG, border - 40, rowY);
    EXPECT_EQ(tree.columnWidths[1], 40);
    // The pointer is now 30 pixels left of the column's own start, which would give -30. The width
    // stops at 10 and column 0 keeps its 120.
    Mouse(&window, FL_DRAG, tree.ColumnX(1) - 30, rowY);
    EXPECT_EQ(tree.columnWidths[1], 10);
    EXPECT_EQ(tree.columnWidths[0], 120);
    // One notification for each of the two drag events; the press adds none.
    EXPECT_EQ(tree.widthChanges, 2);
    Mouse(&window, FL_RELEASE, tree.ColumnX(1) - 30, rowY);
    EXPECT_EQ(tree.draggedBorder, -1);
}

TEST(KIVTreeWidget, DropsReachOnlyTreesOfTheSameGroupAndNotTheSourceItself)
{
    StartUi(kLightTheme);
    // The window collects both trees until end(). They stand side by side with a gap of 20 pixels
    // between x = 400 and x = 420.
    Fl_Window window(820, 300);
    RecordingTree source(0, 20, 400, 280);
    RecordingTree target(420, 20, 400, 280);
    window.end();
    Fl_Tree_Item* dragged = source.AddItem("Module\t5\t12", nullptr);
    Fl_Tree_Item* segment = target.AddItem("Segment\t5\t", nullptr);
    ShowPlaced(window);
    const int targetX = segment->label_x() + 5;
    const int targetY = segment->y() + segment->h() / 2;

    struct Case {
        const char* name;
        // Only the target's group is varied. The source keeps its initial one, which matches 0 and
        // not 1.
        int targetGroup;
        bool ontoSource;
        bool dropOnSelf;
        bool taken;
    } cases[] = {
        {"other drop group", 1, false, false, false},
        {"same drop group", 0, false, false, true},
        {"own tree without drops on itself", 0, true, false, false},
        {"own tree with drops on itself", 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.dropGroup = c.targetGroup;
        source.dropOnSelf = c.dropOnSelf;
        source.drops.clear();
        target.drops.clear();
        // Without this, FLTK would still hold the tree of the previous case as the one below the
        // mouse and send it a drag event in place of the enter event.
        Fl::belowmouse(nullptr);
        PressOn(window, dragged);
        // The press alone marks the item as dragged. The mark is static, shared by all trees,
        // which is how the target learns of an item from another tree.
        ASSERT_EQ(KIVTree::DraggedItem(), dragged);
        const int x = c.ontoSource ? dragged->label_x() + 5 : targetX;
        const int y = c.ontoSource ? dragged->y() + dragged->h() / 2 : targetY;
        DeliverDrop(window, FL_DND_ENTER, x, y);
        DeliverDrop(window, FL_DND_RELEASE, x, y);
        RecordingTree& receiver = c.ontoSource ? source : target;
        EXPECT_EQ(receiver.drops.size(), c.taken ? 1u : 0u);
        if (c.taken && !receiver.drops.empty()) {
            EXPECT_EQ(receiver.drops[0].dragged, dragged);
            EXPECT_EQ(receiver.drops[0].target, c.ontoSource ? dragged : segment);
        }
        // The mark must be gone after a refused drop too, or a later drop could pick up a stale
        // item.
        EXPECT_EQ(KIVTree::DraggedItem(), nullptr);
        EXPECT_EQ(source.root()->children(), 1);
        EXPECT_EQ(target.root()->children(), 1);
        // The press was never followed by a release, so FLTK would keep the source as the pushed
        // widget and send it the next case's mouse events.
        Fl::pushed(nullptr);
    }
}

TEST_F(OneTree, FindsRowsByHeightAndClosesSubtreesDeepestFirst)
{
    Fl_Tree_Item* a = tree.AddItem("a", nullptr);
    Fl_Tree_Item* b = tree.AddItem("b", a);
    Fl_Tree_Item* c = tree.AddItem("c", b);
    Fl_Tree_Item* d = tree.AddItem("d", nullptr);
    ShowPlaced(window);
    EXPECT_EQ(tree.FindItemAtY(tree.root(), c->y() + 1), c);
    EXPECT_EQ(tree.FindItemAtY(tree.root(), d->y() + 1), d);
    // 299 is the last pixel line of the window, far below the four rows.
    EXPECT_EQ(tree.FindItemAtY(tree.root(), 299), nullptr);
    // Closes the items below the given one, nested ones included, but leaves the given item open.
    tree.CloseSubtrees(tree.root());
    EXPECT_TRUE(a->is_close());
    EXPECT_TRUE(b->is_close());
    EXPECT_TRUE(tree.root()->is_open());
    // Row c now lies inside two closed parents, so its height no longer finds it.
    EXPECT_EQ(tree.FindItemAtY(tree.root(), c->y() + 1), nullptr);

    // The second argument is the label to look for, the first the label the row gets: "d" is found
    // and renamed to "d2", and the same item comes back.
    EXPECT_EQ(tree.FindOrAddItem("d2", "d", nullptr), d);
    EXPECT_STREQ(d->label(), "d2");
    Fl_Tree_Item* added = tree.FindOrAddItem("e", "x", nullptr);
    EXPECT_NE(added, d);
    // The top level holds a, d2 and e; the failed search for "x" added e as a new row. b and c lie
    // deeper and do not count.
    EXPECT_EQ(tree.root()->children(), 3);
}

TEST_F(OneTree, APressSelectsOnlyThatItemAndARightClickReportsTheItemOrTheRoot)
{
    Fl_Tree_Item* a = tree.AddItem("a", nullptr);
    Fl_Tree_Item* b = tree.AddItem("b", nullptr);
    struct Seen {
        Fl_Tree_Item* item;
        int reason;
    };
    std::vector<Seen> seen;
    // The callback has no captures, so the vector travels through the user data pointer. Item and
    // reason are copied at once because the tree holds only those of the current callback.
    tree.callback(
        [](Fl_Widget* w, void* data) {
            auto* t = static_cast<KIVTree*>(w);
            static_cast<std::vector<Seen>*>(data)->push_back({t->callback_item(), t->callback_reason()});
        },
        &seen);
    ShowPlaced(window);
    PressOn(window, a);
    Mouse(&window, FL_RELEASE, a->label_x() + 5, a->y() + a->h() / 2);
    PressOn(window, b);
    EXPECT_FALSE(a->is_selected());
    EXPECT_TRUE(b->is_selected());
    ASSERT_FALSE(seen.empty());
    // Moving the selection may report more than one change, so only the last report is checked.
    EXPECT_EQ(seen.back().item, b);
    EXPECT_EQ(seen.back().reason, FL_TREE_REASON_SELECTED);
    Mouse(&window, FL_RELEASE, b->label_x() + 5, b->y() + b->h() / 2);

    seen.clear();
    // FLTK derives the mouse button from this key code, so it makes the presses sent straight to
    // the tree below count as right clicks.
    Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
    Fl::e_x = b->label_x() + 5;
    Fl::e_y = b->y() + b->h() / 2;
    tree.handle(FL_PUSH);
    // Still inside the tree, which reaches down to 300, so the press is handled but meets no row
    // and reports the root.
    Fl::e_y = 290;   // below every row
    tree.handle(FL_PUSH);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].item, b);
    EXPECT_EQ(seen[0].reason, FL_TREE_REASON_SELECTED);
    EXPECT_EQ(seen[1].item, tree.root());
    EXPECT_EQ(seen[1].reason, FL_TREE_REASON_NONE);
}

TEST(KIVTreeWidget, ColumnsAreDrawnInTheirColumnsAndAModuleRowShowsItsProgress)
{
    StartUi(kLightTheme);
    Settings().projectTreeShowProgress = true;
    // Only module 12 of segment 5 has progress, so the bar drawn in the row also shows that its
    // label was read as 5 and 12.
    SetModelQueries({nullptr, [](int segment, int module) { return segment == 5 && module == 12 ? 50 : 0; }});
    Fl_Window window(400, 100);
    RecordingTree tree(0, 20, 400, 80);
    // White behind the tree and the row gives the pixel checks below fixed colours to compare
    // with.
    tree.color(FL_WHITE);
    window.end();
    Fl_Tree_Item* row = tree.AddItem("M\t5\t12", nullptr);
    row->labelbgcolor(FL_WHITE);
    ShowPlaced(window);
    // The bar covers (120 - 26) x 50 % = 47 pixels of the row from its left.
    const std::vector<unsigned char> bar = WindowPixels(window, row->label_x() + 40, row->y() + 1, 1, 1);
    EXPECT_EQ(bar, (std::vector<unsigned char>{255, 217, 0}));
    const std::vector<unsigned char> after = WindowPixels(window, row->label_x() + 60, row->y() + 1, 1, 1);
    EXPECT_EQ(after, (std::vector<unsigned char>{255, 255, 255}));
    // Column 1 ("5") shows inside its own column, not right after column 0's text.
    bool inked = false;
    const std::vector<unsigned char> column1 = WindowPixels(window, tree.ColumnX(1), row->y(), 20, row->h());
    // Any colour channel below 128 counts as ink. The bar's blue channel is 0 and would count too,
    // but the bar ends long before column 1 begins.
    for (unsigned char value : column1)
        inked = inked || value < 128;
    EXPECT_TRUE(inked);
    // The queries are shared by the program, so they are emptied again and later trees do not show
    // this 50 %.
    SetModelQueries({});
}

namespace {

// Set by the test before it starts the timer, since ReleaseButton does not use its argument.
Fl_Window* releaseWindow = nullptr;

// Ends the drag loop as the window system would: the button goes up.
void ReleaseButton(void*)
{
    // The held button is cleared first, so code that looks at the button state during the release
    // sees it up.
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, releaseWindow);
}

}  // namespace

TEST(KIVTreeWidget, AnItemDraggedOutOfItsTreeIsDroppedOnTheRowUnderThePointer)
{
    StartUi(kLightTheme);
    Fl_Window window(100, 100, 820, 300);
    RecordingTree source(0, 20, 400, 280);
    RecordingTree target(420, 20, 400, 280);
    window.end();
    Fl_Tree_Item* dragged = source.AddItem("Module\t5\t12", nullptr);
    Fl_Tree_Item* row = target.AddItem("Segment\t5\t", nullptr);
    ShowPlaced(window);
    // The loop follows the real pointer: put it on the target row.
    XWarpPointer(fl_display, 0L, RootWindow(fl_display, fl_screen), 0, 0, 0, 0, window.x() + row->label_x() + 5,
                 window.y() + row->y() + row->h() / 2);
    // Waits until the server has carried out the pointer move; otherwise the drag loop could still
    // read the old position.
    XSync(fl_display, False);

    PressOn(window, dragged);
    releaseWindow = &window;
    // The drag loop runs inside the Mouse call below, which returns only after the button is
    // released. The release must therefore be scheduled beforehand.
    Fl::add_timeout(0.3, ReleaseButton);
    Mouse(&window, FL_DRAG, 410, dragged->y());   // between the trees: the drag leaves its tree
    // Removes the timer in case the drag ended before it fired, so no stray release reaches a
    // later test.
    Fl::remove_timeout(ReleaseButton);

    ASSERT_EQ(target.drops.size(), 1u);
    EXPECT_EQ(target.drops[0].dragged, dragged);
    // The drag event itself pointed at x = 410, between the trees, so the row can only have come
    // from the real pointer.
    EXPECT_EQ(target.drops[0].target, row);
    // The one window is the test's own; a drag label still on screen would make it 2.
    EXPECT_EQ(target.drops[0].shownWindows, 1) << "the drag label still showed while the drop ran";
    EXPECT_TRUE(source.drops.empty());
    EXPECT_EQ(KIVTree::DraggedItem(), nullptr);
    EXPECT_EQ(Fl::selection_owner(), &source);
}

// kivtree.cpp — columns, header, sorting, striping, own selection, item drags and row drawing of the program's tree.
// Before the tree: the toolkit's tree headers bring in the X11 ones, which define None, a name
// the template list uses.
#include "common/templatesinifile.h"
#include "database/moduleflags.h"
#include "kivelements/kivtree.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "common/settingsinifile.h"
#include "kivelements/colortheme.h"
#include "kivelements/dragloop.h"
#include "kivelements/iconset.h"
#include "kivelements/modelqueries.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace {

// Draws rows whose labels hold several columns on top of the toolkit's tree, and adds sorting,
// stripes, selection and drags. The widths in columnWidths place the columns for drawing, hovering
// and border drags alike. SetSortColumn runs SortAndStripe, which sorts the levels first and then
// colours the shown rows. A press in handle starts a border drag, or a selection and perhaps a row
// drag; StartItemDrag runs the latter, and the tree under the mouse answers through
// HandleDropEvent, which ends in drop. The drag state, the pressed item and the cursor id are
// shared by all trees.
constexpr int kHeaderHeight = 18;
// A border drag stops at this width. The two borders of such a column can still be told apart, as
// each is caught from 4 pixels to either side.
constexpr int kTreeMinColumnWidth = 10;
constexpr int kBorderReach = 4;
constexpr int kColumnGap = 6;
// Labels that differ only to the right of this many columns compare as equal.
constexpr int kCompareColumns = 20;
constexpr std::size_t kDragLabelBytes = 199;
// An id of the trees' own, which SetMouseCursor turns into the no-entry picture; other ids go to
// the toolkit as its cursors.
constexpr int kNoDropCursor = 1;
constexpr const char kTreeDragText[] = "KIVTree_Drag\r\n";   // sent with its terminating zero

// Packing of an item's own values into its user data.
constexpr std::uintptr_t kMarginMask = 0xFFFF;
// The margin takes bits 0 to 15 and the mark bits 16 and 17, so mark 2 with margin 8 is held as
// 0x20008. An item's user data is therefore a number and must not be used as a pointer.
constexpr int kMarkShift = 16;
constexpr std::uintptr_t kMarkMask = 0x3;

std::uintptr_t Packed(const Fl_Tree_Item* item) { return reinterpret_cast<std::uintptr_t>(item->user_data()); }
void SetPacked(Fl_Tree_Item* item, std::uintptr_t value) { item->user_data(reinterpret_cast<void*>(value)); }

// The drag that runs between trees, and the item under the mouse at the last press.
Fl_Tree_Item* draggedItem = nullptr;
KIVTree* draggedTree = nullptr;
Fl_Tree_Item* pressedItem = nullptr;
// One id for all trees, which lets SetMouseCursor skip the toolkit call when nothing changes.
int currentCursor = 0;

// Folds ASCII letters only. Other bytes, such as those of UTF-8 characters, stay as they are and
// compare as unsigned values, so they come after ASCII.
unsigned char LowerText(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Gives column `index`, counted from 0, as a view into the label. "a|b" with the separator '|'
// gives "b" for 1 and an empty view for 2.
std::string_view Field(std::string_view label, int index, char separator)
{
    for (int i = 0; i < index; ++i) {
        const std::size_t tab = label.find(separator);
        if (tab == std::string_view::npos)
            return {};
        label.remove_prefix(tab + 1);
    }
    return label.substr(0, label.find(separator));
}

// Takes the first column off `rest`; a label without more columns gives empty ones.
std::string_view TakeField(std::string_view& rest, char separator)
{
    const std::size_t tab = rest.find(separator);
    const std::string_view field = rest.substr(0, tab);
    rest = tab == std::string_view::npos ? std::string_view{} : rest.substr(tab + 1);
    return field;
}

// The first of the compared columns in which the labels differ, walked once: false when the
// labels agree in all of them.
bool FirstDifferentFields(std::string_view a, std::string_view b, char separator, std::string_view& fa,
                          std::string_view& fb)
{
    // The columns that end before the first differing byte are equal in both labels: they are
    // skipped by counting their separators instead of being taken apart one by one, as sorting
    // rows of equal names asks this of most pairs it compares.
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first;
    const auto common = static_cast<std::size_t>(differ - a.begin());
    const std::string_view same = a.substr(0, common);
    const auto skipped = static_cast<int>(std::count(same.begin(), same.end(), separator));
    if (skipped >= kCompareColumns)
        return false;
    // The cut goes back to the start of the column in which the labels part, so whole columns are
    // compared. With '|' as separator, "a|bc|d" and "a|be|d" part at byte 3; one separator was
    // passed, and both are cut to start at byte 2, which gives "bc" and "be".
    const std::size_t start = skipped == 0 ? 0 : same.rfind(separator) + 1;
    a.remove_prefix(start);
    b.remove_prefix(start);
    for (int k = skipped; k < kCompareColumns; ++k) {
        fa = TakeField(a, separator);
        fb = TakeField(b, separator);
        if (fa != fb)
            return true;
    }
    return false;
}

// Orders two labels by their sort columns `fa` and `fb`, ignoring case; byte-equal sort columns
// fall back to the first differing column.
int CompareTreeFields(std::string_view a, std::string_view b, std::string_view fa, std::string_view fb,
                      int direction, char separator)
{
    if (fa == fb && !FirstDifferentFields(a, b, separator, fa, fb))
        return 0;
    // Direction 1 turns the order round, and other values sort upwards: "ab" against "b" gives -1
    // for direction -1 and 1 for direction 1.
    const int order = direction == 1 ? -1 : 1;
    const std::size_t n = std::min(fa.size(), fb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = LowerText(fa[i]);
        const unsigned char cb = LowerText(fb[i]);
        if (ca != cb)
            return ca < cb ? -order : order;
    }
    if (fa.size() == fb.size())
        return 0;
    // One text begins the other here, so the shorter one comes first when sorting upwards: "ab"
    // before "abc".
    return fa.size() < fb.size() ? -order : order;
}

// Reads the number at the start and ignores what follows it: " 12x" gives 12. An empty text, one
// without a number and one too large for an int give -1, which a written "-1" cannot be told from.
int ParseNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} ? value : -1;
}

// A string_view must not be built from a null pointer, so an item without a label counts as empty.
std::string_view LabelOf(const Fl_Tree_Item* row) { return row->label() != nullptr ? row->label() : ""; }

Fl_Color TreeRgb(int r, int g, int b)
{
    return fl_rgb_color(static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b));
}

}  // namespace

// The last column is read as the module and the one before it as the segment: "Name", "0" and "12"
// divided by tabs give segment 0 and module 12. Returns 0 without a tab, 1 when the module is no
// number and 2 when it is one. The segment can be -1 with either 1 or 2, so the result alone does
// not vouch for it.
int ParseSegmentModuleLabel(std::string_view label, int& segment, int& module)
{
    segment = -1;
    module = -1;
    const std::size_t last = label.rfind('\t');
    if (last == std::string_view::npos)
        return 0;
    module = ParseNumber(label.substr(last + 1));
    // The search starts before the last tab to find the one that opens the segment column. With
    // the only tab at position 0 it finds that tab again, and `before >= last` then leaves the
    // segment column empty.
    const std::size_t before = label.rfind('\t', last == 0 ? 0 : last - 1);
    const std::size_t start = before == std::string_view::npos || before >= last ? 0 : before + 1;
    segment = ParseNumber(label.substr(start, last - start));
    if (module == -1)
        return 1;
    // This point is reached only with a module number, so a row that has just a segment keeps its
    // 0.
    if (segment == 0 && QuerySegmentFlags(5, SegmentFlag::kPlaceholderCoupler) != 0)
        segment = 5;
    return 2;
}

int CompareTreeLabels(std::string_view a, std::string_view b, int column, int direction, char separator)
{
    return CompareTreeFields(a, b, Field(a, column, separator), Field(b, column, separator), direction, separator);
}

// Joins at most the first four columns with spaces, so that "A", "B" and "C" become "A B C".
std::string DragLabelText(std::string_view label, char separator)
{
    std::string text;
    for (int k = 0; k < 4; ++k) {
        const std::size_t tab = label.find(separator);
        if (k > 0)
            text += ' ';
        text += label.substr(0, tab);
        if (tab == std::string_view::npos)
            break;
        label.remove_prefix(tab + 1);
    }
    if (text.size() > kDragLabelBytes) {
        // The text is longer than the limit here, so the byte at `cut` exists; it is the first one
        // that would be dropped.
        std::size_t cut = kDragLabelBytes;
        // Back off continuation bytes so the cut falls before a whole character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

// A null item or label gives 0 and leaves segment and module untouched, which is why
// CursorForTarget and DrawRow set both to -1 beforehand.
int KIVTreeItem::GetSegmentModule(const Fl_Tree_Item* item, int& segment, int& module)
{
    if (item == nullptr || item->label() == nullptr)
        return 0;
    return ParseSegmentModuleLabel(item->label(), segment, module);
}

int KIVTreeItem::TextMargin(const Fl_Tree_Item* item)
{
    // The signed 16 bit cast brings the sign back: a margin of -4 is held as 0xFFFC and read as
    // -4.
    return static_cast<std::int16_t>(Packed(item) & kMarginMask);
}

void KIVTreeItem::SetTextMargin(Fl_Tree_Item* item, int margin)
{
    // Without the step through 16 bits, the sign bits of a negative margin would spill into the
    // mark.
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(margin));
    SetPacked(item, (Packed(item) & ~kMarginMask) | bits);
}

TreeItemMark KIVTreeItem::Mark(const Fl_Tree_Item* item)
{
    return static_cast<TreeItemMark>((Packed(item) >> kMarkShift) & kMarkMask);
}

void KIVTreeItem::SetMark(Fl_Tree_Item* item, TreeItemMark mark)
{
    const std::uintptr_t bits = static_cast<std::uintptr_t>(mark) & kMarkMask;
    // The old mark is cleared before the new one is put in; otherwise setting mark 1 over mark 2
    // would give 3. The margin below stays as it is.
    SetPacked(item, (Packed(item) & ~(kMarkMask << kMarkShift)) | (bits << kMarkShift));
}

// KIVTreeItem can hold no fields of its own for this reason; margin and mark live in the user data
// instead.
static_assert(sizeof(KIVTreeItem) == sizeof(Fl_Tree_Item), "the toolkit deletes items by their base size");

// stripeColor starts as the background colour, so stripes do not show until it is given another
// one.
KIVTree::KIVTree(int x, int y, int w, int h, bool hover, const char* label)
    : Fl_Tree(x, y, w, h, label), hoverLines(hover), threadId(std::this_thread::get_id()), stripeColor(color())
{
    // In this mode the toolkit selects nothing by itself, and handle selects the pressed row
    // through SelectOnly.
    selectmode(FL_TREE_SELECT_NONE);
    connectorstyle(FL_TREE_CONNECTOR_NONE);
    currentCursor = 0;
    ApplyTheme();
}

KIVTree::~KIVTree()
{
    // A drag is forgotten only if it began in this tree. The pressed item is kept without its
    // tree, so it is cleared whichever tree goes.
    if (draggedTree == this) {
        draggedItem = nullptr;
        draggedTree = nullptr;
    }
    pressedItem = nullptr;
}

// The base version takes no drop. HandleDropEvent passes the row under the mouse, which may be
// null, then the dragged item, and does not use the result.
bool KIVTree::drop(Fl_Tree_Item*, Fl_Tree_Item*) { return false; }

void KIVTree::ApplyTheme()
{
    // The toolkit's open icon is the one clicked to open a row, so it stands at closed rows; hence
    // the names that look crossed.
    openicon(GetThemedIcon(kIconNodeClosed));
    closeicon(GetThemedIcon(kIconNodeOpen));
    // There is no arrow until SetSortColumn has run, and a theme change only swaps one that is
    // there.
    if (sortArrow_ != nullptr)
        sortArrow_ = GetThemedIcon(sortDirection == -1 ? kIconSortUp : kIconSortDown);
    redraw();
}

// handle calls this at each step of a border drag, not once when the button is let go.
void KIVTree::ColumnWidthsChanged() { TemplatesIni().Write(); }

Fl_Tree_Item* KIVTree::DraggedItem() { return draggedItem; }
KIVTree* KIVTree::DraggedFrom() { return draggedTree; }

// These are plain pointers, which do not notice when an item is deleted. Clearing the three
// together leaves nothing of an old drag or press for later events.
void KIVTree::ForgetDrag()
{
    draggedItem = nullptr;
    draggedTree = nullptr;
    pressedItem = nullptr;
}

void KIVTree::DrawHeaderRow(int x, int y, int w, int h, bool highlighted)
{
    Fl_Tree_Item* top = root();
    if (top == nullptr)
        return;
    const Fl_Color background = top->labelbgcolor();
    // Mixes two thirds of the row's colour with one third white: a component of 100 becomes about
    // 151. DrawRow reads the colour from the item, so it is changed there and put back after
    // drawing.
    if (highlighted)
        top->labelbgcolor(fl_color_average(background, FL_WHITE, 0.67f));
    fl_push_clip(x, y, w, h);
    DrawRow(top, Row{x, y, w, h}, true);
    fl_pop_clip();
    top->labelbgcolor(background);
}

KIVTreeItem* KIVTree::AddItem(const std::string& label, Fl_Tree_Item* parent)
{
    auto* item = new KIVTreeItem(prefs());
    item->label(label.c_str());   // adding a made item does not label it
    Fl_Tree_Item* root = this->root();
    // Without a parent, the item goes under a root that already has a title. The toolkit's own
    // first root is labelled "ROOT"; it is replaced, so the first item added this way becomes the
    // root, whose label serves as the column titles.
    if (parent != nullptr) {
        parent->add(prefs(), label.c_str(), item);
    } else if (root != nullptr && root->label() != nullptr && std::string_view(root->label()) != "ROOT") {
        root->add(prefs(), label.c_str(), item);
        item->labelfgcolor(0);
        item->labelbgcolor(color());
    } else {
        this->root(item);
        item->labelfgcolor(0);
        // The title row takes the colour of the group around the tree, unlike the rows below it.
        item->labelbgcolor(this->parent() != nullptr ? this->parent()->color() : color());
        item->labelfont(FL_HELVETICA_BOLD);
    }
    recalc_tree();
    return item;
}

// Looks through the direct children only and takes the first whose label starts with `prefix`. The
// prefix "A" also finds a row "AB", so only one that ends in the separator pins down a whole
// column.
Fl_Tree_Item* KIVTree::FindOrAddItem(const std::string& label, std::string_view prefix, Fl_Tree_Item* parent)
{
    Fl_Tree_Item* under = parent != nullptr ? parent : root();
    if (under != nullptr)
        for (int i = 0; i < under->children(); ++i) {
            Fl_Tree_Item* child = under->child(i);
            if (child->label() != nullptr && std::string_view(child->label()).starts_with(prefix)) {
                // The row keeps its place and its children. Nothing is sorted again here, even
                // when the sort column's text changes.
                child->label(label.c_str());
                return child;
            }
        }
    return AddItem(label, parent);
}

// Equal labels give false both ways, which lets PlaceSorted put an item behind its equals.
bool KIVTree::SortsBefore(std::string_view a, std::string_view b) const
{
    return CompareTreeLabels(a, b, sortColumn, sortDirection, columnSeparator) < 0;
}

// Entry i of the result names the label that belongs at place i: "b", "a" sorted upwards gives 1,
// 0. A column out of range counts as 0 without being changed, as the method is const.
std::vector<std::size_t> KIVTree::SortedOrder(const std::vector<std::string_view>& labels) const
{
    const std::size_t n = labels.size();
    const int column = sortColumn < 0 || sortColumn > 3 ? 0 : sortColumn;
    // Each sort column found once, not at every comparison, and lowered once into one buffer, so
    // a comparison is a plain byte compare of two short keys instead of a walk over two labels
    // spread over the heap.
    std::vector<std::string_view> fields(n);
    // Ends are kept instead of views, because `keys` may move in memory while it grows. "B" and
    // "ab" give the buffer "bab" with the ends 1 and 3.
    std::vector<std::size_t> keyEnds(n);
    std::string keys;
    for (std::size_t i = 0; i < n; ++i) {
        fields[i] = Field(labels[i], column, columnSeparator);
        for (const char c : fields[i])
            keys += static_cast<char>(LowerText(c));
        keyEnds[i] = keys.size();
    }
    const auto keyOf = [&](std::size_t i) {
        const std::size_t start = i == 0 ? 0 : keyEnds[i - 1];
        return std::string_view(keys).substr(start, keyEnds[i] - start);
    };
    const int sign = sortDirection == 1 ? -1 : 1;
    const auto before = [&](std::size_t a, std::size_t b) {
        // This compare goes by unsigned bytes and puts the shorter of two equal beginnings first,
        // so it agrees with the loop in CompareTreeFields.
        if (const int byKey = keyOf(a).compare(keyOf(b)); byKey != 0)
            return (byKey < 0 ? -sign : sign) < 0;
        // Equal keys: byte-equal sort columns fall back to the other columns, as anywhere else.
        return fields[a] == fields[b] &&
               CompareTreeFields(labels[a], labels[b], fields[a], fields[b], sortDirection, columnSeparator) < 0;
    };
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A rebuild adds most levels in their order already: when no label sorts before the one above
    // it, the stable sort would leave every one where it stands.
    bool inOrder = true;
    for (std::size_t i = 1; i < n && inOrder; ++i)
        inOrder = !before(i, i - 1);
    if (!inOrder)
        std::stable_sort(order.begin(), order.end(), before);
    return order;
}

void KIVTree::SortLevel(Fl_Tree_Item* item)
{
    if (sortColumn < 0 || sortColumn > 3)
        sortColumn = 0;
    const auto n = static_cast<std::size_t>(item->children());
    std::vector<std::string_view> labels(n);
    // The views point into the items' own label texts, so no label may change until the order is
    // made.
    for (std::size_t i = 0; i < n; ++i)
        labels[i] = LabelOf(item->child(static_cast<int>(i)));
    const std::vector<std::size_t> order = SortedOrder(labels);
    // Rows are named by the place they stood in before the sort. Keeping where each one stands
    // while they are swapped into place spares looking every row up among its siblings, which
    // would make a level of n rows cost n * n.
    std::vector<std::size_t> rowAt(n);     // the row standing at each place
    std::vector<std::size_t> placeOf(n);   // the place each row stands at
    std::iota(rowAt.begin(), rowAt.end(), std::size_t{0});
    std::iota(placeOf.begin(), placeOf.end(), std::size_t{0});
    for (std::size_t i = 0; i < n; ++i) {
        // For the order 2, 0, 1 the first step swaps places 0 and 2, leaving rows 2, 1, 0. The
        // second finds row 0 at place 2 and swaps it with place 1, giving 2, 0, 1. The third finds
        // its row in place.
        const std::size_t from = placeOf[order[i]];
        if (from == i)
            continue;
        const std::size_t displaced = rowAt[i];
        item->swap_children(static_cast<int>(i), static_cast<int>(from));
        // Place i is final now, and neither it nor its row is looked up again, so only the
        // displaced row needs new entries.
        rowAt[from] = displaced;
        placeOf[displaced] = from;
    }
}

// Closed groups are sorted too, so their rows are already in order when they are opened.
void KIVTree::SortChildren(Fl_Tree_Item* item)
{
    SortLevel(item);
    for (int i = 0; i < item->children(); ++i)
        SortChildren(item->child(i));
}

// Moves one row to its place with a binary search, which needs the siblings to be in the present
// sort order already. An item without a parent stays where it is.
void KIVTree::PlaceSorted(Fl_Tree_Item* item)
{
    Fl_Tree_Item* parent = item != nullptr ? item->parent() : nullptr;
    if (parent == nullptr)
        return;
    if (sortColumn < 0 || sortColumn > 3)
        sortColumn = 0;
    const int from = parent->find_child(item);
    const std::string_view label = LabelOf(item);
    // The siblings without the item stay sorted: the item goes after every one it does not
    // sort before, as the stable sort would put it.
    int low = 0;
    int high = parent->children() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        // Counts places as if the item were taken out, so positions from its own onwards shift by
        // one. For A, C, D, B with B at 3, the search asks C, then A, and ends at 1; the move
        // gives A, B, C, D.
        const Fl_Tree_Item* sibling = parent->child(middle < from ? middle : middle + 1);
        if (SortsBefore(label, LabelOf(sibling)))
            high = middle;
        else
            low = middle + 1;
    }
    if (low != from)
        parent->move(low, from);
}

void KIVTree::SelectOnly(Fl_Tree_Item* item, int docallback)
{
    // The others go first, so the new row is selected last and its callback comes after theirs. A
    // null item just clears the selection.
    if (Fl_Tree_Item* top = root())
        DeselectOthers(top, item, docallback);
    if (item != nullptr && !item->is_selected())
        select(item, docallback);
}

// Closed groups are searched as well, since a row can stay selected while it is hidden.
void KIVTree::DeselectOthers(Fl_Tree_Item* row, const Fl_Tree_Item* keep, int docallback)
{
    if (row != keep && row->is_selected())
        deselect(row, docallback);
    for (int i = 0; i < row->children(); ++i)
        DeselectOthers(row->child(i), keep, docallback);
}

// `stripe` is passed by reference so that the colours go on alternating through open groups. For
// an open A with child A1, followed by B, A gets the background, A1 the stripe and B the
// background.
void KIVTree::StripeChildren(Fl_Tree_Item* item, bool& stripe)
{
    for (int i = 0; i < item->children(); ++i) {
        Fl_Tree_Item* child = item->child(i);
        child->labelbgcolor(stripe ? stripeColor : color());
        stripe = !stripe;
        if (child->has_children() && child->is_open())
            StripeChildren(child, stripe);
    }
}

// Colours follow the order of the shown rows, so they no longer alternate after a group opens or
// closes until this runs again. The root keeps its own colour.
void KIVTree::StripeShownRows()
{
    Fl_Tree_Item* top = root();
    bool stripe = false;
    if (top != nullptr && top->is_open())
        StripeChildren(top, stripe);
    recalc_tree();
    redraw();
}

void KIVTree::SortAndStripe()
{
    if (sortColumn < 0 || sortColumn > 3)
        sortColumn = 0;
    Fl_Tree_Item* top = root();
    if (top == nullptr)
        return;
    // Sorting comes first, because a row's stripe depends on the place it ends up in.
    SortChildren(top);
    StripeShownRows();
}

// The same column again turns the direction round, while another column keeps it. A column outside
// 0 to 3 changes nothing.
void KIVTree::SetSortColumn(int column)
{
    if (column < 0 || column > 3)
        return;
    if (column == sortColumn)
        sortDirection = sortDirection == -1 ? 1 : -1;
    sortColumn = column;
    sortArrow_ = GetThemedIcon(sortDirection == -1 ? kIconSortUp : kIconSortDown);
    SortAndStripe();
}

int KIVTree::ColumnsLeft() const
{
    const Fl_Tree_Item* top = const_cast<KIVTree*>(this)->root();
    // With the root shown as a row of the tree, the columns start at its label. label_x is 0 until
    // the toolkit has laid the root out; until then the place comes from the box and the scroll
    // position.
    if (top != nullptr && !headerRow && showroot() && top->label_x() > 0)
        return top->label_x();
    return x() + Fl::box_dx(box()) + marginleft() - hposition();
}

// Adds up the widths before the column. From a left edge of 20, widths of 100 and 50 give 20, 120
// and 170 for columns 0 to 2, and 170 for later ones too.
int KIVTree::ColumnX(int column) const
{
    int left = ColumnsLeft();
    for (int k = 0; k < column && k < static_cast<int>(columnWidths.size()); ++k)
        left += columnWidths[static_cast<std::size_t>(k)];
    return left;
}

// Gives -1 left of the columns and the number of widths right of the last border. That last value
// is no index into columnWidths, so callers must check it first.
int KIVTree::ColumnAtMouse() const
{
    const int mx = Fl::event_x();
    if (mx < ColumnsLeft())
        return -1;
    const int count = static_cast<int>(columnWidths.size());
    for (int k = 0; k < count; ++k)
        if (mx < ColumnX(k + 1))
            return k;
    return count;
}

// Only the horizontal position counts, so a border can be caught at any height of the tree.
int KIVTree::ColumnBorderAtMouse() const
{
    const int mx = Fl::event_x();
    for (int k = 0; k < static_cast<int>(columnWidths.size()); ++k)
        if (std::abs(ColumnX(k + 1) - mx) <= kBorderReach)
            return k;
    return -1;
}

void KIVTree::SetMouseCursor(int id)
{
    if (id == currentCursor)
        return;
    // A tree without a window has no cursor to change, yet the id is still noted below. The
    // no-entry picture has its hot spot at 8, 8; if it is missing, the default cursor stands in.
    if (Fl_Window* win = window()) {
        if (id == kNoDropCursor && NoEntryCursorImage() != nullptr)
            win->cursor(NoEntryCursorImage(), 8, 8);
        else
            win->cursor(static_cast<Fl_Cursor>(id == kNoDropCursor ? FL_CURSOR_DEFAULT : id));
    }
    currentCursor = id;
}

// Goes by height alone, so a place beside the label counts as well. Both edges belong to a row,
// and on a shared edge the upper one wins because it is asked first. The root is never returned,
// but its children are searched.
Fl_Tree_Item* KIVTree::FindItemAtY(Fl_Tree_Item* item, int y)
{
    if (item == nullptr)
        return nullptr;
    if (item != root() && y >= item->y() && y <= item->y() + item->h())
        return item;
    if (!item->is_open() || !item->visible())
        return nullptr;
    for (int i = 0; i < item->children(); ++i)
        if (Fl_Tree_Item* hit = FindItemAtY(item->child(i), y))
            return hit;
    return nullptr;
}

void KIVTree::CloseSubtrees(Fl_Tree_Item* item)
{
    if (item == nullptr)
        return;
    for (int i = 0; i < item->children(); ++i) {
        Fl_Tree_Item* child = item->child(i);
        // Deeper groups close first and without callbacks. The given item itself stays as it is.
        CloseSubtrees(child);
        if (child->has_children())
            close(child, 0);
    }
}

// Connected: a module row of a real segment takes a drop; offline: a segment row.
int KIVTree::CursorForTarget(bool dragging) const
{
    Fl_Tree_Item* target = const_cast<KIVTree*>(this)->FindItemAtY(const_cast<KIVTree*>(this)->root(), Fl::event_y());
    int segment = -1;
    int module = -1;
    // No row, or a row without a tab, gives 0 here, and both cases below then refuse the drop.
    const int parsed = KIVTreeItem::GetSegmentModule(target, segment, module);
    bool allowed = false;
    if (QueryConnected())
        allowed = parsed == 2 && (dragging ? module == 255 : segment != 1);
    else
        allowed = parsed == 1 && segment != -1;
    return allowed ? FL_CURSOR_DEFAULT : kNoDropCursor;
}

// Needs draggedItem to be set, which handle checks. False means that no drag has begun yet and the
// toolkit may have the event.
bool KIVTree::StartItemDrag()
{
    const int bx = x() + Fl::box_dx(box()) + kBorderReach;
    const int by = y() + Fl::box_dy(box()) + kBorderReach;
    const int bw = w() - Fl::box_dw(box()) - 2 * kBorderReach;
    const int bh = h() - Fl::box_dh(box()) - 2 * kBorderReach;
    const bool outside = !Fl::event_inside(bx, by, bw, bh);
    // A row 18 pixels high has to be pulled 9 pixels up or down, unless the mouse leaves the tree.
    // Without dropOnSelf the mouse must also come within 4 pixels of the box's edge or go past it,
    // so moves in the middle of the tree start nothing.
    const bool moved = !Fl::event_inside(this) || std::abs(Fl::event_y() - pressY) >= draggedItem->h() / 2;
    if (!moved || !(dropOnSelf || outside))
        return false;
    Fl::selection(*this, kTreeDragText, static_cast<int>(sizeof(kTreeDragText)));
    const std::string text = DragLabelText(LabelOf(draggedItem), columnSeparator);
    fl_font(labelfont(), labelsize());
    int tw = 0;
    int th = 0;
    fl_measure(text.c_str(), tw, th, 0);
    Fl_Group* current = Fl_Group::current();
    // With no current group the new window stands on its own instead of becoming a child of
    // whichever group was open.
    Fl_Group::current(nullptr);
    auto* dragWindow = new Fl_Window(Fl::event_x_root() + 5, Fl::event_y_root() + 5, tw + 10, th + 10);
    auto* box = new Fl_Box(FL_UP_BOX, 0, 0, tw + 10, th + 10, nullptr);
    box->copy_label(text.c_str());
    box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    dragWindow->end();
    dragWindow->border(0);
    dragWindow->set_non_modal();
    Fl_Group::current(current);
    dragWindow->show();
    // Drop events read draggedItem and draggedTree, so both are cleared only after the loop.
    // Deleting the window also deletes the box in it.
    RunDragLoop(dragWindow);
    delete dragWindow;
    draggedItem = nullptr;
    draggedTree = nullptr;
    return true;
}

bool KIVTree::HandleDropEvent(int event)
{
    switch (event) {
    case FL_DND_ENTER:
        if (find_clicked() == nullptr)
            return false;
        SetMouseCursor(CursorForTarget(false));
        return true;
    case FL_DND_DRAG:
        // A drag that did not start in one of these trees leaves the pointers null and is refused,
        // as is one back onto its own tree without dropOnSelf.
        if (draggedItem == nullptr || draggedTree == nullptr || pressedItem == nullptr ||
            (draggedTree == this && !dropOnSelf))
            return false;
        SetMouseCursor(CursorForTarget(true));
        return true;
    case FL_DND_LEAVE:
        SetMouseCursor(kNoDropCursor);
        return true;
    default:   // FL_DND_RELEASE
        // Nothing of ours is being dragged, so the release is accepted without any action.
        if (draggedItem == nullptr)
            return true;
        if (draggedTree == nullptr)
            return false;
        // Trees exchange rows only when their dropGroup values match. A refused drop still ends
        // the drag and lets go of the press that handle claimed.
        if ((draggedTree == this && !dropOnSelf) || draggedTree->dropGroup != dropGroup) {
            draggedItem = nullptr;
            draggedTree = nullptr;
            Fl::pushed(nullptr);
            return false;
        }
        // The state is cleared before drop runs, so that whatever drop does to the rows finds no
        // drag in progress.
        Fl_Tree_Item* dragged = draggedItem;
        draggedItem = nullptr;
        draggedTree = nullptr;
        Fl::pushed(nullptr);
        drop(find_clicked(), dragged);
        SetMouseCursor(FL_CURSOR_DEFAULT);
        return true;
    }
}

int KIVTree::handle(int event)
{
    const bool inner = Fl::event_inside(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
                                        h() - Fl::box_dh(box()));
    // Null on the frame and outside the box, as well as where no row is.
    Fl_Tree_Item* underMouse = inner ? find_clicked() : nullptr;

    if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
        // A right press selects nothing. It calls the callback with the row under the mouse, or
        // with the root and the reason NONE when there is no row.
        callback_item(underMouse != nullptr ? underMouse : root());
        callback_reason(underMouse != nullptr ? FL_TREE_REASON_SELECTED : FL_TREE_REASON_NONE);
        do_callback(static_cast<Fl_Widget*>(this), user_data());
        return 1;
    }
    if (event == FL_PUSH)
        pressedItem = underMouse;
    if (!ownHandling)
        return Fl_Tree::handle(event);

    switch (event) {
    case FL_PUSH: {
        // A border comes before the row under it: this press starts a width change, and neither
        // selects nor drags the row.
        draggedBorder = ColumnBorderAtMouse();
        if (draggedBorder >= 0) {
            SetMouseCursor(FL_CURSOR_DEFAULT);
            return 1;
        }
        if (selectmode() == FL_TREE_SELECT_NONE && underMouse != nullptr) {
            SelectOnly(underMouse, 1);
            // Reports the press even when the row was the only selected one already, in which case
            // SelectOnly changes nothing.
            do_callback_for_item(underMouse, FL_TREE_REASON_SELECTED);
        }
        if (underMouse != nullptr) {
            // Any press on a row may become a drag. pressY is what StartItemDrag measures the
            // distance from.
            draggedItem = underMouse;
            draggedTree = this;
            Fl::pushed(this);
            pressY = Fl::event_y();
        }
        // The toolkit still gets the press for its own work, such as opening and closing groups.
        // Its answer is not used: returning 1 brings the drag and release events here.
        Fl_Tree::handle(event);
        return 1;
    }
    case FL_RELEASE:

        // A drag hands its release to the drag loop; one that arrives here ends a plain click.
        draggedItem = nullptr;
        draggedTree = nullptr;
        // Letting go over another row than the pressed one calls the callback with the reason
        // DRAGGED. Its item is the one under the mouse, which is null off the rows, and the
        // toolkit does not get this release.
        if (underMouse != pressedItem) {
            callback_item(underMouse);
            callback_reason(FL_TREE_REASON_DRAGGED);
            do_callback(static_cast<Fl_Widget*>(this), user_data());
            SetMouseCursor(FL_CURSOR_DEFAULT);
            draggedBorder = -1;
            pressY = -1;
            return 1;
        }
        draggedBorder = -1;
        return Fl_Tree::handle(event);
    // Accepting FL_ENTER brings the FL_MOVE events that hovering needs. FL_PASTE follows an
    // accepted drop; the row was dealt with at the release, so the pasted text is not read.
    case FL_ENTER:
    case FL_LEAVE:
    case FL_PASTE:
        return 1;
    case FL_DRAG:
        if (draggedBorder >= 0 && draggedBorder < static_cast<int>(columnWidths.size())) {
            // The new width runs from the column's left edge to the mouse. For a column starting
            // at 120, the mouse at 165 gives 45, and at 100 it gives -20, which is raised to 10.
            const int width = Fl::event_x() - ColumnX(draggedBorder);
            columnWidths[static_cast<std::size_t>(draggedBorder)] = std::max(width, kTreeMinColumnWidth);
            recalc_tree();
            redraw();
            ColumnWidthsChanged();
            return 1;
        }
        if (draggedItem != nullptr && draggedTree == this && StartItemDrag())
            return 1;
        return Fl_Tree::handle(event);
    case FL_MOVE: {
        SetMouseCursor(ColumnBorderAtMouse() >= 0 ? FL_CURSOR_WE : FL_CURSOR_DEFAULT);
        const int column = ColumnAtMouse();
        // Ends at 3, the highest column that can be sorted, so column 5 counts as 3. Left of the
        // columns and behind the last border it is -1.
        hoverColumn = column < 0 || column >= static_cast<int>(columnWidths.size()) ? -1 : std::min(column, 3);
        if (hoverLines)
            redraw();
        return Fl_Tree::handle(event);
    }
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
        return HandleDropEvent(event) ? 1 : 0;
    default:
        return Fl_Tree::handle(event);
    }
}

void KIVTree::draw()
{
    // The toolkit goes first: it draws the background, icons and scrollbars and sets the rows'
    // positions. The rows below are then painted over its labels.
    Fl_Tree::draw();
    const int ix = x() + Fl::box_dx(box());
    const int iy = y() + Fl::box_dy(box());
    const int iw = w() - Fl::box_dw(box()) - (is_vscroll_visible() ? scrollbar_size() : 0);
    const int ih = h() - Fl::box_dh(box());
    Fl_Tree_Item* top = root();
    fl_push_clip(ix, iy, iw, ih);
    if (top != nullptr && !headerRow && showroot() && top->y() + top->h() >= iy && top->y() <= iy + ih)
        DrawRow(top, Row{top->label_x(), top->y(), ix + iw - top->label_x(), top->h()}, false);
    if (top != nullptr && top->is_open())
        DrawShownRows(top, Row{ix, iy, iw, ih});
    fl_pop_clip();
    // The titles stand above the widget's own box, so the layout has to keep 18 pixels free there.
    if (headerRow && top != nullptr) {
        fl_push_clip(x(), y() - kHeaderHeight, w(), kHeaderHeight);
        DrawRow(top, Row{x(), y() - kHeaderHeight, w(), kHeaderHeight}, true);
        fl_pop_clip();
    }
}

// The toolkit's own step to the next shown row passes every row of a closed group, each step
// searching its parent's children, so the walk goes down open groups only and stops below the box.
bool KIVTree::DrawShownRows(Fl_Tree_Item* parent, const Row& box)
{
    const int children = parent->children();
    for (int i = 0; i < children; ++i) {
        Fl_Tree_Item* item = parent->child(i);
        if (!item->visible())
            continue;
        // Rows come in the order of their height, so nothing further can show. The false passes up
        // through the calls and ends the whole walk.
        if (item->y() > box.y + box.h)
            return false;
        // A row that is only partly in the box is drawn whole, and the clip set in draw cuts it
        // off.
        if (item->y() + item->h() >= box.y)
            DrawRow(item, Row{item->label_x(), item->y(), box.x + box.w - item->label_x(), item->h()}, false);
        // Rows of a group that ends above the box are not drawn.
        const bool groupAbove = i + 1 < children && parent->child(i + 1)->y() < box.y;
        if (item->has_children() && item->is_open() && !groupAbove && !DrawShownRows(item, box))
            return false;
    }
    return true;
}

void KIVTree::DrawRow(Fl_Tree_Item* item, const Row& row, bool isHeader)
{
    Fl_Color fg = item->labelfgcolor();
    // 0xffffffff is the toolkit's value for an item without a background of its own.
    Fl_Color bg = item->labelbgcolor() == 0xffffffff ? color() : item->labelbgcolor();
    const bool selected = item->is_selected();
    if (selected) {
        bg = selection_color();
        fg = fl_contrast(fg, bg);
    }
    // Colours chosen for the light theme are swapped while drawing and stay unchanged in the item.
    // Rows made with text colour 0 need no swap, as that is already the theme's foreground.
    if (LightThemeFlag == kDarkTheme) {
        if (bg == TreeRgb(245, 245, 245))
            bg = TreeRgb(83, 83, 83);
        if (fg == FL_BLACK)
            fg = FL_FOREGROUND_COLOR;
    }
    Fl_Color highlight = TreeRgb(255, 217, 0);
    if (selected) {
        fl_draw_box(FL_FLAT_BOX, row.x, row.y, row.w, row.h, bg);
        highlight = TreeRgb(2, 192, 255);
        fg = FL_BLACK;
    } else {
        fl_color(bg);
        fl_rectf(row.x, row.y, row.w, row.h);
    }
    // The font has to be set before fl_descent and fl_width are asked, since both answer for the
    // current font.
    fl_font(item->labelfont(), item->labelsize());
    fl_push_clip(row.x, row.y, row.w, row.h);
    const char* text = item->label() != nullptr ? item->label() : "";
    const int right = row.x + row.w;
    const int baseline = row.y + row.h - fl_descent();
    const int margin = KIVTreeItem::TextMargin(item);
    const int shift = isHeader ? -2 * hposition() : 0;

    int barWidth = 0;
    int segment = -1;
    int module = -1;
    if (!isHeader && Settings().projectTreeShowProgress && KIVTreeItem::GetSegmentModule(item, segment, module) == 2) {
        const int percent = QueryProgressPercent(segment, module);
        const int firstWidth = columnWidths.empty() ? 0 : columnWidths.front();
        // The bar leaves 26 pixels of the first column free: a width of 126 at 50 percent gives
        // (126 - 26) * 50 / 100 = 50. A column of 26 or less gives no bar.
        barWidth = percent != 0 ? (firstWidth - 26) * percent / 100 : 0;
        if (barWidth > 0)
            fl_draw_box(FL_FLAT_BOX, row.x, row.y, barWidth, row.h, highlight);
    }

    if (hoverLines && !isHeader) {
        const int mx = Fl::event_x();
        const int my = Fl::event_y();
        Fl_Widget* below = Fl::belowmouse();
        const bool mouseInTree = below != nullptr && (below == this || below->inside(this));
        if (mouseInTree && mx >= row.x - 20 && mx < right && my >= row.y && my <= row.y + row.h) {
            for (int k = 0; k < columnCount; ++k) {
                const int cx = ColumnX(k) - 4;
                const double distance = std::abs(cx + 4 - mx) / 200.0;
                const float t = static_cast<float>(std::min(distance, 1.0));
                // Lines fade with their distance from the mouse: at 0 they have the text colour,
                // at 50 pixels a quarter of the background is mixed in, and from 200 on they
                // vanish into it. They stand 4 pixels before a column, inside the 6 pixel gap that
                // the text keeps free.
                fl_color(fl_color_average(bg, fg, t));
                fl_yxline(cx, row.y + 1, row.y + row.h - 2);
            }
        }
    }

    std::string_view rest(text);
    for (int k = 0;; ++k) {
        const std::size_t tab = rest.find(columnSeparator);
        const std::string field(rest.substr(0, tab));
        // The last column that has a width, or the last in the label, takes the rest of the row.
        // With two widths, column 1 runs to the right edge.
        const bool lastField = tab == std::string_view::npos || k + 1 >= static_cast<int>(columnWidths.size());
        // The first column follows the row's indent, while the others start at the same place in
        // rows of any depth.
        const int fx = (k == 0 ? row.x : ColumnX(k) + shift);
        // A text wider than its column stops short of the next one, which starts after a gap.
        const int fend = lastField ? right : ColumnX(k + 1) + shift - kColumnGap;
        // A deeply indented row can start behind the end of its first column; the width is then
        // held at 0 instead of going negative.
        fl_push_clip(fx, row.y, std::max(0, fend - fx), row.h);
        fl_color(fg);
        fl_draw(field.c_str(), fx + margin, baseline);
        // The part of the text that lies over the progress bar is drawn again in near black, so it
        // stays readable on the bar's colour in either theme.
        if (k == 0 && barWidth > 0) {
            fl_push_clip(row.x, row.y, barWidth, row.h);
            fl_color(TreeRgb(1, 1, 1));
            fl_draw(field.c_str(), fx + margin, baseline);
            fl_pop_clip();
        }
        if (isHeader && k == sortColumn && sortArrow_ != nullptr) {
            // The arrow follows the title, measured over at most 64 bytes. It is drawn within the
            // column's clip, so a narrow column cuts it off.
            const int titleEnd = fx + margin + static_cast<int>(fl_width(field.c_str(), std::min<int>(64, field.size())));
            sortArrow_->draw(titleEnd + 3, row.y + 3);
        }
        fl_pop_clip();
        if (tab == std::string_view::npos)
            break;
        rest.remove_prefix(tab + 1);
        // Columns of the label beyond the widths are not drawn, though GetSegmentModule still
        // reads them. A label can thus carry its segment and module unseen.
        if (lastField && k + 1 >= static_cast<int>(columnWidths.size()))
            break;
    }
    fl_pop_clip();
}

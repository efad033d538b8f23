// projecttree.cpp — the project tree's rows: header and columns, finding, selecting and removing rows, and the by-name paths.
#include "ui/projecttree/projecttree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "kivelements/iconset.h"
#include "ui/kit/linepreview.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/services/mainwindowdoors.h"

namespace {

constexpr Fl_Color kTreeSelectionColor = 0xFFD90000;
constexpr int kTreeMinWidth = 10;
constexpr int kTitleRoom = 24;       // the sort arrow and the gap before the next column
constexpr int kToggleAllRoom = 20;   // the header bar's expand-all button before the first title
constexpr std::size_t kTreeSerialTextLength = 11;
constexpr std::array<int, kTreeColumnCount> kTreeColumnFallbacks = {100, 50, 200, 360, 300};

std::array<std::uint8_t, 5> selectedComponentSerial{};

// A stored width of 0 (for Nr and Name: 0 or less) takes the fallback; the others keep their sign.
int TreeColumnSetting(int stored, TreeColumn column)
{
    const bool alwaysShown = column == kColumnNr || column == kColumnName;
    if (stored == 0 || (alwaysShown && stored < 0))
        return kTreeColumnFallbacks[static_cast<std::size_t>(column)];
    return stored;
}

// The serial field of a component row: after the first tab when that field is a serial, else
// after the second (behind a type column).
bool SerialAfterFirstTreeTab(std::string_view label, std::array<std::uint8_t, 5>& serial)
{
    const std::size_t first = label.find('\t');
    if (first == std::string_view::npos)
        return false;
    const std::size_t next = label.find('\t', first + 1);
    std::size_t at = first + 1;
    if (next != std::string_view::npos && next - first - 1 != kTreeSerialTextLength)
        at = next + 1;
    return ParseSerialText(std::string(label.substr(at)).c_str(), serial);
}

}  // namespace

int OpenGroupKey(int segment, int module)
{
    const auto high = static_cast<std::int8_t>(segment < 0 ? 0 : segment);
    const auto low = static_cast<std::int8_t>(module < 0 ? 0 : module);
    return high * 256 + low;
}

ProjectTree* MainProjectTree()
{
    MainWindowDoors* main = MainDoors();
    return main != nullptr ? main->Tree() : nullptr;
}

std::array<std::uint8_t, 5>& SelectedComponentSerial() { return selectedComponentSerial; }

bool ComponentLabelSerial(const char* label, std::array<std::uint8_t, 5>& serial)
{
    if (label == nullptr)
        return false;
    if (std::string_view(label).starts_with("?"))
        return SerialAfterFirstTreeTab(label, serial);
    return ParseSerialText(label, serial);
}

void ParseComponentSerial(const Fl_Tree_Item* row)
{
    std::array<std::uint8_t, 5> serial{};
    if (row != nullptr && ComponentLabelSerial(row->label(), serial))
        selectedComponentSerial = serial;
}

ProjectTree::ProjectTree(int x, int y, int w, int h) : KIVTree(x, y, w, h, true)
{
    const SettingsIniFile& settings = Settings();
    columnSettings = {TreeColumnSetting(settings.columnNr, kColumnNr),
                      TreeColumnSetting(settings.columnType, kColumnType),
                      TreeColumnSetting(settings.columnName, kColumnName),
                      TreeColumnSetting(settings.columnComment, kColumnComment),
                      TreeColumnSetting(settings.columnPort, kColumnPort)};
    viewMode = settings.projectTreeViewMode;
    sortDirection = -1;
    selection_color(kTreeSelectionColor);
    BuildColumnHeader(true);
    if (root() != nullptr)
        root()->usericon(GetThemedIcon(kIconSortUp));
    callback(ProjectTreeCallback);
}

TreeColumnsShown ProjectTree::ColumnsShown() const
{
    return {columnSettings[kColumnType] > 0, columnSettings[kColumnComment] > 0, columnSettings[kColumnPort] > 0};
}

int ProjectTree::handle(int event)
{
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_MOUSEWHEEL:
        pointerRest_ = {Fl::event_x_root(), Fl::event_y_root()};
        [[fallthrough]];
    case FL_LEAVE:
        if (preview != nullptr)
            preview->ShowForItem(nullptr);
        break;
    case FL_MOVE:
        // The toolkit repeats a move at the pointer's place whenever a widget hides, the preview
        // at the end of its rest included, and when a menu lets go: only a pointer that moved
        // shows a row, or a resting pointer would bring the preview back without end.
        if (preview != nullptr && openMenu == nullptr && root() != nullptr &&
            std::pair{Fl::event_x_root(), Fl::event_y_root()} != pointerRest_) {
            pointerRest_ = {Fl::event_x_root(), Fl::event_y_root()};
            preview->ShowForItem(FindItemAtY(root(), Fl::event_y()));
            redraw();
        }
        break;
    default:
        break;
    }
    if (event != FL_PUSH)
        return KIVTree::handle(event);
    Fl_Tree_Item* pressed = find_clicked();
    pressedSelected = pressed != nullptr && pressed->is_selected();
    clickPending = true;
    const int result = KIVTree::handle(event);
    clickPending = false;
    return result;
}

void ProjectTree::ColumnWidthsChanged()
{
    if (headerBar != nullptr)
        headerBar->redraw();
}

Fl_Tree_Item* ProjectTree::FindModuleItem(int segment, int module, const std::array<std::uint8_t, 5>* serial,
                                          Fl_Tree_Item* start)
{
    if (module != 255)
        return rowIndex_.Row(segment, module);
    Fl_Tree_Item* under = start != nullptr ? start : root();
    if (under == nullptr)
        return nullptr;
    for (int i = 0; i < under->children(); ++i) {
        Fl_Tree_Item* child = under->child(i);
        if (child->has_children()) {
            if (Fl_Tree_Item* found = FindModuleItem(segment, module, serial, child))
                return found;
            continue;
        }
        int s = -1;
        int m = -1;
        if (KIVTreeItem::GetSegmentModule(child, s, m) != 2 || s != segment)
            continue;
        if (serial == nullptr) {
            if (m == module)
                return child;
            continue;
        }
        std::array<std::uint8_t, 5> found{};
        if (std::string_view label(child->label()); ParseSerialText(child->label(), found) && found == *serial)
            return child;
        else if (SerialAfterFirstTreeTab(label, found) && found == *serial)
            return child;
    }
    return nullptr;
}

void ProjectTree::SelectModuleItem(int segment, int module)
{
    Fl_Tree_Item* item = rowIndex_.Row(segment, module);
    if (item == nullptr)
        return;
    if (Fl_Tree_Item* parent = item->parent(); parent != nullptr && parent != root() && !parent->is_open())
        open(parent, 0);
    // Rows learn their places only when the tree is drawn: until then the place is not known,
    // and the row is scrolled to at the next drawing.
    if (damage() != 0 || !displayed(item)) {
        rowToShow_ = {segment, module};
        redraw();
    }
    if (!item->is_selected())
        SelectOnly(item, 1);
}

void ProjectTree::draw()
{
    KIVTree::draw();
    const auto [segment, module] = rowToShow_;
    rowToShow_ = {-1, -1};
    Fl_Tree_Item* row = segment >= 0 ? rowIndex_.Row(segment, module) : nullptr;
    if (row == nullptr || displayed(row))
        return;
    show_item_middle(row);
    KIVTree::draw();
}

bool ProjectTree::RemoveModuleItem(int segment, int module, const std::array<std::uint8_t, 5>* serial)
{
    // Reading labels may ask the model for segment flags, so the search runs before the tree
    // mutex is taken: the model mutex is never taken inside it.
    const int id = segment == 0 ? LiveModel().OwnSegment() : segment;
    Fl_Tree_Item* row = FindModuleItem(id, module, serial, nullptr);
    if (row == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(treeMutex);
    RemoveRow(row);
    redraw();
    return true;
}

void ProjectTree::RemoveRow(Fl_Tree_Item* row)
{
    Fl_Tree_Item* parent = row->parent();
    for (;;) {
        ForgetItem(row);
        rowIndex_.Forget(row);
        std::erase(changedRows_, row);
        std::erase(newGroups_, row);
        remove(row);
        // A name group is labelled with its word alone; one left without rows goes too.
        const bool emptyGroup = parent != nullptr && parent != root() && parent->children() == 0 &&
                                parent->label() != nullptr && std::strchr(parent->label(), '\t') == nullptr;
        if (!emptyGroup)
            return;
        row = parent;
        parent = row->parent();
    }
}

void ProjectTree::ClearRows()
{
    ForgetItem(nullptr);
    rowIndex_.Clear();
    changedRows_.clear();
    newGroups_.clear();
    if (root() != nullptr)
        clear_children(root());
}

void ProjectTree::ForgetItem(Fl_Tree_Item* row)
{
    // An open context menu stays whole while all rows are rebuilt under it (its entries carry
    // segment and module numbers, not rows, and the bus changes the model at any time); only the
    // removal of its own row, whose module is gone, takes its entries away.
    if (row != nullptr && row == menuRow && openMenu != nullptr) {
        openMenu[0].hide();
        openMenu = nullptr;
    }
    if (row == nullptr || row == menuRow)
        menuRow = nullptr;
    if (row == nullptr || row == DraggedItem()) {
        ForgetDrag();
        Fl::pushed(nullptr);
    }
    if (preview != nullptr)
        preview->ShowForItem(nullptr);
}

void ProjectTree::BuildColumnHeader(bool asRow)
{
    const TreeColumnsShown shown = ColumnsShown();
    auto width = [this](TreeColumn c) {
        return std::max(std::abs(columnSettings[static_cast<std::size_t>(c)]), kTreeMinWidth);
    };
    std::vector<std::pair<int, int>> titles;   // text, width
    if (viewMode == kTreeByName) {
        titles.emplace_back(Text::kName, width(kColumnName));
        if (shown.type)
            titles.emplace_back(Text::kType_1711, width(kColumnType));
        titles.emplace_back(Text::kNr_269, width(kColumnNr));
    } else {
        titles.emplace_back(Text::kNr_269, width(kColumnNr));
        if (shown.type)
            titles.emplace_back(Text::kType_1711, width(kColumnType));
        titles.emplace_back(Text::kName, width(kColumnName));
    }
    if (shown.comment)
        titles.emplace_back(Text::kComment, width(kColumnComment));
    if (shown.port)
        titles.emplace_back(Text::kPort_1712, 0);
    std::string label;
    columnWidths.clear();
    fl_font(FL_HELVETICA_BOLD, item_labelsize());
    for (const auto& [text, columnWidth] : titles) {
        const std::string title = LangText(text);
        label += title + '\t';
        // No column is narrower than its title with the sort arrow, or the next title would
        // run into it; the first also holds the header's expand-all button.
        const int room = static_cast<int>(fl_width(title.c_str())) + kTitleRoom + (columnWidths.empty() ? kToggleAllRoom : 0);
        columnWidths.push_back(columnWidth == 0 ? 0 : std::max(columnWidth, room));
    }
    columnCount = static_cast<int>(titles.size());
    if (asRow || root() == nullptr)
        AddItem(label, nullptr);
    else
        root()->label(label.c_str());
    recalc_tree();
}

void ProjectTree::StoreColumnWidths()
{
    const TreeColumnsShown shown = ColumnsShown();
    std::size_t next = 0;
    auto take = [&](TreeColumn column) {
        if (next < columnWidths.size())
            columnSettings[static_cast<std::size_t>(column)] = columnWidths[next];
        ++next;
    };
    take(viewMode == kTreeByName ? kColumnName : kColumnNr);
    if (shown.type)
        take(kColumnType);
    take(viewMode == kTreeByName ? kColumnNr : kColumnName);
    if (shown.comment)
        take(kColumnComment);
    SettingsIniFile& settings = Settings();
    settings.columnNr = columnSettings[kColumnNr];
    settings.columnType = columnSettings[kColumnType];
    settings.columnName = columnSettings[kColumnName];
    settings.columnComment = columnSettings[kColumnComment];
    settings.columnPort = columnSettings[kColumnPort];
    settings.projectTreeViewMode = viewMode;
}

KIVTreeItem* ProjectTree::AddRow(const std::string& label, Fl_Tree_Item* parent)
{
    // Rows on the top level take the tree's colours, which AddItem gives only without a parent.
    return AddItem(label, parent == root() ? nullptr : parent);
}

Fl_Tree_Item* ProjectTree::PlaceRow(const std::string& label, int segment, int module, Fl_Tree_Item* parent)
{
    Fl_Tree_Item* row = rowIndex_.Row(segment, module);
    if (row == nullptr) {
        row = AddRow(label, parent);
        rowIndex_.SetRow(segment, module, row);
    } else if (row->label() != nullptr && label == row->label()) {
        return row;
    } else {
        row->label(label.c_str());
    }
    changedRows_.push_back(row);
    return row;
}

Fl_Tree_Item* ProjectTree::NameGroup(Fl_Tree_Item* parent, const std::string& word)
{
    if (Fl_Tree_Item* group = rowIndex_.Group(parent, word))
        return group;
    Fl_Tree_Item* group = AddRow(word, parent);
    rowIndex_.SetGroup(parent, word, group);
    changedRows_.push_back(group);
    newGroups_.push_back(group);
    return group;
}

Fl_Tree_Item* ProjectTree::PlaceNamedRow(const TreePath& path, int segment, int module)
{
    if (path.empty() || root() == nullptr)
        return nullptr;
    const std::size_t levels = std::min(path.size(), kTreePathLevels);
    Fl_Tree_Item* parent = root();
    for (std::size_t level = 0; level + 1 < levels; ++level)
        parent = NameGroup(parent, path[level]);
    const std::string& label = path[levels - 1];
    if (module == 255) {
        // Components without an id share module 255: they are told apart by their labels.
        for (int i = 0; i < parent->children(); ++i)
            if (parent->child(i)->label() != nullptr && label == parent->child(i)->label())
                return parent->child(i);
        Fl_Tree_Item* row = AddRow(label, parent);
        changedRows_.push_back(row);
        return row;
    }
    if (Fl_Tree_Item* row = rowIndex_.Row(segment, module); row != nullptr && row->parent() != parent) {
        // A renamed module leaves its old place, and the groups it empties go with it; its new
        // path is taken again, as one of those groups may have been on it.
        RemoveRow(row);
        parent = root();
        for (std::size_t level = 0; level + 1 < levels; ++level)
            parent = NameGroup(parent, path[level]);
    }
    return PlaceRow(label, segment, module, parent);
}

void ProjectTree::CollapseAllSegments()
{
    Fl_Tree_Item* top = root();
    if (top == nullptr)
        return;
    for (int i = 0; i < top->children(); ++i) {
        Fl_Tree_Item* child = top->child(i);
        if (!child->has_children())
            continue;
        CloseSubtrees(child);
        close(child, 0);
    }
}

void ProjectTree::Refresh() { RefreshMainWindowNow(); }

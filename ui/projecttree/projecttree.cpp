// projecttree.cpp — the project tree's rows: header and columns, finding, selecting and removing rows, and the by-name paths.
#include "ui/projecttree/projecttree.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "kivelements/iconset.h"
#include "ui/kit/linepreview.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/projecttreeheader.h"
#include "ui/uitick.h"

namespace {

constexpr Fl_Color kTreeSelectionColor = 0xFFD90000;
constexpr int kTreeMinWidth = 10;
constexpr std::size_t kTreeSerialTextLength = 11;
constexpr std::array<int, kTreeColumnCount> kTreeColumnFallbacks = {100, 50, 200, 360, 300};
constexpr int kNrTitle = 269;
constexpr int kTypeTitle = 1711;
constexpr int kNameTitle = 283;
constexpr int kCommentTitle = 284;
constexpr int kPortTitle = 1712;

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
    MainWindow* window = MainWindowPtr();
    return window != nullptr ? window->projectTree : nullptr;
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
    case FL_LEAVE:
    case FL_MOUSEWHEEL:
        if (preview != nullptr)
            preview->ShowForItem(nullptr);
        break;
    case FL_MOVE:
        if (preview != nullptr && openMenu == nullptr && root() != nullptr) {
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
        if (module == 255 && serial != nullptr) {
            std::array<std::uint8_t, 5> found{};
            if (std::string_view label(child->label()); ParseSerialText(child->label(), found) && found == *serial)
                return child;
            else if (SerialAfterFirstTreeTab(label, found) && found == *serial)
                return child;
        } else if (m == module) {
            return child;
        }
    }
    return nullptr;
}

void ProjectTree::SelectModuleItem(int segment, int module)
{
    for (Fl_Tree_Item* item = first(); item != nullptr; item = next(item)) {
        int s = -1;
        int m = -1;
        if (item == root() || KIVTreeItem::GetSegmentModule(item, s, m) != 2 || s != segment || m != module)
            continue;
        if (Fl_Tree_Item* parent = item->parent(); parent != nullptr && parent != root() && !parent->is_open())
            open(parent, 0);
        if (!displayed(item))
            show_item_middle(item);
        if (!item->is_selected())
            select_only(item, 1);
        return;
    }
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
    ForgetItem(row);
    remove(row);
    redraw();
    return true;
}

void ProjectTree::ForgetItem(Fl_Tree_Item* row)
{
    if (row == nullptr || row == menuRow) {
        menuRow = nullptr;
        if (openMenu != nullptr) {
            openMenu[0].hide();
            openMenu = nullptr;
        }
    }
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
        titles.emplace_back(kNameTitle, width(kColumnName));
        if (shown.type)
            titles.emplace_back(kTypeTitle, width(kColumnType));
        titles.emplace_back(kNrTitle, width(kColumnNr));
    } else {
        titles.emplace_back(kNrTitle, width(kColumnNr));
        if (shown.type)
            titles.emplace_back(kTypeTitle, width(kColumnType));
        titles.emplace_back(kNameTitle, width(kColumnName));
    }
    if (shown.comment)
        titles.emplace_back(kCommentTitle, width(kColumnComment));
    if (shown.port)
        titles.emplace_back(kPortTitle, 0);
    std::string label;
    columnWidths.clear();
    for (const auto& [text, columnWidth] : titles) {
        label += LangText(text) + '\t';
        columnWidths.push_back(columnWidth);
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

Fl_Tree_Item* ProjectTree::InsertByPath(const TreePath& path, int segment, int module, Fl_Tree_Item* parent,
                                        int level, bool noCreate)
{
    bool restart = false;
    Fl_Tree_Item* row = InsertPathLevel(path, segment, module, parent, level, noCreate, restart);
    // The module's old row went: the path is inserted anew from the top, where no frame below
    // still holds a row that the removal may have emptied.
    return restart ? InsertPathLevel(path, -1, -1, nullptr, 0, false, restart) : row;
}

Fl_Tree_Item* ProjectTree::InsertPathLevel(const TreePath& path, int segment, int module, Fl_Tree_Item* parent,
                                           int level, bool noCreate, bool& restart)
{
    if (level >= static_cast<int>(kTreePathLevels))
        return nullptr;
    if (parent == nullptr)
        parent = root();
    if (parent == nullptr)
        return nullptr;
    const auto at = static_cast<std::size_t>(level);
    const std::string text = at < path.size() ? path[at] : std::string();
    int lastSegment = -1;
    int lastModule = -1;
    const bool lastParses = !path.empty() && ParseSegmentModuleLabel(path.back(), lastSegment, lastModule) >= 1;
    for (int i = 0; i < parent->children(); ++i) {
        Fl_Tree_Item* child = parent->child(i);
        const std::string_view label = child->label() != nullptr ? child->label() : "";
        int s = -1;
        int m = -1;
        if (KIVTreeItem::GetSegmentModule(child, s, m) == 2 && s == segment && m == module && module != 255) {
            ForgetItem(child);
            remove(child);
            restart = true;
            return nullptr;
        }
        // A word's group is the row labelled with just that word: a longer word or a module row
        // beginning with it is no group of it.
        if (!label.empty() && !text.empty() && label == text) {
            Fl_Tree_Item* row = InsertPathLevel(path, segment, module, child, level + 1, false, restart);
            if (restart)
                return nullptr;
            if (row != nullptr) {
                RemoveDuplicateItems(row, child);
                return row;
            }
            continue;
        }
        if (level == 0 && lastParses && segment != -1 && module != -1 && module != 255 && label.starts_with("S") &&
            std::atoi(std::string(label.substr(1)).c_str()) == lastSegment) {
            Fl_Tree_Item* row = InsertPathLevel(path, segment, module, child, 1, true, restart);
            if (restart || row != nullptr)
                return row;
        }
    }
    if (noCreate)
        return nullptr;
    Fl_Tree_Item* row = parent;
    if (!text.empty()) {
        row = AddItem(text, parent);
    } else {
        int s = -1;
        int m = -1;
        if (KIVTreeItem::GetSegmentModule(parent, s, m) != 2)
            return nullptr;
    }
    if (at + 1 < path.size() && !path[at + 1].empty())
        return InsertPathLevel(path, segment, module, row, level + 1, false, restart);
    return row;
}

void ProjectTree::RemoveDuplicateItems(Fl_Tree_Item* row, Fl_Tree_Item* parent)
{
    Fl_Tree_Item* under = parent != nullptr ? parent : root();
    if (row == nullptr || under == nullptr)
        return;
    int rowSegment = -1;
    int rowModule = -1;
    // Components without an id share module 255: they are told apart by serial, never merged.
    const bool sameModuleGoes = KIVTreeItem::GetSegmentModule(row, rowSegment, rowModule) == 2 && rowModule != 255;
    for (int i = under->children() - 1; i >= 0; --i) {
        Fl_Tree_Item* child = under->child(i);
        if (child == row)
            continue;
        if (child->has_children())
            RemoveDuplicateItems(row, child);
        int s = -1;
        int m = -1;
        const int parsed = KIVTreeItem::GetSegmentModule(child, s, m);
        const bool same = sameModuleGoes && parsed == 2 && s == rowSegment && m == rowModule;
        if (same || (parsed == 0 && !child->has_children())) {
            ForgetItem(child);
            remove(child);
        }
    }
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

void ProjectTree::Refresh() { RefreshMainWindow(); }

// projecttreerefresh.cpp — the tick's tree work: rows only for what changed, all of them on a rebuild (by name in
// their sorted order), then open state and order.
#include "ui/projecttree/projecttree.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/segmentdata.h"
#include "kivelements/iconset.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/projecttree/projecttreeicons.h"

namespace {

// Only components that are neither being given an id nor answered elsewhere get a row.
bool TreeComponentHasRow(const UnprogComponent& component)
{
    return component.State() == 0 || component.State() == 255;
}

// Every group above the row is open.
bool TreeRowShown(const Fl_Tree_Item* row)
{
    for (const Fl_Tree_Item* parent = row->parent(); parent != nullptr; parent = parent->parent())
        if (!parent->is_open())
            return false;
    return true;
}

// Calls `visit` with every component of the segment that gets a row, in the model's order.
template <typename Visit>
void ForEachTreeComponent(AllModuleData& model, int segment, Visit visit)
{
    const int components = CountUnprogComponents(model, segment);
    for (int c = 0; c < components; ++c) {
        UnprogComponent component;
        {
            auto lock = model.Lock();
            if (!GetUnprogComponentUnlocked(model, segment, c, component))
                continue;
        }
        if (TreeComponentHasRow(component))
            visit(component);
    }
}

bool HasTreeModules(const SegmentData& segment)
{
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
        if (segment.Module(id) != nullptr)
            return true;
    return false;
}

bool TakeTreeModuleChanged(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    ModuleData* data = model.GetModuleUnlocked(segment, module);
    if (data == nullptr || (data->flags & ModuleFlag::kStateChanged) == 0)
        return false;
    data->flags &= ~ModuleFlag::kStateChanged;
    return true;
}

// The open key of a group row: the ids in the label of the last labelled row listed up to it,
// or segment 0, module 0 where nothing parses.
int GroupKeyAfter(const Fl_Tree_Item* lastLabelled)
{
    int segment = 0;
    int module = 0;
    KIVTreeItem::GetSegmentModule(lastLabelled, segment, module);
    return OpenGroupKey(std::max(segment, 0), std::max(module, 0));
}

// Below `row`, in the order the tree lists its rows (each row before the rows under it). The
// rows are taken by their place among their siblings: the toolkit's next row looks the row up
// among its siblings first, which made a walk over a level of n rows cost n * n. Only a group's
// key is parsed, so the walk reads no label of a row without rows below it.
template <typename Visit>
void VisitGroupKeys(Fl_Tree_Item* row, const Fl_Tree_Item*& lastLabelled, Visit& visit)
{
    for (int i = 0; i < row->children(); ++i) {
        Fl_Tree_Item* item = row->child(i);
        if (item->label() != nullptr)
            lastLabelled = item;
        if (item->has_children()) {
            visit(item, GroupKeyAfter(lastLabelled));
            VisitGroupKeys(item, lastLabelled, visit);
        }
    }
}

// Calls `visit` for every group row (a row with children) with its open key. A row without a
// label counts as the row before it.
template <typename Visit>
void ForEachGroupKey(ProjectTree& tree, Visit visit)
{
    const Fl_Tree_Item* lastLabelled = nullptr;
    if (Fl_Tree_Item* top = tree.root())
        VisitGroupKeys(top, lastLabelled, visit);
}

// The rows of a by-name rebuild, gathered first and then added level by level in the order the
// sort column gives them: no level needs sorting afterwards, and the rows of a group stand
// together in memory. Rows and groups are found and merged exactly as one by one in the tree.
// The labels wait in one buffer, not each in the string its path built with room to spare.
class NamedRowPlan {
public:
    struct Node {
        std::size_t labelAt = 0;
        std::size_t labelSize = 0;
        bool group = false;
        int segment = -1;
        int module = -1;   // 255: a component, told apart by its label
        Fl_Image* icon = nullptr;
        std::vector<std::size_t> children;
    };

    void Add(const TreePath& path, int segment, int module, Fl_Image* icon)
    {
        if (path.empty())
            return;
        const std::size_t levels = std::min(path.size(), kTreePathLevels);
        std::size_t parent = 0;
        for (std::size_t level = 0; level + 1 < levels; ++level)
            parent = Group(parent, path[level]);
        const std::string& label = path[levels - 1];
        if (module == 255)
            for (const std::size_t child : nodes_[parent].children)
                if (Label(nodes_[child]) == label)
                    return;
        AddNode(parent, label, false, segment, module, icon);
    }

    // Calls add(node, label, parentRow), which returns the node's row, for every node below
    // `node`: each level in the tree's order, a group's rows right after the group.
    template <typename AddRow>
    void Emit(const KIVTree& tree, Fl_Tree_Item* row, AddRow& add, std::size_t node = 0)
    {
        const std::vector<std::size_t>& children = nodes_[node].children;
        std::vector<std::string_view> labels;
        labels.reserve(children.size());
        for (const std::size_t child : children)
            labels.push_back(Label(nodes_[child]));
        for (const std::size_t place : tree.SortedOrder(labels)) {
            const std::size_t child = children[place];
            scratch_.assign(labels[place]);
            Fl_Tree_Item* childRow = add(nodes_[child], scratch_, row);
            Emit(tree, childRow, add, child);
        }
    }

private:
    using GroupKey = std::pair<std::size_t, std::string>;
    struct GroupHash {
        using is_transparent = void;
        template <typename Key>
        std::size_t operator()(const Key& key) const
        {
            return std::hash<std::string_view>{}(key.second) ^ (key.first * 0x9E3779B97F4A7C15ULL);
        }
    };
    struct GroupEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return a.first == b.first && std::string_view(a.second) == std::string_view(b.second);
        }
    };

    std::string_view Label(const Node& node) const
    {
        return std::string_view(labels_).substr(node.labelAt, node.labelSize);
    }

    std::size_t AddNode(std::size_t parent, std::string_view label, bool group, int segment, int module,
                        Fl_Image* icon)
    {
        const std::size_t node = nodes_.size();
        nodes_[parent].children.push_back(node);
        nodes_.push_back(Node{labels_.size(), label.size(), group, segment, module, icon, {}});
        labels_ += label;
        return node;
    }

    std::size_t Group(std::size_t parent, const std::string& word)
    {
        if (const auto found = groups_.find(std::pair<std::size_t, std::string_view>{parent, word});
            found != groups_.end())
            return found->second;
        const std::size_t group = AddNode(parent, word, true, -1, -1, nullptr);
        groups_.emplace(GroupKey{parent, word}, group);
        return group;
    }

    std::deque<Node> nodes_ = std::deque<Node>(1);   // the first stands for the tree's top
    std::string labels_;
    std::string scratch_;
    std::unordered_map<GroupKey, std::size_t, GroupHash, GroupEqual> groups_;
};

}  // namespace

std::vector<int> ProjectTree::PrepareRebuild()
{
    // Only rows the user opened stay open through a rebuild: otherwise every group closes and
    // the keys would go unused.
    std::vector<int> keys;
    if (keepOpen)
        ForEachGroupKey(*this, [&](Fl_Tree_Item* item, int key) {
            if (item->is_open())
                keys.push_back(key);
        });
    ForgetItem(nullptr);
    rowIndex_.Clear();
    clear();
    ForgetItem(nullptr);
    BuildColumnHeader(true);
    if (root() != nullptr)
        root()->usericon(SortArrow());
    return keys;
}

void ProjectTree::RefreshModuleRow(int segment, int module, Fl_Tree_Item* segmentRow,
                                   const TreeColumnsShown& columns)
{
    AllModuleData& model = LiveModel();
    Fl_Image* icon = GetThemedIcon(ModuleStatusIcon(model, segment, module));
    Fl_Tree_Item* row = nullptr;
    if (viewMode == kTreeBySegment)
        row = PlaceRow(FormatModuleItem(model, segment, module, columns), segment, module, segmentRow);
    else if (viewMode == kTreeByName)
        row = PlaceNamedRow(ModuleRowPath(model, segment, module, columns), segment, module);
    if (row != nullptr)
        row->usericon(icon);
}

void ProjectTree::RefreshComponentRows(int segment, Fl_Tree_Item* segmentRow, const TreeColumnsShown& columns)
{
    AllModuleData& model = LiveModel();
    ForEachTreeComponent(model, segment, [&](const UnprogComponent& component) {
        if (viewMode == kTreeBySegment) {
            std::string prefix;
            const std::string label = FormatUnprogrammedItem(component, segment, columns, prefix);
            changedRows_.push_back(FindOrAddItem(label, prefix, segmentRow));
        } else if (viewMode == kTreeByName) {
            PlaceNamedRow(ComponentRowPath(model, component, segment, columns), segment, 255);
        }
    });
}

void ProjectTree::BuildNamedRows(const std::vector<int>& segments)
{
    AllModuleData& model = LiveModel();
    const TreeColumnsShown columns = ColumnsShown();
    NamedRowPlan plan;
    for (const int segment : segments) {
        std::array<std::uint8_t, 256> modules{};
        const int moduleCount = GetModuleIdsLocked(model, segment, 0, 0, modules);
        for (int i = 0; i < moduleCount; ++i) {
            const int module = modules[static_cast<std::size_t>(i)];
            // The rebuild shows the change: its bit is taken as on any refresh.
            TakeTreeModuleChanged(model, segment, module);
            Fl_Image* icon = GetThemedIcon(ModuleStatusIcon(model, segment, module));
            plan.Add(ModuleRowPath(model, segment, module, columns), segment, module, icon);
        }
        ForEachTreeComponent(model, segment, [&](const UnprogComponent& component) {
            plan.Add(ComponentRowPath(model, component, segment, columns), segment, 255, nullptr);
        });
    }
    if (root() == nullptr)
        return;
    auto add = [this](const NamedRowPlan::Node& node, const std::string& label, Fl_Tree_Item* parent) {
        KIVTreeItem* row = AddRow(label, parent);
        if (node.group) {
            rowIndex_.SetGroup(parent, label, row);
        } else if (node.module != 255) {
            rowIndex_.SetRow(node.segment, node.module, row);
            row->usericon(node.icon);
        }
        return static_cast<Fl_Tree_Item*>(row);
    };
    plan.Emit(*this, root(), add);
}

void ProjectTree::RefreshSegmentRows(int segment, std::span<const std::uint8_t> modules, bool rebuild)
{
    AllModuleData& model = LiveModel();
    const TreeColumnsShown columns = ColumnsShown();
    Fl_Tree_Item* segmentRow = nullptr;
    if (viewMode == kTreeBySegment) {
        const bool known = rowIndex_.Row(segment, -1) != nullptr;
        segmentRow = PlaceRow(FormatSegmentItem(model, segment, columns), segment, -1, root());
        if (!known)
            newGroups_.push_back(segmentRow);
        segmentRow->usericon(segmentRow->is_open() ? nullptr : GetSegmentStatusIcon(segment));
    }
    for (const std::uint8_t module : modules)
        if (TakeTreeModuleChanged(model, segment, module) || rebuild)
            RefreshModuleRow(segment, module, segmentRow, columns);
    RefreshComponentRows(segment, segmentRow, columns);
}

void ProjectTree::FinishChangedRows()
{
    // Rows below a closed group are not drawn: a change there costs no redraw of the tree.
    bool shownChanged = !newGroups_.empty();
    for (const Fl_Tree_Item* row : changedRows_)
        shownChanged = shownChanged || TreeRowShown(row);
    if (!keepOpen) {
        // Rows stay closed until the user opens one: the groups just added, and a top row some
        // selection opened, close with what lies below them.
        for (Fl_Tree_Item* group : newGroups_) {
            close(group, 0);
            ShowSegmentIcon(group);
        }
        for (int i = 0; root() != nullptr && i < root()->children(); ++i) {
            Fl_Tree_Item* top = root()->child(i);
            if (top->has_children() && top->is_open()) {
                CloseSubtrees(top);
                close(top, 0);
                ShowSegmentIcon(top);
                shownChanged = true;
            }
        }
    }
    std::lock_guard<std::mutex> lock(treeMutex);
    // A row that changed alone among its siblings moves to its place; a level where several
    // changed is sorted again.
    std::unordered_map<Fl_Tree_Item*, int> changesByParent;
    for (Fl_Tree_Item* row : changedRows_)
        ++changesByParent[row->parent()];
    for (Fl_Tree_Item* row : changedRows_)
        if (changesByParent[row->parent()] == 1)
            PlaceSorted(row);
    for (const auto& [parent, changes] : changesByParent)
        if (changes > 1 && parent != nullptr)
            SortLevel(parent);
    if (shownChanged)
        StripeShownRows();
}

void ProjectTree::FinishRefresh(const std::vector<int>& openKeys, bool rebuild)
{
    if (rebuild)
        redraw();
    if (KIVTabs* area = ModuleArea())
        area->refreshAllTabs(-1, -1);
    RefreshOpenPoolWindows(-1, -1);
    ClearAllPgNewData();
    if (!rebuild) {
        FinishChangedRows();
    } else {
        if (!keepOpen || !openKeys.empty())
            CollapseAllSegments();
        if (keepOpen && !openKeys.empty())
            ForEachGroupKey(*this, [&](Fl_Tree_Item* item, int key) {
                if (std::find(openKeys.begin(), openKeys.end(), key) != openKeys.end())
                    open(item, 0);
            });
        ShowClosedSegmentIcons();
        std::lock_guard<std::mutex> lock(treeMutex);
        if (rowsInOrder_)
            StripeShownRows();
        else
            SortAndStripe();
    }
    changedRows_.clear();
    newGroups_.clear();
}

int ProjectTree::RefreshRows(bool rebuild, const std::vector<int>& openKeys)
{
    AllModuleData& model = LiveModel();
    // One pass under the lock takes the changed bits of all segments, so a tick pays for the
    // segments that changed, not for the whole project.
    std::vector<int> segments;
    int anyModules = -1;
    {
        auto lock = model.Lock();
        for (const auto& seg : model.SegmentsUnlocked()) {
            if (!seg)
                continue;
            anyModules = std::max(anyModules, HasTreeModules(*seg) ? 1 : 0);
            const bool changed = (seg->flags & SegmentFlag::kChanged) != 0;
            seg->flags &= ~SegmentFlag::kChanged;
            if (changed || rebuild)
                segments.push_back(static_cast<int>(seg->id));
        }
    }
    rowsInOrder_ = rebuild && viewMode == kTreeByName;
    if (rowsInOrder_)
        BuildNamedRows(segments);
    else
        for (const int segment : segments) {
            std::array<std::uint8_t, 256> modules{};
            const int moduleCount = GetModuleIdsLocked(model, segment, 0, 0, modules);
            RefreshSegmentRows(segment, std::span(modules.data(), static_cast<std::size_t>(moduleCount)), rebuild);
        }
    if (!segments.empty())
        FinishRefresh(openKeys, rebuild);
    return anyModules;
}

void ProjectTree::ShowClosedSegmentIcons()
{
    Fl_Tree_Item* top = root();
    for (int i = 0; top != nullptr && i < top->children(); ++i)
        ShowSegmentIcon(top->child(i));
}

void ProjectTree::ShowSegmentIcon(Fl_Tree_Item* row)
{
    int segment = -1;
    int module = -1;
    if (KIVTreeItem::GetSegmentModule(row, segment, module) == 1)
        row->usericon(row->is_open() ? nullptr : GetSegmentStatusIcon(segment));
}

// projecttreerefresh.cpp — the tick's tree work: rows only for what changed, all of them on a rebuild, then open state and order.
#include "ui/projecttree.h"

#include <algorithm>

#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/segmentdata.h"
#include "kivelements/iconset.h"
#include "kivelements/kivtabs.h"
#include "kivelements/viewpool.h"
#include "kivelements/viewsave.h"
#include "ui/projecttreeicons.h"

namespace {

// Only components that are neither being given an id nor answered elsewhere get a row.
bool TreeComponentHasRow(const UnprogComponent& component)
{
    return component.State() == 0 || component.State() == 255;
}

// Takes one changed bit of a segment under the model mutex.
bool TakeTreeSegmentChanged(AllModuleData& model, int segment)
{
    // Test and clear share one lock, so a change marked under the lock after this point stays set
    // for the next refresh instead of being lost.
    auto lock = model.Lock();
    SegmentData* data = model.GetSegmentUnlocked(segment);
    if (data == nullptr || (data->flags & SegmentFlag::kChanged) == 0)
        return false;
    data->flags &= ~SegmentFlag::kChanged;
    return true;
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

}  // namespace

// Notes the keys of the open groups, then empties the tree and builds the header again.
// RefreshRows takes such keys to open the same groups once the rows are back.
std::vector<int> ProjectTree::PrepareRebuild()
{
    std::vector<int> keys;
    // Kept across rows: one without a label takes over the ids of the row before it.
    int segment = 0;
    int module = 0;
    for (Fl_Tree_Item* item = first(); item != nullptr; item = next(item)) {
        if (item == root())
            continue;
        if (item->label() != nullptr) {
            KIVTreeItem::GetSegmentModule(item, segment, module);
            // Negative ids count as 0; RefreshRows clamps the same way, or its keys would not
            // match these.
            segment = std::max(segment, 0);
            module = std::max(module, 0);
        }
        if (item->has_children() && item->is_open())
            keys.push_back(OpenGroupKey(segment, module));
    }
    ForgetItem(nullptr);
    clear();
    ForgetItem(nullptr);
    BuildColumnHeader(true);
    // FLTK's clear() deletes the root too, so it is tested before it gets the arrow.
    if (root() != nullptr)
        root()->usericon(SortArrow());
    return keys;
}

// Returns -1 without segments, 0 when there are segments but no modules, and 1 when there is at
// least one module. Outside a rebuild a module's bit is looked at only if its segment's bit was
// set, so a module change must mark both to reach the tree.
int ProjectTree::RefreshRows(bool rebuild, const std::vector<int>& openKeys)
{
    AllModuleData& model = LiveModel();
    const TreeColumnsShown columns = ColumnsShown();
    std::array<std::uint8_t, 256> segments{};
    const int segmentCount = GetSegmentIdsLocked(model, 0, segments);
    int anyModules = -1;
    bool processed = false;
    for (int i = 0; i < segmentCount; ++i) {
        const int segment = segments[static_cast<std::size_t>(i)];
        std::array<std::uint8_t, 256> modules{};
        const int moduleCount = GetModuleIdsLocked(model, segment, 0, 0, modules);
        // Counted before the skip below, so unchanged segments matter too: segments with 0, 3 and
        // 0 modules give 0, 1, 1.
        anyModules = moduleCount > 0 ? 1 : std::max(anyModules, 0);
        // The bit is taken first: with rebuild tested before it, a rebuild would leave the bits
        // set and the next refresh would do the same rows again.
        if (!TakeTreeSegmentChanged(model, segment) && !rebuild)
            continue;
        Fl_Tree_Item* segmentRow = nullptr;
        if (viewMode == kTreeBySegment) {
            segmentRow = FindOrAddItem(FormatSegmentItem(model, segment, columns),
                                       SegmentRowPrefix(ShownSegmentNumber(model, segment)), nullptr);
            segmentRow->usericon(segmentRow->is_open() ? nullptr : GetSegmentStatusIcon(segment));
        }
        for (int k = 0; k < moduleCount; ++k) {
            const int module = modules[static_cast<std::size_t>(k)];
            if (!TakeTreeModuleChanged(model, segment, module) && !rebuild)
                continue;
            Fl_Image* icon = GetThemedIcon(ModuleStatusIcon(model, segment, module));
            Fl_Tree_Item* row = nullptr;
            if (viewMode == kTreeBySegment) {
                row = FindOrAddItem(FormatModuleItem(model, segment, module, columns), ModuleRowPrefix(module),
                                    segmentRow);
            } else if (viewMode == kTreeByName) {
                row = InsertByPath(ModuleRowPath(model, segment, module, columns), segment, module, nullptr, 0, false);
                // A renamed module may have left its old row and emptied groups behind; a rebuild
                // starts from an empty tree and has none.
                if (row != nullptr && !rebuild)
                    RemoveDuplicateItems(row, nullptr);
            }
            if (row != nullptr)
                row->usericon(icon);
        }
        const int components = CountUnprogComponents(model, segment);
        for (int c = 0; c < components; ++c) {
            UnprogComponent component;
            {
                // Locked only while one component is fetched; the list may have changed since it
                // was counted, so a failed fetch is passed over.
                auto lock = model.Lock();
                if (!GetUnprogComponentUnlocked(model, segment, c, component))
                    continue;
            }
            if (!TreeComponentHasRow(component))
                continue;
            if (viewMode == kTreeBySegment) {
                std::string prefix;
                const std::string label = FormatUnprogrammedItem(component, segment, columns, prefix);
                FindOrAddItem(label, prefix, segmentRow);
            } else if (viewMode == kTreeByName) {
                InsertByPath(ComponentRowPath(model, component, segment, columns), segment, 255, nullptr, 0, false);
            }
        }
        processed = true;
    }
    // A rebuild processes every segment, so it returns here only when there are none; open state
    // and order are then left alone.
    if (!processed)
        return anyModules;

    redraw();
    if (KIVTabs* area = ModuleArea())
        area->refreshAllTabs(-1, -1);
    RefreshOpenPoolWindows(-1, -1);
    ClearAllPgNewData();
    // Without keepOpen all segments are closed. With keepOpen and keys they are closed too, and
    // the loop below opens the noted groups. With keepOpen and no keys the rows stay as they are.
    if (!keepOpen || !openKeys.empty())
        CollapseAllSegments();
    if (keepOpen && !openKeys.empty()) {
        int segment = 0;
        int module = 0;
        for (Fl_Tree_Item* item = first(); item != nullptr; item = next(item)) {
            if (item == root())
                continue;
            int parsed = 0;
            if (item->label() != nullptr) {
                parsed = KIVTreeItem::GetSegmentModule(item, segment, module);
                segment = std::max(segment, 0);
                module = std::max(module, 0);
            }
            if (item->has_children() &&
                std::find(openKeys.begin(), openKeys.end(), OpenGroupKey(segment, module)) != openKeys.end()) {
                // The 0 opens the row without running the tree's callback. The icon is cleared
                // here because open segment rows carry none, as above.
                open(item, 0);
                if (parsed == 1)
                    item->usericon(nullptr);
            }
        }
    }
    // Sorting comes after all adding and opening. The mutex is held until the return and
    // std::mutex is not recursive, so SortAndStripe must not lock it again.
    std::lock_guard<std::mutex> lock(treeMutex);
    SortAndStripe();
    return anyModules;
}

// memorytemplatetree.h — a plain in-memory template tree for seed writers and fuzz targets.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "templatetreeitems.h"

// A plain in-memory tree: items in pre-order, each with its parent's index.
class MemoryTemplateTree : public TemplateTreeItems {
public:
    MemoryTemplateTree() { items_.push_back({"ROOT", TemplateIcon::None, -1}); }
    Item Root() override { return ItemAt(0); }
    Item AddItem(const std::string& label, Item parent) override
    {
        const int parentIndex = parent ? IndexOf(parent) : 0;
        // Insert after the parent's last descendant, so the vector stays in pre-order.
        std::size_t at = static_cast<std::size_t>(parentIndex) + 1;
        while (at < items_.size() && IsDescendant(static_cast<int>(at), parentIndex))
            ++at;
        for (Node& node : items_)
            if (node.parent >= static_cast<int>(at))
                ++node.parent;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), {label, TemplateIcon::None, parentIndex});
        return ItemAt(at);
    }
    std::string Label(Item item) const override { return items_[Index(item)].label; }
    void SetLabel(Item item, const std::string& label) override { items_[Index(item)].label = label; }
    TemplateIcon Icon(Item item) const override { return items_[Index(item)].icon; }
    void SetIcon(Item item, TemplateIcon icon) override { items_[Index(item)].icon = icon; }
    int ChildCount(Item item) const override
    {
        const int index = static_cast<int>(Index(item));
        int count = 0;
        for (const Node& node : items_)
            count += node.parent == index;
        return count;
    }
    Item Next(Item item) const override
    {
        const std::size_t next = Index(item) + 1;
        return next < items_.size() ? ItemAt(next) : nullptr;
    }

private:
    struct Node {
        std::string label;
        TemplateIcon icon;
        int parent;
    };
    // Items are handed out as index + 1, so that none is ever nullptr.
    static Item ItemAt(std::size_t index) { return reinterpret_cast<Item>(index + 1); }
    static std::size_t Index(Item item) { return reinterpret_cast<std::size_t>(item) - 1; }
    int IndexOf(Item item) const { return static_cast<int>(Index(item)); }
    bool IsDescendant(int index, int ancestor) const
    {
        for (int p = items_[static_cast<std::size_t>(index)].parent; p >= 0; p = items_[static_cast<std::size_t>(p)].parent)
            if (p == ancestor)
                return true;
        return false;
    }
    std::vector<Node> items_;
};

// memorytemplatetree.h — a plain in-memory template tree for tests, seed writers and fuzz targets.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/templatetreeitems.h"

// Nodes are only ever appended, so every item handed out stays valid; each node keeps its
// children in order, which makes Next a pre-order walk.
class MemoryTemplateTree : public TemplateTreeItems {
public:
    MemoryTemplateTree() { nodes_.push_back({"ROOT", TemplateIcon::Plain, kNone, 0, {}}); }
    Item Root() override { return ItemAt(0); }
    Item AddItem(const std::string& label, Item parent) override
    {
        const std::size_t parentIndex = parent ? Index(parent) : 0;
        const std::size_t index = nodes_.size();
        nodes_.push_back({label, TemplateIcon::Plain, parentIndex, nodes_[parentIndex].children.size(), {}});
        nodes_[parentIndex].children.push_back(index);
        return ItemAt(index);
    }
    std::string Label(Item item) const override { return nodes_[Index(item)].label; }
    void SetLabel(Item item, const std::string& label) override { nodes_[Index(item)].label = label; }
    TemplateIcon Icon(Item item) const override { return nodes_[Index(item)].icon; }
    void SetIcon(Item item, TemplateIcon icon) override { nodes_[Index(item)].icon = icon; }
    int ChildCount(Item item) const override { return static_cast<int>(nodes_[Index(item)].children.size()); }
    Item Next(Item item) const override
    {
        std::size_t index = Index(item);
        if (!nodes_[index].children.empty())
            return ItemAt(nodes_[index].children.front());
        for (; nodes_[index].parent != kNone; index = nodes_[index].parent) {
            const std::vector<std::size_t>& siblings = nodes_[nodes_[index].parent].children;
            const std::size_t next = nodes_[index].position + 1;
            if (next < siblings.size())
                return ItemAt(siblings[next]);
        }
        return nullptr;
    }

    Item Add(const std::string& label, Item parent, TemplateIcon icon)
    {
        Item item = AddItem(label, parent);
        SetIcon(item, icon);
        return item;
    }

    // "label(children...)" with "/" marking folders and "#" the trash, for whole-tree comparisons.
    std::string Shape() const { return Shape(0); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Node {
        std::string label;
        TemplateIcon icon;
        std::size_t parent;
        std::size_t position;  // among the parent's children
        std::vector<std::size_t> children;
    };
    // Items are handed out as index + 1, so that none is ever nullptr.
    static Item ItemAt(std::size_t index) { return reinterpret_cast<Item>(index + 1); }
    static std::size_t Index(Item item) { return reinterpret_cast<std::size_t>(item) - 1; }

    std::string Shape(std::size_t index) const
    {
        const Node& node = nodes_[index];
        std::string text = node.label;
        if (node.icon == TemplateIcon::Folder)
            text += "/";
        if (node.icon == TemplateIcon::Trash)
            text += "#";
        if (!node.children.empty()) {
            text += "(";
            for (const std::size_t child : node.children)
                text += Shape(child) + (child == node.children.back() ? "" : " ");
            text += ")";
        }
        return text;
    }

    std::vector<Node> nodes_;
};

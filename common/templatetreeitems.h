// templatetreeitems.h — what the template list file needs of the template tree; the tree widget implements it.
#pragma once

#include <string>

// The icon of an item says what it is: a folder, the trash, or (no icon of these) a template.
enum class TemplateIcon { Plain, Folder, Trash };

class TemplateTreeItems {
public:
    using Item = void*;  // the tree's own item; nullptr is none

    virtual ~TemplateTreeItems() = default;
    virtual Item Root() = 0;
    virtual Item AddItem(const std::string& label, Item parent) = 0;
    virtual std::string Label(Item item) const = 0;
    virtual void SetLabel(Item item, const std::string& label) = 0;
    virtual TemplateIcon Icon(Item item) const = 0;
    virtual void SetIcon(Item item, TemplateIcon icon) = 0;
    virtual int ChildCount(Item item) const = 0;
    // The item after this one in pre-order; nullptr after the last.
    virtual Item Next(Item item) const = 0;
};

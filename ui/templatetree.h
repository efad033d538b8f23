// templatetree.h — the template panel's tree: folders, templates and the trash, as the template list stores them.
#pragma once

#include <string>

#include "common/templatetreeitems.h"
#include "kivelements/kivtree.h"

class TemplateTree : public KIVTree, public TemplateTreeItems {
public:
    TemplateTree(int x, int y, int w, int h);

    // The folder and trash icons follow each item's mark into the new theme.
    void ApplyTheme() override;
    // Adds the trash under the root: it is never stored, so it is made anew at every start.
    Item AddTrash();

    Item Root() override { return root(); }
    Item AddItem(const std::string& label, Item parent) override;
    std::string Label(Item item) const override;
    void SetLabel(Item item, const std::string& label) override;
    TemplateIcon Icon(Item item) const override;
    void SetIcon(Item item, TemplateIcon icon) override;
    int ChildCount(Item item) const override;
    Item Next(Item item) const override;
};

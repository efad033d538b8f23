// templatetree.cpp — the template panel's tree: folders, templates and the trash, as the template list stores them.
#include "ui/templatetree.h"

#include "common/languagetext.h"
#include "kivelements/iconset.h"

namespace {

constexpr int kTrashText = 263;

Fl_Tree_Item* TreeItem(TemplateTreeItems::Item item) { return static_cast<Fl_Tree_Item*>(item); }

// The item's kind is kept in its mark; the picture is only how the current theme shows it.
void ShowMark(Fl_Tree_Item* item)
{
    switch (KIVTreeItem::Mark(item)) {
    case TreeItemMark::Folder:
        item->usericon(GetThemedIcon(kIconFolder));
        break;
    case TreeItemMark::Trash:
        item->usericon(GetThemedIcon(kIconWasteBin));
        break;
    case TreeItemMark::Plain:
        item->usericon(nullptr);
        break;
    }
}

}  // namespace

TemplateTree::TemplateTree(int x, int y, int w, int h) : KIVTree(x, y, w, h, false)
{
    showroot(0);
    KIVTree::AddItem("", nullptr);   // the root, never stored
}

void TemplateTree::ApplyTheme()
{
    KIVTree::ApplyTheme();
    for (Fl_Tree_Item* item = first(); item != nullptr; item = next(item))
        ShowMark(item);
}

TemplateTreeItems::Item TemplateTree::AddTrash()
{
    Item trash = AddItem(LangText(kTrashText), Root());
    SetIcon(trash, TemplateIcon::Trash);
    return trash;
}

TemplateTreeItems::Item TemplateTree::AddItem(const std::string& label, Item parent)
{
    return KIVTree::AddItem(label, TreeItem(parent));
}

std::string TemplateTree::Label(Item item) const
{
    const char* label = TreeItem(item)->label();
    return label != nullptr ? label : "";
}

void TemplateTree::SetLabel(Item item, const std::string& label)
{
    TreeItem(item)->label(label.c_str());
    redraw();
}

TemplateIcon TemplateTree::Icon(Item item) const
{
    switch (KIVTreeItem::Mark(TreeItem(item))) {
    case TreeItemMark::Folder:
        return TemplateIcon::Folder;
    case TreeItemMark::Trash:
        return TemplateIcon::Trash;
    case TreeItemMark::Plain:
        break;
    }
    return TemplateIcon{};   // a template: X11 headers hide the name None here
}

void TemplateTree::SetIcon(Item item, TemplateIcon icon)
{
    const TreeItemMark mark = icon == TemplateIcon::Folder  ? TreeItemMark::Folder
                              : icon == TemplateIcon::Trash ? TreeItemMark::Trash
                                                            : TreeItemMark::Plain;
    KIVTreeItem::SetMark(TreeItem(item), mark);
    ShowMark(TreeItem(item));
    redraw();
}

int TemplateTree::ChildCount(Item item) const { return TreeItem(item)->children(); }

TemplateTreeItems::Item TemplateTree::Next(Item item) const { return TreeItem(item)->next(); }

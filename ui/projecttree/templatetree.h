// templatetree.h — the template panel's tree: folders, templates and the trash, as the template list stores them.
#pragma once

#include <filesystem>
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

    // Drags over the tree show the plain cursor; leaving or releasing brings the drag cursor back.
    int handle(int event) override;
    // A module row of the project tree dropped here is saved as a template (on the trash: deleted).
    bool drop(Fl_Tree_Item* target, Fl_Tree_Item* source) override { return DropItem(target, source); }
    bool DropItem(Fl_Tree_Item* target, Fl_Tree_Item* source);

    // Makes sure the user-templates row exists, closed.
    void ListProjects();
    // Installs the standard templates shipped in the program folder into the user's standard-templates
    // folder (never overwriting a file there) and lists what that folder holds.
    void ListTemplates(const std::filesystem::path& programFolder);

    // The menu actions; `tree` is the template tree.
    static void NewFolder(Fl_Widget* widget, void* tree);
    static void RenameRow(Fl_Widget* widget, void* tree);
    static void DeleteRow(Fl_Widget* widget, void* tree);
    static void StartAutoProgramming(Fl_Widget* widget, void* tree);

    // The file a template row stands for, by the top-level row it lies under.
    std::string TemplatePath(const Fl_Tree_Item* row);
    // Loads the row's template into the model's template slot. A file that cannot be opened or is
    // damaged is named to the user with the reason; false then.
    bool LoadRowTemplate(const Fl_Tree_Item* row);
    // A row other than the root with exactly this label.
    bool HasLabel(const std::string& label);
    // The row directly below the root that `row` lies under (or is).
    const Fl_Tree_Item* TopLevelRow(const Fl_Tree_Item* row);
    bool IsStandardRow(const Fl_Tree_Item* row);
    Fl_Tree_Item* TrashRow() const { return trashRow_; }

    Fl_Tree_Item* currentRow = nullptr;      // the row last clicked or dragged
    Fl_Tree_Item* currentParent = nullptr;   // its parent at the time of the click
    bool clickPending = false;               // the callback runs for a mouse press
    // The module menu's delete on the bus, handed by the main window: a module row dropped on the
    // trash runs it (data: segment × 256 + module) once the module took its template name.
    Fl_Callback* deleteModule = nullptr;

    Item Root() override { return root(); }
    Item AddItem(const std::string& label, Item parent) override;
    std::string Label(Item item) const override;
    void SetLabel(Item item, const std::string& label) override;
    TemplateIcon Icon(Item item) const override;
    void SetIcon(Item item, TemplateIcon icon) override;
    int ChildCount(Item item) const override;
    Item Next(Item item) const override;

private:
    Fl_Tree_Item* trashRow_ = nullptr;
};

// The widget callback: right-click menus and the corrections after a row was dragged.
void TemplateTreeCallback(Fl_Widget* widget, void* data);

// Characters below 32 become "_", the characters a file name may not hold are dropped and
// trailing blanks cut and ".." becomes "_", so that the result names a file inside its folder;
// empty when nothing is left.
std::string CleanFileName(const std::string& name);

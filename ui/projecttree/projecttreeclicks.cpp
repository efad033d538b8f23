// projecttreeclicks.cpp — what a click on the project tree does: sort by the header, open segments, open a module's view, row menus.
#include "ui/projecttree/projecttree.h"

#include <cstdint>
#include <string_view>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include "common/languagetext.h"
#include "common/logging.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "common/viewkinds.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/viewframe/viewpool.h"
#include "ui/kit/linepreview.h"
#include "ui/projecttree/projecttreeicons.h"
#include "ui/projecttree/treeviewmenu.h"

namespace {

// Sorts FLTK's tree callbacks into actions on the row concerned. ProjectTreeCallback sends a
// selection made by a pending click on to the left or right click handler, while opening or
// closing a row only refreshes stripes and the segment icon. The handlers tell rows apart by the
// result of KIVTreeItem::GetSegmentModule, taking 1 as a segment and 2 as a module or component.
// Component rows are told from modules by a question mark in their own or their parent's label.
// Menus run through PopUpRowMenu, with menuRow naming the row concerned until the handler returns.
bool TreeLabelStartsWithQuestionMark(const Fl_Tree_Item* row)
{
    return row != nullptr && row->label() != nullptr && std::string_view(row->label()).starts_with("?");
}

// The parent counts too, because a by-name row starts with the serial and hangs under a "?" level.
// The parent may be null, but the row itself must not be.
bool IsTreeComponentRow(const Fl_Tree_Item* row)
{
    return TreeLabelStartsWithQuestionMark(row) || TreeLabelStartsWithQuestionMark(row->parent());
}

// Unpacks the address that OpenClickedTreeModule packed into the timeout's pointer: 785 gives
// segment 3 and module 17. The tree and its handler are looked up afresh, since either may be gone
// by the time the timeout fires.
void RunComponentClick(void* data)
{
    const auto address = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    if (ProjectTree* tree = MainProjectTree(); tree != nullptr && tree->componentClicked)
        tree->componentClicked(address / 256, address % 256);
}

// The module's view kind for a left click: the coupler and interface overviews, else the view used last.
int ClickedViewKind(const ModuleIdentity& identity)
{
    switch (identity.GetModuleClass()) {
    case 2: return kCouplerOverviewViewKind;
    case 0: return kInterfaceOverviewViewKind;
    default: return kRememberedKind;
    }
}

void OpenClickedTreeModule(ProjectTree& tree, Fl_Tree_Item* row)
{
    int segment = -1;
    int module = -1;
    KIVTreeItem::GetSegmentModule(row, segment, module);
    if (IsTreeComponentRow(row)) {
        ParseComponentSerial(row);
        // The pair travels as one number, segment 3 and module 17 as 3 * 256 + 17 = 785. A zero
        // timeout lets the handler run from the event loop, after the tree's own callback has
        // returned.
        const auto address = static_cast<std::intptr_t>(segment * 256 + module);
        if (tree.componentClicked)
            Fl::add_timeout(0.0, RunComponentClick, reinterpret_cast<void*>(address));
        return;
    }
    // Component rows have left by now, so id 255 is refused here for modules only.
    if (segment == -1 || module == -1 || module == 255)
        return;
    AllModuleData& model = LiveModel();
    if (GetModuleFlags(model, segment, module, ModuleFlag::kOtherComponentAnswered) != 0)
        return;
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    // An identity record alone is not enough: until it is marked as decoded, its class must not
    // choose the view.
    if (!identity.has_value() || GetModuleFlags(model, segment, module, ModuleFlag::kIdentityDecoded) == 0)
        return;
    OpenAllocPoolGroup(segment, module, ClickedViewKind(*identity), tree.pressedSelected ? 0 : 1, 0, nullptr, 0);
}

void TreeLeftClick(ProjectTree& tree, Fl_Tree_Item* row)
{
    // The root row stands for the header, so a click on it sorts. Column 3 sorts as column 0, just
    // as in the header bar.
    if (row->parent() == nullptr) {
        const int column = tree.ColumnAtMouse();
        tree.SetSortColumn(column == 3 ? 0 : column);
        tree.redraw();
        Fl::focus(nullptr);
        return;
    }
    if (row->has_children()) {
        // A click on the collapse icon is left to Fl_Tree, which toggles the row itself. Elsewhere
        // the row is only opened, with the callback suppressed by the 0, so the stripes have to be
        // renewed here.
        if (!row->event_on_collapse_icon(tree.prefs())) {
            tree.open(row, 0);
            tree.StripeShownRows();
        }
        return;
    }
    int segment = -1;
    int module = -1;
    if (KIVTreeItem::GetSegmentModule(row, segment, module) == 2)
        OpenClickedTreeModule(tree, row);
}

// Leaves menuRow set, as the menu's handlers may need it; TreeRightClick clears it afterwards.
void OpenTreeRowMenu(ProjectTree& tree, Fl_Tree_Item* row, const TreeRowMenu& menu, int segment, int module)
{
    tree.menuRow = row;
    tree.SelectOnly(row, 0);
    if (menu)
        menu(segment, module, Fl::event_x(), Fl::event_y());
}

void TreeRightClick(ProjectTree& tree, Fl_Tree_Item* row)
{
    if (row->parent() == nullptr) {
        tree.menuRow = row;
        tree.ShowRootMenu(Fl::event_x(), Fl::event_y());
        tree.menuRow = nullptr;
        return;
    }
    int segment = -1;
    int module = -1;
    const int parsed = KIVTreeItem::GetSegmentModule(row, segment, module);
    if (parsed == 1) {
        row->usericon(GetSegmentStatusIcon(segment));
        OpenTreeRowMenu(tree, row, tree.segmentMenu, segment, -1);
    } else if (parsed == 2) {
        // A component row is settled by its label before any flags are asked. A module without a
        // decoded identity is handled like a component and gets the unprogrammed menu.
        const bool isModule = !IsTreeComponentRow(row) && GetModuleFlags(LiveModel(), segment, module,
                                                                     ModuleFlag::kIdentityDecoded) != 0;
        if (!isModule)
            ParseComponentSerial(row);
        OpenTreeRowMenu(tree, row, isModule ? tree.moduleMenu : tree.unprogrammedMenu, segment, module);
    }
    tree.menuRow = nullptr;
}

}  // namespace

void ProjectTreeCallback(Fl_Widget* widget, void*)
{
    auto* tree = dynamic_cast<ProjectTree*>(widget);
    if (tree == nullptr)
        return;
    Fl_Tree_Item* row = tree->callback_item();
    const Fl_Tree_Reason reason = tree->callback_reason();
    // Read before the handlers run, so the decision rests on the state at entry.
    const bool click = tree->clickPending;
    if (reason == FL_TREE_REASON_SELECTED) {
        if (click && row != nullptr) {
            tree->keepOpen = true;
            if (Fl::event_button() == FL_LEFT_MOUSE)
                TreeLeftClick(*tree, row);
            else if (Fl::event_button() == FL_RIGHT_MOUSE)
                TreeRightClick(*tree, row);
        }
        // Used up here, so that a later selection without a mouse press is not taken for a click.
        tree->clickPending = false;
        return;
    }
    if (reason == FL_TREE_REASON_OPENED || reason == FL_TREE_REASON_CLOSED) {
        tree->StripeShownRows();
        int segment = -1;
        int module = -1;
        // An open segment carries no status icon, while a closed one shows the summary of its
        // modules.
        if (row != nullptr && KIVTreeItem::GetSegmentModule(row, segment, module) == 1)
            row->usericon(reason == FL_TREE_REASON_OPENED ? nullptr : GetSegmentStatusIcon(segment));
        tree->redraw();
        return;
    }
    if (click && Fl::event_button() == FL_RIGHT_MOUSE)
        tree->ShowRootMenu(Fl::event_x(), Fl::event_y());
}

void ProjectTree::ShowRootMenu(int x, int y)
{
    // The menu items keep only the c_str() pointers, so both strings must live until PopUpRowMenu
    // returns. The entry of the current view mode is inactive, and the entry with a null text ends
    // the list.
    const std::string bySegment = LangText(Text::kExpandAll);
    const std::string byName = LangText(Text::kCollapseAll);
    Fl_Menu_Item items[] = {
        {bySegment.c_str(), 0, cb_viewChanged, reinterpret_cast<void*>(kTreeBySegment),
         viewMode == kTreeBySegment ? FL_MENU_INACTIVE : 0, 0, 0, 16, 0},
        {byName.c_str(), 0, cb_viewChanged, reinterpret_cast<void*>(kTreeByName),
         viewMode == kTreeByName ? FL_MENU_INACTIVE : 0, 0, 0, 16, 0},
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    };
    PopUpRowMenu(items, x, y);
}

void ProjectTree::PopUpRowMenu(Fl_Menu_Item* items, int x, int y)
{
    if (preview != nullptr)
        preview->ShowForItem(nullptr);
    // openMenu is set only while the popup is up. It is cleared before the picked item's callback,
    // which therefore finds no menu open.
    openMenu = items;
    const Fl_Menu_Item* picked = items[0].popup(x, y);
    openMenu = nullptr;
    // Nothing is picked when the menu is dismissed, and an entry without a callback does nothing.
    if (picked != nullptr && picked->callback() != nullptr)
        picked->do_callback(this, picked->user_data());
}

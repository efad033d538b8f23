// treenotifier.cpp — the bus threads' tree notices, carried out on the user-interface thread.
#include "ui/treenotifier.h"

#include <FL/Fl_Tree_Item.H>

#include "common/logging.h"
#include "kivelements/kivtree.h"
#include "kivelements/uicallqueue.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/projecttree.h"
#include "ui/uitick.h"
#include "ui/services/treerebuild.h"

namespace {

void OpenSegmentsIfAllClosed(ProjectTree& tree)
{
    Fl_Tree_Item* root = tree.root();
    if (root == nullptr)
        return;
    bool any = false;
    for (int i = 0; i < root->children(); ++i) {
        const Fl_Tree_Item* segment = root->child(i);
        if (segment->has_children() && segment->is_open())
            return;
        any = any || segment->has_children();
    }
    if (!any)
        return;
    for (int i = 0; i < root->children(); ++i)
        if (root->child(i)->has_children())
            tree.open(root->child(i), 0);
    // Opened for the user as if by the expand-all button: the next change keeps them open.
    tree.keepOpen = true;
    tree.redraw();
}

}  // namespace

void MainTreeNotifier::MarkForRebuild()
{
    RunOnUiThread(RequestTreeRebuild);
}

void MainTreeNotifier::ExpandSegmentsIfNoneExpanded()
{
    RunOnUiThread([] {
        if (MainWindow* window = MainWindowPtr())
            OpenSegmentsIfAllClosed(*window->projectTree);
    });
}

void MainTreeNotifier::SetSearchSegment(int segment)
{
    if (segment == 0)
        FILE_LOG->info("Module search ended");
    else
        FILE_LOG->info("Module search in segment {}", segment);
}

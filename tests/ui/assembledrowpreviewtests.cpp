// assembledrowpreviewtests.cpp — in the program main starts, the project tree's row preview after a right-click menu: never a box without content, gone after its rest time, and back only when the pointer moves.
#include <gtest/gtest.h>

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/moduletextaccess.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/uievents.h"
#include "ui/kit/linepreview.h"
#include "ui/projecttree/projecttree.h"

namespace {

class AssembledRowPreview : public AssembledProgram {
protected:
    // A saved project whose modules of segment 9 carry comments longer than the tree is wide,
    // started with the segment open.
    MainWindow& StartWithLongComments()
    {
        const std::string path = (MakeTestFolder("rowpreview") / "preview.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        EXPECT_TRUE(live.CreateSegment(9, 0));
        for (int id : {10, 11, 12}) {
            AddKnownModule(live, 9, id, 1, 0x200515);
            SetModuleComment(live, 9, id, std::string(150, 'x'));
        }
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        MainWindow& main = Start({path});
        ProjectTree& tree = *main.projectTree;
        EXPECT_TRUE(TickUntil([&tree] { return tree.FindModuleItem(9, 11) != nullptr; }, 5));
        if (Fl_Tree_Item* segment = tree.FindSegmentItem(9))
            tree.open(segment, 0);
        tree.redraw();
        Pump(0.05);
        return main;
    }
    // Runs the loop for about the time given and fails whenever the preview stands without
    // content; true when it was hidden at the end.
    bool PumpWatchingThePreview(double seconds)
    {
        const LinePreview& preview = *window->linePreview;
        for (int k = 0; k < static_cast<int>(seconds / 0.05); ++k) {
            Pump(0.05);
            EXPECT_FALSE(preview.visible() && preview.Text().empty()) << "a box without content";
        }
        return !preview.visible();
    }
};

// Closes the open context menu, the first window, by Escape or by picking its first entry, and
// notes whether the preview stood as a box without content meanwhile.
struct MenuCloser {
    const char* name;
    bool pick;
    const LinePreview* preview = nullptr;
    bool emptyBox = false;

    static void Run(void* self)
    {
        auto* closer = static_cast<MenuCloser*>(self);
        if (MainProjectTree()->openMenu == nullptr)
            return Fl::repeat_timeout(0.02, Run, self);
        closer->emptyBox = closer->preview->visible() && closer->preview->Text().empty();
        Fl_Window* menu = Fl::first_window();
        if (closer->pick) {
            PressKey(menu, FL_Down, "");
            PressKey(menu, FL_Enter, "\r");
        } else {
            PressKey(menu, FL_Escape, "\x1b");
        }
    }
};

int RightMouse(Fl_Window& window, int event, int x, int y)
{
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window.x() + x;
    Fl::e_y_root = window.y() + y;
    Fl::e_state = event == FL_PUSH ? FL_BUTTON3 : 0;
    Fl::e_keysym = FL_Button + 3;
    return Fl::handle(event, &window);
}

}  // namespace

// The toolkit sends a move at the pointer's place when the menu lets go and again whenever a widget
// hides, the preview at the end of its rest included: the preview neither stands empty nor keeps
// coming back under a resting pointer, and shows again once the pointer moves.
TEST_F(AssembledRowPreview, ARestingPointerAfterARightClickMenuLeavesNoPreviewBehind)
{
    MainWindow& main = StartWithLongComments();
    LinePreview& preview = *main.linePreview;
    Fl_Tree_Item* row = main.projectTree->FindModuleItem(9, 11);
    ASSERT_NE(row, nullptr);
    const int x = row->label_x() + 5;
    const int y = row->y() + row->h() / 2;
    Mouse(&main, FL_MOVE, x, y - 2);   // the first move only enters the tree
    for (MenuCloser closer : {MenuCloser{"Escape", false}, MenuCloser{"a picked entry", true}}) {
        SCOPED_TRACE(closer.name);
        closer.preview = &preview;
        Mouse(&main, FL_MOVE, x, y - 1);
        EXPECT_TRUE(preview.visible());
        EXPECT_FALSE(preview.Text().empty()) << "the long comment runs beyond the tree";

        Fl::add_timeout(0.02, MenuCloser::Run, &closer);
        RightMouse(main, FL_PUSH, x, y);
        Fl::remove_timeout(MenuCloser::Run, &closer);
        EXPECT_FALSE(closer.emptyBox) << "the menu left an empty box";
        EXPECT_FALSE(preview.visible());
        RightMouse(main, FL_RELEASE, x, y);
        Fl::handle(FL_ENTER, &main);
        Mouse(&main, FL_MOVE, x, y);
        EXPECT_TRUE(PumpWatchingThePreview(0.3));

        // A preview a real move shows goes after its four seconds and stays gone while the
        // pointer rests, whatever moves the toolkit repeats.
        Mouse(&main, FL_MOVE, x, y + 1);
        EXPECT_TRUE(preview.visible());
        EXPECT_TRUE(TickUntil([&preview] { return !preview.visible(); }, 8)) << "the preview stayed";
        Mouse(&main, FL_MOVE, x, y + 1);
        EXPECT_TRUE(PumpWatchingThePreview(0.5));
    }
}

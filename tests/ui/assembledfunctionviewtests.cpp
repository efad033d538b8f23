// assembledfunctionviewtests.cpp — the timer, commands, LED outputs and logic sums views in the program main starts: each kind opens in the module area, a save reaches the project, and the LED outputs and the keypad open from the module menu and the overview.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "database/itemtable.h"
#include "database/moduleflags.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivhoverbutton.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/poolgroup.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/treemenucapture.h"
#include "tests/ui/uievents.h"
#include "ui/projecttree/projecttree.h"
#include "ui/views/moduleoverview.h"
#include "ui/views/moduletimer.h"

namespace {

class AssembledFunctionViews : public AssembledProgram {
protected:
    // A saved project with module 10 of segment 9, started as the program's argument.
    MainWindow& StartWithModule(std::uint8_t type = 1)
    {
        const std::string path = (MakeTestFolder("functionviews") / "views.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        EXPECT_TRUE(live.CreateSegment(9, 0));
        AddKnownModule(live, 9, 10, type, 0x200515);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path});
    }
    // The view of the kind that module 10 shows, or none.
    static PoolGroup* OpenView(int kind) { return FindPoolGroupByKey(MakePoolKey(9, 10, kind, 0)); }
    // Runs what opens the view of the kind; it must then be shown.
    static void ExpectOpenedBy(int kind, const std::function<void()>& open)
    {
        open();
        Pump(0.01);
        ASSERT_NE(OpenView(kind), nullptr);
        EXPECT_TRUE(OpenView(kind)->visible_r());
    }
};

// The two views a user looks for by name, with the words that lead to them.
const std::pair<int, int> kNamedViews[] = {{Text::kLedOutputs, kLampsViewKind}, {Text::kTPortAndKeypad, kTPortViewKind}};

}  // namespace

TEST_F(AssembledFunctionViews, EachKindOpensInTheModuleAreaAndATimerSaveMarksTheProject)
{
    MainWindow& main = StartWithModule();
    for (int kind : {kLampsViewKind, kSumsViewKind, kTimerViewKind, kCommandsViewKind, kBinarySensorViewKind,
                     kTransponderViewKind}) {
        OpenAllocPoolGroup(9, 10, kind, 0, 0, nullptr, 0);
        Pump(0.01);
        ASSERT_FALSE(ViewPool().empty());
        PoolGroup* view = ViewPool().front().view;
        EXPECT_EQ(view->kind, kind);
        EXPECT_EQ(view->window(), static_cast<Fl_Window*>(&main)) << "kind " << kind << " is not in the module area";
        EXPECT_TRUE(view->visible_r()) << "kind " << kind;
    }
    Tick();
    EXPECT_EQ(Title().find('*'), std::string::npos) << "opening views changed the project: " << Title();
    OpenAllocPoolGroup(9, 10, kTimerViewKind, 0, 0, nullptr, 0);
    auto* timer = dynamic_cast<ModuleTimer*>(ViewPool().front().view);
    ASSERT_NE(timer, nullptr);
    timer->running->value(1);
    timer->running->do_callback();
    timer->tableChoice->value(1);
    timer->keyChoice->value(4);
    timer->seconds->value("5");
    timer->Save();
    Tick();
    TimerRecord stored;
    ASSERT_TRUE(GetTimer(LiveModel(), 9, 10, stored));
    EXPECT_EQ(stored.enabled, 1);
    EXPECT_EQ(stored.key, 3);
    EXPECT_EQ(stored.timeMs, 5000U);
    EXPECT_NE(Title().find('*'), std::string::npos) << Title();
}

TEST_F(AssembledFunctionViews, TheLedOutputsAndTheKeypadOpenFromTheModuleMenuAndTheOverview)
{
    MainWindow& main = StartWithModule(8);   // a module with LED outputs and a T-Port
    for (const auto& [text, kind] : kNamedViews) {
        SCOPED_TRACE(LangText(text));
        TreeMenuCapture capture{main.projectTree, {}};
        Fl::add_timeout(0.02, TreeMenuCapture::Take, &capture);
        main.projectTree->moduleMenu(9, 10, 10, 10);
        Fl::remove_timeout(TreeMenuCapture::Take, &capture);
        const TreeMenuLine* entry = nullptr;
        for (const TreeMenuLine& line : capture.lines)
            if (line.label == LangText(text))
                entry = &line;
        ASSERT_NE(entry, nullptr) << "not in the module menu";
        ASSERT_TRUE(entry->Active());
        ExpectOpenedBy(kind, [entry] { entry->Choose(); });
        CloseAllModuleViews();
        Pump(0.01);
    }

    OpenAllocPoolGroup(9, 10, kOverviewViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    auto* overview = dynamic_cast<ModuleOverview*>(OpenView(kOverviewViewKind));
    ASSERT_NE(overview, nullptr);
    for (Fl_Button* button : {overview->lampsButton, overview->tPortButton}) {
        const auto& [text, kind] = kNamedViews[button == overview->lampsButton ? 0 : 1];
        SCOPED_TRACE(LangText(text));
        EXPECT_EQ(std::string(button->label()).rfind(LangText(text), 0), 0u) << button->label();
        ASSERT_TRUE(button->active_r());
        ExpectOpenedBy(kind, [button] { button->do_callback(); });
    }
    CloseAllModuleViews();
    Pump(0.01);
}

// The key grid shows on the screen, not only in the widget, which keys hold entries: the
// themes' raised buttons would paint over the colour.
TEST_F(AssembledFunctionViews, TheOverviewsKeyGridShowsTheKeysWithEntriesInTheirColour)
{
    MainWindow& main = StartWithModule();
    const auto entries = [](int count) {
        KeyCommandList list{};
        for (int i = 0; i < count; ++i) {
            KeyEntry& entry = list[static_cast<std::size_t>(i)];
            entry.valid = 1;
            entry.target = static_cast<std::uint8_t>(30 + i);
            entry.commands[0] = {0x10, 1, 0};
        }
        return list;
    };
    SetKeyCommands(LiveModel(), 9, 10, 0, 1, entries(1));
    SetKeyCommands(LiveModel(), 9, 10, 0, 2, entries(2));
    OpenAllocPoolGroup(9, 10, kOverviewViewKind, 0, 0, nullptr, 0);
    Pump(0.05);
    auto* overview = dynamic_cast<ModuleOverview*>(OpenView(kOverviewViewKind));
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->keyButtons[0][1]->color(), kKeyOneEntryColor) << "the module holds no entries to show";
    ASSERT_EQ(overview->keyButtons[0][2]->color(), kKeyMoreEntriesColor);
    const auto shown = [&](int key) {
        const Fl_Button& button = *overview->keyButtons[0][static_cast<std::size_t>(key)];
        return WindowPixels(main, button.x() + button.w() / 2, button.y() + button.h() / 2, 1, 1);
    };
    const auto rgb = [](Fl_Color colour) {
        unsigned char r = 0, g = 0, b = 0;
        Fl::get_color(colour, r, g, b);
        return std::vector<unsigned char>{r, g, b};
    };
    EXPECT_EQ(shown(1), rgb(kKeyOneEntryColor)) << "a key with one entry";
    EXPECT_EQ(shown(2), rgb(kKeyMoreEntriesColor)) << "a key with more entries";
    EXPECT_NE(shown(0), rgb(kKeyOneEntryColor)) << "a key without entries";
    EXPECT_NE(shown(0), rgb(kKeyMoreEntriesColor)) << "a key without entries";
    CloseAllModuleViews();
    Pump(0.01);
}

TEST_F(AssembledFunctionViews, AnExposeThatReachesOnlyAFieldsLabelDrawsTheWholeWindow)
{
    MainWindow& main = StartWithModule();
    OpenAllocPoolGroup(9, 10, kTimerViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    auto* timer = dynamic_cast<ModuleTimer*>(OpenView(kTimerViewKind));
    ASSERT_NE(timer, nullptr);
    // The key-table list closes over the front of the minutes label, clear of the minutes field
    // that draws it: drawn only there, the ground would cover the label's first letters.
    const KIVInput& minutes = *timer->minutes;
    const int labelLeft = minutes.x() + minutes.labelOffset;
    main.damage(FL_DAMAGE_EXPOSE, labelLeft, minutes.y(), minutes.x() - labelLeft, minutes.h());
    main.flush();
    EXPECT_NE(main.damage() & FL_DAMAGE_ALL, 0) << "only the exposed part was drawn, without the field";
    Pump(0.01);
    CloseAllModuleViews();
    Pump(0.01);
}

TEST_F(AssembledFunctionViews, ASavedProjectOpenedAgainOpensItsModuleViewsByClick)
{
    // The module as a read leaves it: the identity is known only from the serial-number answer
    // the file keeps, so the view a click opens depends on the file, not on this process.
    const std::string path = (MakeTestFolder("functionviews") / "reopened.kve").string();
    AllModuleData& live = LiveModel();
    live.SetOwnSegment(9);
    ASSERT_TRUE(live.CreateSegment(9, 0));
    ModuleData& module = AddKnownModule(live, 9, 10, 8, 0x150101);
    module.items[Item::kIdentity].data = {0, 0x15, 1, 1, 0, 0, 0, 0x15, 1, 1, 0, 8, 0, 0};
    module.identity = ModuleIdentity{};
    module.flags &= ~ModuleFlag::kIdentityDecoded;
    ASSERT_TRUE(live.SaveProjectFile(path, "tester"));
    live.Clear();
    live.ClearFlags(~0u);
    MainWindow& main = Start({path});
    ProjectTree& tree = *main.projectTree;
    ASSERT_TRUE(TickUntil([&] { return tree.FindModuleItem(9, 10) != nullptr; }, 10));

    Fl_Tree_Item* row = tree.FindModuleItem(9, 10);
    tree.open(row->parent(), 0);
    tree.redraw();
    Pump(0.02);
    Mouse(&main, FL_PUSH, row->label_x() + 5, row->y() + row->h() / 2);
    Mouse(&main, FL_RELEASE, row->label_x() + 5, row->y() + row->h() / 2);
    Pump(0.02);

    ASSERT_FALSE(ViewPool().empty());
    const PoolEntry& opened = ViewPool().front();
    EXPECT_EQ(opened.key & 0xFFFF, MakePoolKey(9, 10, 0, 0));
    EXPECT_TRUE(opened.view->visible_r());
}

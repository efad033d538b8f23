// projecttreetests.cpp — the main window's project tree and what its tick drives: rows, icons, clicks, header bar,
// row preview, blink, busy window, monitor recording and the search result pages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

#include <unistd.h>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>

#include "buscommunication/requestqueue.h"
#include "kivelements/colortheme.h"
#include "common/errormessage.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/projecttreenotifier.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/modelflags.h"
#include "database/moduleflags.h"
#include "kivelements/colortheme.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbusywindow.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/poolgroup.h"
#include "kivelements/uicallqueue.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/menulabels.h"
#include "tests/ui/uievents.h"
#include "protocol/monitorrecord.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/kit/identifyblink.h"
#include "ui/kit/linepreview.h"
#include "ui/mainwindow.h"
#include "ui/views/modulebaseoverview.h"
#include "ui/busmonitor/monitorrecording.h"
#include "ui/programseams.h"
#include "ui/projecttree/projecttreelabels.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/projecttreeheader.h"
#include "ui/projecttree/projecttreeicons.h"
#include "ui/dialogs/searchresults.h"
#include "ui/sendrequeststart.h"
#include "ui/projecttree/treeviewmenu.h"
#include "ui/uitick.h"
#include "ui/services/treerebuild.h"

namespace {

// Bytes 1 to 5 of this answer are the component's serial, 0A 0B 0C 0D 0E. A test that needs a
// second component changes byte 5, which gives it a serial of its own.
constexpr std::array<std::uint8_t, 14> kComponentAnswer = {0x7F, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x16, 0x15,
                                                           1,    1,    0,    1,    0,    0};
// Must stay equal to bytes 1 to 5 of kComponentAnswer: the tests find the component's row by this
// value. A row's text shows it as "0A0B0C-0D0E".
constexpr std::array<std::uint8_t, 5> kComponentSerial = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E};

// Runs each test on a real MainWindow over the program-wide model, settings, request queue and
// view pool. As these outlive a test, SetUp puts them into a known state and TearDown clears them
// again. What a test adds to the program-wide state must be undone in TearDown too, or the next
// test starts with it.
class ProjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        MarkUserInterfaceThread();
        SettingsIniFile& s = Settings();
        // TearDown restores these by index, so both lists have to keep the same order: Nr, Type,
        // Name, Comment, Port, view mode.
        saved_ = {s.columnNr, s.columnType, s.columnName, s.columnComment, s.columnPort, s.projectTreeViewMode};
        s.columnNr = 60;
        s.columnType = 40;
        s.columnName = 150;
        s.columnComment = 270;
        s.columnPort = 300;
        // The settings must be in place before the window is built, because a ProjectTree takes
        // its column widths from them while it is constructed.
        s.projectTreeViewMode = kTreeBySegment;
        LiveModel().Clear();
        // Passing ~0u clears each flag bit, so a change mark left by an earlier test can't make
        // the first tick refresh the tree.
        LiveModel().ClearFlags(~0u);
        RememberedViewState() = RememberedView{};
        RegisterFakeViews();
        InstallProgramServices();
        // Set after InstallProgramServices, so that the recording interface is the one in force. A
        // test that needs the program's own screen side installs the services once more and then
        // sets this one back.
        SetUserInterface(&ui);
        window = std::make_unique<MainWindow>(0, 0, 1400, 900, "KIV-VEK+ 1.0.33: ");
        SetMainWindowPtr(window.get());
        window->show();
        // A window the server has not exposed yet is not drawn, so its rows would have no place
        // to click on; a loaded server can take longer than any short pump.
        window->wait_for_expose();
        Pump(0.01);
        // Borrowed from the window, which owns the tree; the pointer is valid until TearDown
        // resets the window.
        tree = window->projectTree;
    }
    void TearDown() override
    {
        // Stopped first, so that the thread can't still be running while the window, the queue and
        // the model are taken down.
        StopSendRequestThread();
        // The program-wide pointers are cleared while the window still exists, so none of them is
        // left pointing at a destroyed widget.
        SetMainWindowPtr(nullptr);
        SetDialogMainWindow(nullptr);
        SetModuleArea(nullptr);
        window->hide();
        window.reset();
        Pump(0.01);
        // A timeout still pending here would fire while a later test pumps events, and would run a
        // tick in the middle of its steps.
        Fl::remove_timeout(OnUiTimer);
        UiIdentifyBlink() = IdentifyBlink{};
        EndLiveRecording();
        LiveMonitorRecording() = MonitorRecordingState{};
        GlobalRequestQueue().Clear();
        ViewPool().clear();
        LiveModel().Clear();
        LiveModel().ClearFlags(~0u);
        SettingsIniFile& s = Settings();
        // Same index order as the list that fills saved_ in SetUp.
        s.columnNr = saved_[0];
        s.columnType = saved_[1];
        s.columnName = saved_[2];
        s.columnComment = saved_[3];
        s.columnPort = saved_[4];
        s.projectTreeViewMode = saved_[5];
        UnmarkUserInterfaceThread();
    }

    // Segment 5 (the own segment is 6) with the named coupler 11 and the present module 10.
    void AddHouse()
    {
        // The result is a segment of two modules with one of them present, which its row shows as
        // "(1/2)". The segment row also takes its name from the coupler, so it reads "Haus".
        AllModuleData& model = LiveModel();
        model.CreateSegment(6, 0);
        model.SetOwnSegment(6);
        model.CreateSegment(5, 11);
        AddKnownModule(model, 5, 10, 1, 0x210101).flags |= ModuleFlag::kPresent;
        AddKnownModule(model, 5, 11, 12, 0x210101);
        SetModuleName(model, 5, 11, "Haus");
        // Without this mark the next tick would have no reason to bring the new segments into the
        // tree. Nothing appears until a test calls Tick or Rebuild.
        model.SetFlags(ModelFlag::kChanged);
    }
    // Runs one refresh directly instead of waiting for the timer, so a test decides exactly when
    // the model's marks reach the tree.
    void Tick() { RefreshMainWindow(); }
    // The request alone changes no row; the tick after it carries the rebuild out. The rows are
    // made anew, so an Fl_Tree_Item pointer taken before this call must not be used after it.
    void Rebuild()
    {
        RequestTreeRebuild();
        Tick();
    }
    // Walks the rows from top to bottom, those of closed segments included. The root is skipped
    // because its label holds the column titles, so index 0 is the first segment or, by name, the
    // first row below the root.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (Fl_Tree_Item* item = tree->first(); item != nullptr; item = tree->next(item))
            if (item != tree->root())
                labels.emplace_back(item->label() != nullptr ? item->label() : "");
        return labels;
    }
    std::string Label(int segment, int module)
    {
        Fl_Tree_Item* row = tree->FindModuleItem(segment, module);
        return row != nullptr && row->label() != nullptr ? row->label() : "<none>";
    }
    // Lays the rows out and returns a point on the row's text.
    std::pair<int, int> PointOn(Fl_Tree_Item* row)
    {
        // FLTK works out a row's position when the tree is drawn. Without the redraw and the pump,
        // a row that was just added or opened would still have no valid coordinates.
        tree->redraw();
        Pump(0.02);
        return {row->label_x() + 5, row->y() + row->h() / 2};
    }
    // Push and release go to the same point, so this is a click and not a drag. The row has to be
    // visible: a module row needs its segment opened first.
    void Click(Fl_Tree_Item* row)
    {
        const auto [x, y] = PointOn(row);
        Mouse(window.get(), FL_PUSH, x, y);
        Mouse(window.get(), FL_RELEASE, x, y);
    }
    // Fills in FLTK's event globals and calls the header's handler directly, without going through
    // the window. Only x varies: it picks the toggle area, a column or a column border, while y
    // stays 5 pixels below the header's top edge.
    int HeaderEvent(int event, int x)
    {
        Fl::e_x = x;
        Fl::e_y = window->projectTreeHeader->y() + 5;
        Fl::e_is_click = 0;
        return window->projectTreeHeader->handle(event);
    }

    // Declared before the window, so it is destroyed after it and is still there for anything the
    // window calls while it goes away.
    RecordingUi ui;
    std::unique_ptr<MainWindow> window;
    ProjectTree* tree = nullptr;
    std::array<int, 6> saved_{};
};

TEST_F(ProjectTreeTest, RowsEndWithSegmentAndModuleAndComponentsAreFoundBySerial)
{
    AddHouse();
    Tick();
    // The tabs separate Nr "S   5", an empty Type, Name "Haus", Comment "(1/2)" and an empty Port;
    // then come two hidden fields, segment 5 and module -1. The -1 marks a segment row.
    EXPECT_EQ(Labels().at(0), "S   5\t\tHaus\t(1/2)\t\t5\t-1");

    AllModuleData& model = LiveModel();
    model.CreateModule(5, 20);
    SetModuleName(model, 5, 20, "Licht");
    SetModuleComment(model, 5, 20, "Flur");
    // Id 255 is no unique address, as several components without an id can share it. That is why
    // the lookups below pass the serial as well.
    ASSERT_TRUE(AddUnprogComponent(model, 5, 255, 0, kComponentAnswer));
    MarkModuleChanged(model, 5, 20);
    Tick();
    EXPECT_EQ(Label(5, 20), " 20\t\tLicht\tFlur\t\t5\t20");
    Fl_Tree_Item* component = tree->FindModuleItem(5, 255, &kComponentSerial);
    ASSERT_NE(component, nullptr);
    // With the Type column shown, its text stands between the question mark and the serial, so
    // only the two ends of the label are compared.
    EXPECT_TRUE(std::string(component->label()).starts_with("? \t"));
    EXPECT_TRUE(std::string(component->label()).ends_with("0A0B0C-0D0E\t\t\t5\t255")) << component->label();

    // Without the Type column the serial stands right after the first tab.
    tree->columnSettings[kColumnType] = -40;
    Rebuild();
    component = tree->FindModuleItem(5, 255, &kComponentSerial);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(std::string(component->label()), "? \t0A0B0C-0D0E\t\t\t5\t255");
    // Parsing must turn the row's "0A0B0C-0D0E" into the five bytes 0A to 0E here too, where the
    // hidden Type column has moved the serial to another place in the text.
    ParseComponentSerial(component);
    EXPECT_EQ(SelectedComponentSerial(), kComponentSerial);
}

// The port column names the I-Port devices slot by slot, up to the last slot, then the port's
// device; the I-Port devices only while the module's identity is known.
TEST_F(ProjectTreeTest, ThePortColumnNamesTheIPortDevicesThenThePortDevice)
{
    AllModuleData& model = LiveModel();
    constexpr std::uint8_t kPortDevice = 3;
    // If code 3 had no name, the expected texts below would end in an empty piece and the
    // comparison would prove little.
    ASSERT_FALSE(GetDeviceCodeName(kPortDevice).empty());
    ModuleData& module = AddKnownModule(model, 5, 20, 1, kFirstWithIPort);
    {
        // The lock lives only as long as this block, so it is released before the column text is
        // formatted from the same model.
        auto lock = model.Lock();
        module.SetIPortDevice(0, 76);
        // Slots 1 to 3 stay unset and must leave no empty entries: the text goes straight from the
        // name for 76 to the name for 64.
        module.SetIPortDevice(4, 64);
        module.items[Item::kPort].data[1] = kPortDevice;
    }
    EXPECT_EQ(FormatPeripheryColumn(model, 5, 20),
              GetPeripheryName(76, 0) + "," + GetPeripheryName(64, 0) + "," + GetDeviceCodeName(kPortDevice));
    {
        auto lock = model.Lock();
        // The decoded flag and the item's status are both taken back, so that neither of them
        // still says that the identity is known.
        module.flags &= ~ModuleFlag::kIdentityDecoded;
        module.items[Item::kIdentity].status = 0;
    }
    // The slots still hold 76 and 64, so their absence from the text comes from the unknown
    // identity and not from missing data.
    EXPECT_EQ(FormatPeripheryColumn(model, 5, 20), GetDeviceCodeName(kPortDevice));
    EXPECT_EQ(FormatPeripheryColumn(model, 5, 21), "") << "no module there";
}

TEST_F(ProjectTreeTest, ModuleIconFollowsTheFirstStateThatApplies)
{
    struct Case {
        std::uint32_t flags;
        bool pending;
        int icon;
    };
    // The pairs show which state wins. Flags 0x21 give icon 12, and the same flags with a pending
    // request give 41, so pending comes before the flags; 0x1 alone gives 11, which the further
    // bits in the other cases replace.
    const Case cases[] = {
        {0, false, 8},        {0, true, 41},         {0x3, false, 40},      {0x5, false, 28},
        {0x11, false, 31},    {0x41, false, 67},     {0x400001, false, 2},  {0x21, false, 12},
        {0x8000001, false, 5}, {0x1, false, 11},     {0x21, true, 41},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleStatusIconIndex(c.flags, 0, c.pending), c.icon) << std::hex << c.flags << " " << c.pending;
    // The second argument alone changes the result here: flags 0x1 gave icon 11 in the table
    // above, and with 0x10 beside them they give 2.
    EXPECT_EQ(ModuleStatusIconIndex(0x1, 0x10, false), 2) << "a device being read";
}

TEST_F(ProjectTreeTest, SegmentIconShowsArrowsExactlyWhileAModuleIsReadOrProgrammed)
{
    AddHouse();
    AllModuleData& model = LiveModel();
    SetSegmentFlags(model, 5, SegmentFlag::kAnswered);
    // The failed mark stays set throughout the test, so the arrows have to win over it while the
    // module is busy and the former icon has to return afterwards.
    SetModuleFlags(model, 5, 10, ModuleFlag::kFailed);
    const int idle = SegmentStatusIcon(model, 5);
    EXPECT_NE(idle, kIconTwoHeadedArrow);
    for (const std::uint32_t busy : {ModuleFlag::kReadRunning, ModuleFlag::kWriting}) {
        SetModuleFlags(model, 5, 10, busy);
        EXPECT_EQ(SegmentStatusIcon(model, 5), kIconTwoHeadedArrow) << std::hex << busy;
        // Each flag is taken back before the next one is set; otherwise the second round would
        // show arrows because of the first flag.
        ClearModuleFlags(model, 5, 10, busy);
        EXPECT_EQ(SegmentStatusIcon(model, 5), idle) << std::hex << busy << " finished";
    }
}

TEST_F(ProjectTreeTest, ByNameRowsStandUnderTheirWordsAndMoveWhenRenamed)
{
    AddHouse();
    AllModuleData& model = LiveModel();
    // The words of a name become levels of the tree: "Haus EG Licht" gives the group "Haus", in it
    // the group "EG", and in that a row whose own text starts with "Licht".
    SetModuleName(model, 5, 10, "Haus EG Licht");
    tree->viewMode = kTreeByName;
    Rebuild();
    Fl_Tree_Item* row = tree->FindModuleItem(5, 10);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->parent(), nullptr);
    EXPECT_STREQ(row->parent()->label(), "EG");
    EXPECT_STREQ(row->parent()->parent()->label(), "Haus");
    EXPECT_TRUE(std::string(row->label()).starts_with("Licht\t")) << row->label();

    // A name of one word needs no group, so the row has to move up to the root, and the two groups
    // it leaves empty have to disappear.
    SetModuleName(model, 5, 10, "Licht");
    MarkModuleChanged(model, 5, 10);
    Tick();
    row = tree->FindModuleItem(5, 10);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->parent(), tree->root());
    for (const std::string& label : Labels())
        EXPECT_NE(label, "EG") << "the emptied groups go";
    // Counting by the hidden segment and module fields finds module 10 under whatever name it has.
    // A count of 2 would mean that the move left the old row behind.
    int count = 0;
    for (const std::string& label : Labels())
        count += label.ends_with("\t5\t10") ? 1 : 0;
    EXPECT_EQ(count, 1);

    // Moving to a sibling group empties the old group on the way down; the row lands in the new one.
    SetModuleName(model, 5, 10, "Haus EG Licht");
    MarkModuleChanged(model, 5, 10);
    Tick();
    SetModuleName(model, 5, 10, "Haus OG Licht");
    MarkModuleChanged(model, 5, 10);
    Tick();
    row = tree->FindModuleItem(5, 10);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->parent()->label(), "OG");
    EXPECT_STREQ(row->parent()->parent()->label(), "Haus") << "the coupler's row \"Haus\" is no group";
    for (const std::string& label : Labels())
        EXPECT_NE(label, "EG");

    // Its row on the new path's way goes, and the path is inserted anew.
    for (const char* name : {"Haus OG", "Haus OG Licht"}) {
        // The first name makes the module's own row the entry "OG" under "Haus". The second needs
        // a group "OG" at that very place, so the old row must give way before the new path is
        // built.
        SetModuleName(model, 5, 10, name);
        MarkModuleChanged(model, 5, 10);
        Tick();
    }
    row = tree->FindModuleItem(5, 10);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(std::string(row->label()).starts_with("Licht\t"));
    EXPECT_STREQ(row->parent()->label(), "OG");
    count = 0;
    for (const std::string& label : Labels())
        count += label.ends_with("\t5\t10") ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(ProjectTreeTest, RefreshRelabelsOnlyChangedModulesAndRebuildKeepsClickedSegmentsOpen)
{
    AddHouse();
    AllModuleData& model = LiveModel();
    model.CreateSegment(7, 0);
    AddKnownModule(model, 7, 30, 1, 0x210101);
    model.SetFlags(ModelFlag::kChanged);
    Tick();
    // Kept for comparison: the coupler's label must still be this text after its name has changed
    // in the model without a mark.
    const std::string coupler = Label(5, 11);

    SetModuleName(model, 5, 10, "Neu");
    SetModuleName(model, 5, 11, "Anders");   // changed without its mark
    MarkModuleChanged(model, 5, 10);
    Tick();
    // The tabs around the name make sure that it fills the whole Name column and is not merely
    // part of another text.
    EXPECT_NE(Label(5, 10).find("\tNeu\t"), std::string::npos);
    EXPECT_EQ(Label(5, 11), coupler);

    // A click opens segment 5; a rebuild opens it again and leaves segment 7 closed.
    Fl_Tree_Item* segment5 = tree->root()->child(0);
    // Found through one of its modules, so the test does not depend on where segment 7 stands
    // among the top rows.
    Fl_Tree_Item* segment7 = tree->FindModuleItem(7, 30)->parent();
    ASSERT_TRUE(std::string(segment5->label()).starts_with("S   5"));
    Click(segment5);
    EXPECT_TRUE(tree->keepOpen);
    EXPECT_TRUE(segment5->is_open());
    EXPECT_FALSE(segment7->is_open());
    Rebuild();
    ASSERT_EQ(tree->root()->children(), 3) << "segments 5, 6 and 7";
    // Both segments are looked up again, because segment5 and segment7 point to rows that the
    // rebuild has replaced.
    EXPECT_TRUE(tree->FindModuleItem(5, 10)->parent()->is_open());
    EXPECT_FALSE(tree->FindModuleItem(7, 30)->parent()->is_open());
}

TEST_F(ProjectTreeTest, RemovalsActOnTheLoopAndForgetTheRowsMenu)
{
    AddHouse();
    Tick();
    InstallProgramServices();   // the program's screen side carries the worker's call over
    // The call comes from a thread that is not the interface thread, so it may only be queued.
    // Joining first makes certain that it has been made; the row still standing then shows that
    // the worker did not touch the tree itself.
    std::thread worker([] { Ui().RemoveTreeItem(5, 10); });
    worker.join();
    EXPECT_NE(tree->FindModuleItem(5, 10), nullptr) << "not before the loop runs";
    RunQueuedUiCalls();
    SetUserInterface(&ui);
    EXPECT_EQ(tree->FindModuleItem(5, 10), nullptr);

    Fl_Menu_Item menu[] = {{"first", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
                           {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}};
    // Puts the tree into the state it has while a context menu is open on row 5/11, without
    // showing a menu.
    tree->openMenu = menu;
    tree->menuRow = tree->FindModuleItem(5, 11);
    // Removing the row has to hide the menu's entry and clear both pointers, or the open menu
    // could still act on a row that no longer exists.
    EXPECT_TRUE(tree->RemoveModuleItem(5, 11));
    EXPECT_FALSE(menu[0].visible());
    EXPECT_EQ(tree->openMenu, nullptr);
    EXPECT_EQ(tree->menuRow, nullptr);
    EXPECT_FALSE(tree->RemoveModuleItem(5, 11)) << "a row that is gone";
}

TEST_F(ProjectTreeTest, LeftClickOpensTheOverviewsAndTheViewUsedLast)
{
    AddHouse();
    AllModuleData& model = LiveModel();
    // Modules 10, 11 and 12 are created with different fourth arguments (1, 12 and 16), which is
    // what leads their clicks to different kinds of view.
    AddKnownModule(model, 5, 12, 16, 0x210101);
    model.SetFlags(ModelFlag::kChanged);
    Tick();
    // The rows of a closed segment are not drawn and so can't be clicked. The 0 opens it without
    // running the tree's callback.
    tree->open(tree->root()->child(0), 0);
    struct Case {
        int module;
        int kind;
    };
    // Expected kinds are 2 for module 11, 0 for module 12 and 1 for module 10. The view opened
    // last stands at the front of the pool, so each pass checks the click it has just made.
    for (const Case c : {Case{11, 2}, Case{12, 0}, Case{10, 1}}) {
        Click(tree->FindModuleItem(5, c.module));
        ASSERT_FALSE(ViewPool().empty());
        EXPECT_EQ(ViewPool().front().key, MakePoolKey(5, c.module, c.kind, 0)) << "module " << c.module;
    }
}

TEST_F(ProjectTreeTest, ANameSavedInTheOverviewShowsInTheTreeAtOnce)
{
    AddHouse();
    Tick();
    tree->open(tree->root()->child(0), 0);
    Click(tree->FindModuleItem(5, 10));
    ASSERT_FALSE(ViewPool().empty());
    // The pool holds views by their base type. The cast also proves that the click opened the real
    // overview and not one of the registered fake views.
    auto* overview = dynamic_cast<ModuleBaseOverview*>(ViewPool().front().view);
    ASSERT_NE(overview, nullptr);
    overview->name->value("Diele");
    overview->SaveContent(false);
    // No tick runs between saving and this check, so the save itself has to have updated the row.
    EXPECT_NE(Label(5, 10).find("\tDiele\t"), std::string::npos) << Label(5, 10);
}

TEST_F(ProjectTreeTest, HeaderBarSortsResizesAndTogglesAllSegments)
{
    AddHouse();
    LiveModel().CreateSegment(7, 0);
    AddKnownModule(LiveModel(), 7, 30, 1, 0x210101);
    LiveModel().SetFlags(ModelFlag::kChanged);
    Tick();
    const int nameX = tree->ColumnX(2) + 5;
    HeaderEvent(FL_RELEASE, nameX);
    EXPECT_EQ(tree->sortColumn, 2);
    // Remembered rather than assumed, because the test only cares that the second release on the
    // same column turns the direction round.
    const int direction = tree->sortDirection;
    HeaderEvent(FL_RELEASE, nameX);
    EXPECT_EQ(tree->sortDirection, -direction) << "the same column again reverses";

    // The Type column's border dragged beyond the Nr column's: the width stops at 10.
    const int border = tree->ColumnX(2);
    // Lies 30 pixels left of where column 1 begins. Measured from that start the width would be
    // -30, which has to stop at the minimum of 10.
    const int beyond = tree->ColumnX(1) - 30;
    // The releases at 19 and 5 further down work the toggle for the segments, so the drag has to
    // end outside that area.
    ASSERT_GE(beyond, 20);
    // The first drag event takes hold of the border and the second moves it; a single event would
    // give no distance to resize by.
    HeaderEvent(FL_DRAG, border);
    HeaderEvent(FL_DRAG, beyond);
    EXPECT_EQ(tree->columnWidths[1], 10);
    // Ending the drag must consume the release. Handled as an ordinary one, it could sort the tree
    // or toggle the segments.
    HeaderEvent(FL_RELEASE, beyond);
    EXPECT_FALSE(window->projectTreeHeader->dragging);
    EXPECT_FALSE(tree->root()->child(0)->is_open()) << "a drag's release toggles nothing";

    // The toggle only opens and closes: the rows stay (a rebuild would make them anew), an open
    // segment drops its status icon, and a rebuild after it keeps the segments open.
    Fl_Tree_Item* moduleRow = tree->FindModuleItem(7, 30);
    HeaderEvent(FL_RELEASE, 19);
    EXPECT_TRUE(tree->root()->child(0)->is_open());
    EXPECT_TRUE(tree->root()->child(1)->is_open());
    EXPECT_TRUE(tree->keepOpen);
    // The same pointer means the same row object, which shows that the toggle did not rebuild the
    // tree. The pointer is not used again after the Rebuild below.
    EXPECT_EQ(tree->FindModuleItem(7, 30), moduleRow);
    EXPECT_EQ(tree->root()->child(0)->usericon(), nullptr);
    Rebuild();
    EXPECT_TRUE(tree->root()->child(1)->is_open());
    HeaderEvent(FL_RELEASE, 5);
    EXPECT_FALSE(tree->root()->child(0)->is_open());
    EXPECT_NE(tree->root()->child(0)->usericon(), nullptr);
    EXPECT_FALSE(tree->keepOpen);
}

TEST_F(ProjectTreeTest, PreviewContinuesTheHoveredRowAndASelectedRowOnTheAccent)
{
    AddHouse();
    // 150 characters are far more than the 270 pixel comment column can hold, so the row surely
    // runs past the tree's right edge.
    SetModuleComment(LiveModel(), 5, 10, std::string(150, 'x'));
    MarkModuleChanged(LiveModel(), 5, 10);
    Tick();
    tree->open(tree->root()->child(0), 0);
    Fl_Tree_Item* row = tree->FindModuleItem(5, 10);
    // Called for its drawing alone; the returned point is not needed, but the preview needs a row
    // that has a position.
    PointOn(row);
    LinePreview& preview = *window->linePreview;
    preview.ShowForItem(row);
    EXPECT_TRUE(preview.visible());
    // The preview starts where the tree's inner area ends. With a border of 2 pixels on each side,
    // box_dw is 4 and box_dx is 2, so it begins at x + w - 2.
    EXPECT_EQ(preview.x(), tree->x() + tree->w() - Fl::box_dw(tree->box()) + Fl::box_dx(tree->box()));
    EXPECT_GT(preview.w(), 20) << "the long comment runs beyond the tree";
    EXPECT_EQ(preview.Text().find("\t5\t10"), std::string::npos) << "the hidden ids are not previewed";
    EXPECT_LE(preview.Text().size(), kPreviewTextBytes);

    // Selects the row without a callback, so no view is opened and only the colors of the preview
    // change.
    tree->select_only(row, 0);
    preview.ShowForItem(row);
    EXPECT_EQ(preview.backgroundColor, 0xFFD90000u);
    EXPECT_EQ(preview.textColor, 56u);

    // Hovering shows the row under the mouse, except while a context menu is open on the tree.
    preview.ShowForItem(nullptr);
    const auto [x, y] = PointOn(row);
    Fl::e_x = x;
    Fl::e_y = y;
    // A menu holding nothing but its terminator is enough, as the tree only has to see that
    // openMenu is not null.
    Fl_Menu_Item menu[] = {{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}};
    tree->openMenu = menu;
    tree->handle(FL_MOVE);
    EXPECT_TRUE(preview.Text().empty());
    tree->openMenu = nullptr;
    tree->handle(FL_MOVE);
    EXPECT_FALSE(preview.Text().empty());
    tree->handle(FL_MOUSEWHEEL);
    EXPECT_TRUE(preview.Text().empty()) << "the wheel hides it";

    // A row the tree shows whole has nothing to continue: no box, not even an empty one.
    tree->columnWidths = {30, 30, 30, 30, 0};
    preview.ShowForItem(tree->FindModuleItem(5, 11));
    EXPECT_FALSE(preview.visible()) << "a row that fits";
    EXPECT_TRUE(preview.Text().empty());
}

// A column stored narrower than its title is widened to hold it, so no title runs into the next.
TEST_F(ProjectTreeTest, NoColumnIsNarrowerThanItsTitle)
{
    // 10 pixels are too few for the titles, so the header has to widen both columns when it is
    // built.
    tree->columnSettings[kColumnNr] = 10;
    tree->columnSettings[kColumnType] = 10;
    tree->BuildColumnHeader(false);
    // fl_width measures in the current font, so the bold font has to be chosen before the titles
    // are measured.
    fl_font(FL_HELVETICA_BOLD, tree->item_labelsize());
    // The root's label holds the titles separated by tabs. Each pass cuts off one title together
    // with its tab, which keeps the titles in step with the index of columnWidths.
    std::string_view titles(tree->root()->label());
    for (std::size_t k = 0; k + 1 < tree->columnWidths.size(); ++k) {
        const std::string title(titles.substr(0, titles.find('\t')));
        titles.remove_prefix(title.size() + 1);
        EXPECT_GT(tree->columnWidths[k], fl_width(title.c_str()) + 10) << title;
    }
    EXPECT_EQ(tree->columnWidths.back(), 0) << "the last column takes the rest";
}

TEST_F(ProjectTreeTest, ASegmentRowShowsItsCouplersCommentBeforeTheCounts)
{
    AddHouse();
    // Set before the first tick, while the row does not exist yet, so the module needs no change
    // mark of its own.
    SetModuleComment(LiveModel(), 5, 11, "Keller");
    Tick();
    // The comment and the counts share the Comment column with a space between them; a tab there
    // would push the counts into the Port column.
    EXPECT_EQ(Labels().at(0), "S   5\t\tHaus\tKeller (1/2)\t\t5\t-1");
}

TEST_F(ProjectTreeTest, HidingAColumnKeepsItsWidthForShowingItAgain)
{
    AddHouse();
    Tick();
    const int before = tree->columnWidths[kColumnType];   // as shown: at least as wide as its title
    // The menu entry passes the column's number in its data pointer; 1 stands for the Type column.
    cb_colChanged(window->menuBar, reinterpret_cast<void*>(1));
    // A hidden column is stored as its negative width: the sign says that it is hidden and the
    // amount is what it gets back when shown again.
    EXPECT_EQ(tree->columnSettings[kColumnType], -before);
    EXPECT_EQ(Settings().columnType, -before);
    EXPECT_EQ(tree->columnCount, 4) << "Nr, Name, Comment, Port";
    // A hidden column loses its tab as well: "S   5" is followed by one tab here and by two while
    // the empty Type column is shown.
    EXPECT_EQ(Labels().at(0), "S   5\tHaus\t(1/2)\t\t5\t-1");
    cb_colChanged(window->menuBar, reinterpret_cast<void*>(1));
    EXPECT_EQ(tree->columnSettings[kColumnType], before);
    EXPECT_EQ(tree->columnCount, 5);

    // Leaving a mode keeps the widths the user dragged; the header follows the new mode.
    tree->columnWidths[0] = 77;
    // The tree is passed as the sender here instead of the menu bar, so the checks on the menu bar
    // below show that it is brought into line by a choice made elsewhere.
    cb_viewChanged(tree, reinterpret_cast<void*>(kTreeByName));
    const Fl_Menu_Item* entries = window->menuBar->menu();
    // Checked before the index is used, since a negative one would read in front of the menu
    // array.
    ASSERT_GE(FindMenuIndex(*window->menuBar, LangText(1617)), 0);
    EXPECT_NE(entries[FindMenuIndex(*window->menuBar, LangText(1617))].value(), 0) << "the menu bar follows the header's menu";
    EXPECT_EQ(entries[FindMenuIndex(*window->menuBar, LangText(1616))].value(), 0);
    EXPECT_EQ(Settings().columnNr, 77);
    EXPECT_EQ(Settings().projectTreeViewMode, kTreeByName);
    EXPECT_TRUE(std::string(tree->root()->label()).starts_with("T283\tT1711\tT269\t")) << tree->root()->label();
    // columnWidths is ordered as the columns are displayed, so the width of Nr moves from index 0
    // to index 2 with the mode, while its setting stays columnNr.
    EXPECT_EQ(tree->columnWidths[2], 77) << "Nr is the third column by name";
    ASSERT_NE(tree->FindModuleItem(5, 11), nullptr);
    EXPECT_EQ(tree->FindModuleItem(5, 11)->parent(), tree->root()) << "a one-word name stands at the top";
}

TEST_F(ProjectTreeTest, BlinkStepsEveryEleventhTickAtTheQueueHead)
{
    AllModuleData& model = LiveModel();
    model.SetOwnSegment(5);
    model.CreateSegment(5, 255);
    AddKnownModule(model, 5, 20, 1, 0x210101);
    RequestQueue& queue = GlobalRequestQueue();
    queue.Clear();
    // With the per-segment mode off, the requests end up in the one table that the loop below
    // reads, table 0.
    queue.SetPerSegmentMode(false);
    // The blink is set up for segment 5, module 20, the module created above, with no step sent
    // yet.
    UiIdentifyBlink() = IdentifyBlink{0, 0, 5, 20, 5, false};
    std::vector<std::pair<int, int>> steps;   // tick, level at the head
    std::size_t queued = 0;
    for (int tick = 1; tick <= 23; ++tick) {
        OnUiTimer(nullptr);
        const std::vector<RequestEntry> entries = queue.TableEntries(0);
        // A growing table means that this tick has queued a step. The front entry is then the new
        // one, because blink requests go to the head of the queue.
        if (entries.size() != queued) {
            queued = entries.size();
            steps.emplace_back(tick, entries.front().telegram.bytes[7]);
        }
    }
    // The steps are 11 ticks apart: 1, then 1 + 11 = 12, then 12 + 11 = 23. The level in byte 7
    // alternates between 254 and 0.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 254}, {12, 0}, {23, 254}}));
}

TEST_F(ProjectTreeTest, ATimedBusyTextHidesAfterItsTicks)
{
    ShowBusyMessage("busy", 30);
    // After exactly 30 ticks the window must still be there. Two more are run before it has to be
    // gone, which leaves open which of the two hides it.
    for (int tick = 1; tick <= 30; ++tick)
        OnUiTimer(nullptr);
    EXPECT_TRUE(BusyWindow().shown());
    OnUiTimer(nullptr);
    OnUiTimer(nullptr);
    EXPECT_FALSE(BusyWindow().shown());
}

TEST_F(ProjectTreeTest, RecordingAppendsScrambledRecordsAndAnUnopenableFileStopsIt)
{
    const MonitorEntryList& received = window->busMonitor->Lines().entries;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("treerecording" + std::to_string(::getpid()));
    // The recording appends, so a file left over from an aborted run would spoil the size checked
    // below.
    std::filesystem::remove(path);
    LiveMonitorRecording() = {true, path.string()};
    for (std::uint8_t i = 0; i < 5; ++i) {
        MonitorRecord record;
        // Numbers the records from 0 to 4, so a lost or swapped one shows up when they are
        // compared one by one.
        record.telegram.bytes[19] = i;
        BusMoniMailbox.TryPush(record);
    }
    Tick();
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Five records of 36 bytes each make 180; there is no header and nothing between the records.
    ASSERT_EQ(bytes.size(), 180u);
    ASSERT_EQ(received.Count(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(received[i].record.telegram.bytes[19], i) << "the monitor gets the record unscrambled";
        // Works on a copy, because scrambling changes the record in place and the monitor's entry
        // has to stay readable.
        MonitorRecord scrambled = received[i].record;
        ScrambleMonitorRecord(scrambled);
        EXPECT_EQ(std::memcmp(bytes.data() + i * kMonitorRecordBytes, &scrambled, kMonitorRecordBytes), 0) << "the file gets it scrambled";
    }
    std::filesystem::remove(path);

    // Nothing exists at this path after the removal above, so the directory for the file is
    // missing and opening it must fail.
    LiveMonitorRecording() = {true, (path / "missing" / "file.bmo").string()};
    ErrorMailbox.Clear();
    // Two records are needed: if the first failure did not switch the recording off, the second
    // record would raise a second message.
    BusMoniMailbox.TryPush(MonitorRecord{});
    BusMoniMailbox.TryPush(MonitorRecord{});
    Tick();
    EXPECT_FALSE(LiveMonitorRecording().live);
    EXPECT_EQ(ErrorMailbox.Count(), 1) << "one message, not one per record";
    // The 5 records from before plus these 2; a failed recording must not hold back what the
    // monitor shows.
    EXPECT_EQ(received.Count(), 7u) << "the records still reach the monitor";
}

TEST_F(ProjectTreeTest, ASearchIntoPageTwoKeepsPageOneWhoseHitsStillOpen)
{
    AddHouse();
    AllModuleData& model = LiveModel();
    AddKnownModule(model, 5, 20, 1, 0x210101);
    KIVSearch& search = *window->searchPanel;
    search.PreparePage(0, "first", true);
    // The hit packs what opens its view, from the lowest byte up: 05 is the segment, 0x14 = 20 the
    // module, 03 the kind and 0x12 the last part of the key. The pool key at the end of the test
    // is made of these four values.
    model.searchResults[0] = {0x12031405};
    search.AddResultLine(0, "Seg: 5\tMod: 20\tB3\n");
    // The second search goes to a page of its own and comes to the front. The lines and stored
    // hits of page one must survive it, since the click below relies on both.
    search.PreparePage(1, "second", true);
    model.searchResults[1] = {};
    EXPECT_EQ(search.tabs->value(), search.pages[1]);

    KIVSearchResult& first = *search.pages[0];
    EXPECT_EQ(first.hitCount, 1);
    EXPECT_STREQ(first.countLine->value(), "T2788 1 \" first \"") << "one hit has a wording of its own";
    EXPECT_STREQ(search.pages[1]->countLine->value(), "T2340 0 \" second \"");
    ASSERT_EQ(first.list->size(), 1);
    // The line break that ended the added line is not part of the entry in the list.
    EXPECT_STREQ(first.list->text(1), "Seg: 5\tMod: 20\tB3");
    first.list->value(1);
    first.list->do_callback();
    ASSERT_FALSE(ViewPool().empty());
    EXPECT_EQ(ViewPool().front().key, MakePoolKey(5, 20, 3, 0x12));
}

TEST_F(ProjectTreeTest, AFoldedResultAreaComesBackAtLeast67High)
{
    SearchResultTabs& tabs = *window->searchPanel->tabs;
    // A saved height below the minimum: unfolding has to take the larger of 40 and 67.
    tabs.savedHeight = 40;
    tabs.SetPanelHeight(35);
    EXPECT_EQ(window->searchPanel->h(), 35);
    tabs.handle(FL_RELEASE);
    EXPECT_EQ(window->searchPanel->h(), 67);
    // A saved height of 0 means that the area is not folded, which is why the second release below
    // leaves the height alone.
    EXPECT_EQ(tabs.savedHeight, 0);
    // The panel stays at the bottom edge and the module tabs fill the space above it. In a window
    // 900 high both meet at 833, without a gap or an overlap.
    EXPECT_EQ(window->searchPanel->y() + 67, window->h());
    EXPECT_EQ(window->moduleTabs->y() + window->moduleTabs->h(), window->h() - 67);
    const int height = window->searchPanel->h();
    tabs.handle(FL_RELEASE);
    EXPECT_EQ(window->searchPanel->h(), height) << "a click on an unfolded area changes no height";
}

// A result page takes no drop: a drag over it meets the refusal of the panels beside the views.
TEST_F(ProjectTreeTest, ADragOverAResultPageIsRefusedAsOverTheBusMonitor)
{
    KIVSearchResult& page = *window->searchPanel->pages[0];
    for (int event : {FL_DND_ENTER, FL_DND_DRAG, FL_DND_LEAVE, FL_DND_RELEASE})
        EXPECT_EQ(page.handle(event), window->busMonitor->handle(event)) << "event " << event;
    // The loop only shows that both panels answer alike; this pins the answer itself to 0, which
    // tells FLTK that the drop was not taken.
    EXPECT_EQ(page.handle(FL_DND_RELEASE), 0) << "the drop is refused";
}

TEST_F(ProjectTreeTest, AFinishedReadWithUnknownTargetsListsThemOnPageOneBehindThePageInFront)
{
    AddHouse();
    KIVSearch& search = *window->searchPanel;
    // Page two is in front before the read finishes, so the automatic search has to fill page one
    // without bringing it forward.
    search.PreparePage(1, "mine", true);
    LiveModel().SetFlags(ModelFlag::kReadFinished | ModelFlag::kUnknownTargets);
    Tick();
    // The tick only starts the search. Page one may be read only once the job is done, or the
    // count line could still be unfinished.
    ASSERT_TRUE(WaitForLongJob()) << "the search runs beside the tick";
    EXPECT_EQ(search.pages[0]->description, "T2354");
    EXPECT_STREQ(search.pages[0]->countLine->value(), "T2340 0 \" T2354 \"");
    EXPECT_EQ(search.tabs->value(), search.pages[1]) << "the page in front stays";
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
}

TEST_F(ProjectTreeTest, ARightClickOnAComponentChoosesItsSerialBeforeItsMenu)
{
    AddHouse();
    ASSERT_TRUE(AddUnprogComponent(LiveModel(), 5, 255, 0, kComponentAnswer));
    LiveModel().SetFlags(ModelFlag::kChanged);
    Tick();
    tree->open(tree->root()->child(0), 0);
    std::vector<std::string> menus;
    std::array<std::uint8_t, 5> serialAtMenu{};
    // Takes the place of the real menu, which would wait for a choice. Noting the serial inside
    // the call proves that it was chosen before the menu opens, not merely at some time during the
    // click.
    tree->unprogrammedMenu = [&](int segment, int module, int, int) {
        menus.push_back("component " + std::to_string(segment) + "/" + std::to_string(module));
        serialAtMenu = SelectedComponentSerial();
        EXPECT_NE(tree->menuRow, nullptr);
    };
    tree->moduleMenu = [&](int segment, int module, int, int) {
        menus.push_back("module " + std::to_string(segment) + "/" + std::to_string(module));
    };
    SelectedComponentSerial() = {};
    // The component has to reach the menu for unprogrammed ones and module 10 the module menu; the
    // texts collected in order show that neither click reached both.
    for (Fl_Tree_Item* row : {tree->FindModuleItem(5, 255, &kComponentSerial), tree->FindModuleItem(5, 10)}) {
        const auto [x, y] = PointOn(row);
        Fl::e_x = x;
        Fl::e_y = y;
        // FLTK derives the pressed button from the key symbol, so it has to be set along with the
        // button state for the push to count as a right click.
        Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
        Fl::e_state = FL_BUTTON3;
        tree->handle(FL_PUSH);
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"component 5/255", "module 5/10"}));
    EXPECT_EQ(serialAtMenu, kComponentSerial);
    EXPECT_EQ(tree->menuRow, nullptr) << "forgotten once the menu closed";

    // A left click chooses the serial too; its action runs once the click is over.
    SelectedComponentSerial() = {};
    std::vector<int> clicked;
    tree->componentClicked = [&](int segment, int module) { clicked = {segment, module}; };
    Click(tree->FindModuleItem(5, 255, &kComponentSerial));
    EXPECT_EQ(SelectedComponentSerial(), kComponentSerial);
    // Still empty straight after the release: the action is deferred, and the pump below is what
    // lets it run.
    EXPECT_TRUE(clicked.empty());
    Pump(0.02);
    EXPECT_EQ(clicked, (std::vector<int>{5, 255}));
}

TEST_F(ProjectTreeTest, ComponentsWithoutIdKeepTheirOwnRowsByName)
{
    AddHouse();
    std::array<std::uint8_t, 14> second = kComponentAnswer;
    // Changes the last byte of the serial only. Both components then differ in nothing but this
    // byte, and they share segment 5 and id 255.
    second[5] = 0x0F;
    ASSERT_TRUE(AddUnprogComponent(LiveModel(), 5, 255, 0, kComponentAnswer));
    ASSERT_TRUE(AddUnprogComponent(LiveModel(), 5, 255, 0, second));
    tree->viewMode = kTreeByName;
    Rebuild();
    // The refresh after the rebuild is the critical step: if it looked rows up by segment and id
    // alone, one component would replace the other's row.
    LiveModel().SetFlags(ModelFlag::kChanged);
    SetSegmentFlags(LiveModel(), 5, SegmentFlag::kChanged);
    Tick();
    const std::array<std::uint8_t, 5> otherSerial = {0x0A, 0x0B, 0x0C, 0x0D, 0x0F};
    EXPECT_NE(tree->FindModuleItem(5, 255, &kComponentSerial), nullptr);
    EXPECT_NE(tree->FindModuleItem(5, 255, &otherSerial), nullptr);
}

// A by-name rebuild adds its rows in their sorted order at once; the rows must stand exactly as
// when each is placed and sorted in on its own: words differing only in case keep the order they
// came in, equal names fall back to the other columns, in both directions and by any column.
TEST_F(ProjectTreeTest, ByNameRebuildOrdersRowsAsPlacingThemOneByOne)
{
    AddHouse();
    AllModuleData& model = LiveModel();
    model.CreateSegment(7, 0);
    // The names contain words that differ only in case, equal names in two segments, one word that
    // begins another (Lich, Licht, Lichter), an empty name, and a capital and a small umlaut in
    // UTF-8.
    const std::vector<std::tuple<int, int, const char*>> names = {
        {5, 12, "haus EG Licht"}, {5, 13, "Haus EG licht"}, {5, 14, "Haus EG Lichter"}, {5, 15, "Haus eg Licht"},
        {5, 16, "zimmer"},        {5, 17, "\xc3\x84 Licht"}, {5, 18, ""},              {7, 12, "Haus EG Licht"},
        {7, 13, "Zimmer"},        {7, 14, "haus EG Licht"},  {7, 15, "Haus EG Lich"},   {7, 16, "Haus EG licht"},
        {7, 17, "\xc3\xa4 Licht"}};
    for (const auto& [segment, module, name] : names) {
        AddKnownModule(model, segment, module, 1, 0x210101);
        SetModuleName(model, segment, module, name);
    }
    SetModuleName(model, 5, 10, "Haus EG Licht");
    ASSERT_TRUE(AddUnprogComponent(model, 7, 255, 0, kComponentAnswer));
    tree->viewMode = kTreeByName;
    for (const int column : {0, 2})
        for (const int direction : {-1, 1}) {
            SCOPED_TRACE(testing::Message() << "column " << column << ", direction " << direction);
            tree->sortColumn = column;
            tree->sortDirection = direction;
            Rebuild();
            const std::vector<std::string> built = Labels();
            ASSERT_GT(built.size(), names.size());
            // Sorting the rebuilt tree again must change nothing, which shows that the rebuild
            // itself put the rows into their final order.
            tree->SortAndStripe();
            EXPECT_EQ(Labels(), built) << "every level stands sorted";

            // Starts the second way of building from an empty tree. Marking the modules lets the
            // next tick insert their rows singly instead of rebuilding.
            tree->ClearRows();
            for (const auto& [segment, module, name] : names)
                MarkModuleChanged(model, segment, module);
            MarkModuleChanged(model, 5, 10);
            MarkModuleChanged(model, 5, 11);
            // The component at 7/255 gets no module mark above, so the segment marks together with
            // kChanged are what bring its row back.
            for (const int segment : {5, 6, 7})
                SetSegmentFlags(model, segment, SegmentFlag::kChanged);
            model.SetFlags(ModelFlag::kChanged);
            Tick();
            EXPECT_EQ(Labels(), built) << "as rows placed one by one";
        }
}

TEST_F(ProjectTreeTest, StoredColumnWidthsAndViewModesDecideTheColumns)
{
    struct Case {
        int storedType;
        int storedName;
        int type;
        int name;
    };
    // A stored 0 gives the defaults, 50 for Type and 200 for Name. A negative Type stays hidden
    // with its width kept, but Name can't be hidden, so -5 gives 200 as well. Positive widths are
    // taken as they are.
    for (const Case c : {Case{0, 0, 50, 200}, Case{-40, -5, -40, 200}, Case{70, 90, 70, 90}}) {
        Settings().columnType = c.storedType;
        Settings().columnName = c.storedName;
        // A new tree is needed for each case, as the stored widths are read when the tree is
        // constructed.
        ProjectTree fresh(0, 0, 300, 300);
        EXPECT_EQ(fresh.columnSettings[kColumnType], c.type) << c.storedType;
        EXPECT_EQ(fresh.columnSettings[kColumnName], c.name) << c.storedName;
        EXPECT_EQ(fresh.ColumnsShown().type, c.type > 0);
    }

    AddHouse();
    // Matches neither way of building the rows, so the rebuild has to leave the tree empty rather
    // than show rows of another mode.
    tree->viewMode = 7;   // only an edited settings file gives one
    Rebuild();
    EXPECT_TRUE(Labels().empty());
}

TEST_F(ProjectTreeTest, APlannedSegmentShowsAsZeroButKeepsFiveInItsHiddenField)
{
    AllModuleData& model = LiveModel();
    model.CreateSegment(5, kPlaceholderId);
    SetSegmentFlags(model, 5, SegmentFlag::kPlaceholderCoupler);
    AddKnownModule(model, 5, 20, 1, 0x210101);
    model.SetFlags(ModelFlag::kChanged);
    Tick();
    ASSERT_FALSE(Labels().empty());
    EXPECT_TRUE(Labels().at(0).starts_with("S   0\t")) << Labels().at(0);
    // The hidden field must keep the real number 5: lookups such as FindModuleItem(5, 20) below
    // depend on it, whatever number is displayed.
    EXPECT_TRUE(Labels().at(0).ends_with("\t5\t-1"));

    tree->viewMode = kTreeByName;
    Rebuild();
    Fl_Tree_Item* row = tree->FindModuleItem(5, 20);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->parent()->label(), "S   0");
    // A module without a name is shown by its numbers, and there too the planned segment appears
    // as 0.
    EXPECT_NE(std::string(row->label()).find("S  0 M 20\t"), std::string::npos) << row->label();
}

TEST_F(ProjectTreeTest, SegmentsOpenedAfterAScanStayOpenAtTheNextChange)
{
    AddHouse();
    Tick();
    // The segments must be closed at this point, since the call below opens them only when none is
    // open.
    ASSERT_FALSE(tree->FindModuleItem(5, 10)->parent()->is_open());
    TreeNotifier().ExpandSegmentsIfNoneExpanded();
    // The notifier only queues its work, so the segments open when the queued calls are run.
    RunQueuedUiCalls();
    ASSERT_TRUE(tree->FindModuleItem(5, 10)->parent()->is_open());
    // A marked change makes the next tick refresh this segment, and that refresh must not close
    // what the notifier opened.
    MarkModuleChanged(LiveModel(), 5, 10);
    Tick();
    EXPECT_TRUE(tree->FindModuleItem(5, 10)->parent()->is_open());
}

}  // namespace

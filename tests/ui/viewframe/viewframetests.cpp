// viewframetests.cpp — module views in tab areas and windows: layout, drags, the factory, saving, closing and bus-thread calls.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <tuple>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/modelflags.h"
#include "kivelements/colortheme.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "kivelements/panelgeometry.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/tabwindow.h"
#include "kivelements/uicallqueue.h"
#include "ui/viewframe/queuedviewcalls.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "protocol/sendrequestitem.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/uievents.h"

namespace {

// Read by the query lambda that SetUp installs. It has namespace scope because that lambda
// captures nothing, so a test can go online halfway by setting it.
bool viewOnline = false;

// Segment 5 (coupler 20) and, when asked, segment 6; regular modules of type 1 with the given firmware.
void MakeModel(bool twoSegments, std::initializer_list<std::tuple<int, int, std::int32_t>> modules)
{
    // Clear comes first, so a second call in the same test replaces the earlier model instead of
    // adding to it.
    AllModuleData& model = LiveModel();
    model.Clear();
    model.CreateSegment(5, 20);
    if (twoSegments)
        model.CreateSegment(6, 21);
    // Each tuple holds module id, hardware type and firmware. The modules go into segment 5 even
    // when segment 6 exists.
    for (auto [id, type, firmware] : modules) {
        model.CreateModule(5, id);
        // The lock lasts until the end of the loop body, because the module is written through a
        // bare pointer. The next CreateModule runs after it is released.
        auto lock = model.Lock();
        ModuleData* data = model.GetModuleUnlocked(5, id);
        data->identity.hardwareType = static_cast<std::uint8_t>(type);
        data->identity.firmwareDate = firmware;
        data->flags |= ModuleFlag::kIdentityDecoded;
    }
}

// Gives each test a shown window with a registered module area, a fresh model with modules 12 to
// 15 in segment 5, and an empty send mailbox. The state is global, so TearDown has to undo it for
// the next test.
class ViewFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterFakeViews();
        // The second query, the programming progress, stays unset here. The test of the progress
        // symbol installs its own.
        SetModelQueries({[] { return viewOnline; }, nullptr});
        viewOnline = false;
        window = std::make_unique<Fl_Window>(0, 0, 900, 700);
        // Built while the window is the current FLTK group, so it becomes the window's child and
        // is deleted with it. The raw pointer owns nothing.
        area = new KIVTabs(10, 30, 800, 600, 0, 0);
        area->end();
        window->end();
        window->show();
        SetModuleArea(area);
        RememberedViewState() = {};
        MakeModel(false, {{12, 1, 0x160901}, {13, 1, 0x160901}, {14, 12, 0x160901}, {15, 34, 0x160901}});
        // The mailbox is global. A request left by an earlier test would otherwise be popped as if
        // this test had posted it.
        SendRequestItem drained;
        while (SendRequestMailbox.TryPop(drained)) {
        }
    }
    void TearDown() override
    {
        // The area is unregistered before the window deletes it, so the global pointer never
        // refers to a dead widget.
        SetModuleArea(nullptr);
        window.reset();
        Pump(0.01);
        // The pool holds raw view pointers. Clearing it after the window has gone drops entries
        // without touching the views again.
        ViewPool().clear();
        CommentUndoList().clear();
        SetModelQueries({});
        LiveModel().Clear();
    }
    // Opens a view in segment 5 and returns the pool's front entry. That entry is the view just
    // built or raised, whose kind can differ from the one asked for when the factory substitutes
    // it. An empty pool gives null.
    FakeView* Open(int module, int kind, int sub = 0, int preview = 0)
    {
        OpenAllocPoolGroup(5, module, kind, preview, sub, nullptr, sub);
        return ViewPool().empty() ? nullptr : static_cast<FakeView*>(ViewPool().front().view);
    }
    std::string ModuleTab(int i) { return area->child(i)->label(); }

    // RecordingUi answers the questions with `answer` and records them. As the first member it is
    // destroyed last.
    RecordingUi ui;
    std::unique_ptr<Fl_Window> window;
    KIVTabs* area = nullptr;
};

// Tabs with an empty label and an image of `imageWidth` want imageWidth + 36 pixels.
struct LayoutCase {
    // The inputs: wanted width is imageWidth + 36, so 84 gives 120 and 44 gives 80. With overflow
    // the tabs keep the wanted width, even 120 above a maximum of 100; without it they take the
    // maximum.
    int tabs, imageWidth, groupWidth, maxTab;
    bool overflow;
    // With overflow the strip starts at 21 and is 41 narrower than the group (500 gives 459),
    // otherwise it starts at 1 and is 1 narrower. lastFirst is the highest tab that may stand
    // first: 459 / 120 shows 3 whole tabs, so 5 - 3 = 2; 109 / 80 shows 1, so 3 - 1 = 2.
    int stripOffset, stripWidth, tabWidth, lastFirst;
};

}  // namespace

TEST(ScrollTabsLayout, TabsShareTheStripOrScrollBehindArrows)
{
    StartUi(kLightTheme);
    // One row of the widest image, three bytes per pixel. Fl_RGB_Image refers to this buffer
    // without copying it; the 44 pixel images use its beginning.
    static unsigned char pixels[84 * 3] = {};
    const LayoutCase cases[] = {
        {5, 84, 500, 100, true, 21, 459, 120, 2},   // 5 x 120 + 1 is not below 500
        {3, 44, 600, 100, false, 1, 599, 100, 0},   // they fit: the maximum, not the wanted 80
        {3, 44, 150, 100, true, 21, 109, 80, 2},    // 3 x 80 + 1 overflows 150
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.tabs * 1000 + c.groupWidth);
        Fl_Window window(0, 0, c.groupWidth + 20, 200);
        // Declared after the window, so it is destroyed first and takes itself out of its parent
        // before the window deletes its remaining children.
        KIVTabs tabs(0, 0, c.groupWidth, 150, 1, 0);
        tabs.maxTabWidth = c.maxTab;
        Fl_RGB_Image image(pixels, c.imageWidth, 1, 3);
        for (int i = 0; i < c.tabs; ++i)
            (new Fl_Box(0, 50, 10, 10))->image(&image);
        tabs.end();
        window.end();
        // tab_positions() lays the tabs out and reports overflow, so it runs before the getters
        // that follow.
        EXPECT_EQ(tabs.tab_positions(), c.overflow);
        EXPECT_EQ(tabs.strip_x(), c.stripOffset);
        EXPECT_EQ(tabs.strip_w(), c.stripWidth);
        EXPECT_EQ(tabs.tab_width(), c.tabWidth);
        EXPECT_EQ(tabs.last_first_tab(), c.lastFirst);
        // The image is destroyed before the tabs, and a widget does not own its image. Detaching
        // it leaves no box with a dangling pointer.
        for (int i = tabs.children() - 1; i >= 0; --i)
            tabs.child(i)->image(nullptr);
    }
}

TEST(ScrollTabsLayout, StackedDividerStopsBeforeAPanelFallsBelowThirtyFivePixels)
{
    StartUi(kLightTheme);
    Fl_Window window(0, 0, 400, 220);
    KIVTabs panels(0, 0, 400, 200, -1, 1);
    new Fl_Box(0, 0, 400, 10, "one");
    new Fl_Box(0, 0, 400, 10, "two");
    panels.end();
    window.end();
    window.show();
    panels.tab_positions();
    ASSERT_EQ(panels.panel_height(0), 75);   // 200 / 2 - 25
    // The divider lies at the lower edge of the first panel, so the mouse positions below follow
    // from the layout instead of fixed numbers.
    const int border = panels.panel_top(0) + panels.panel_height(0);
    // Moving over the border already selects the divider, before any button is pressed. Index 0 is
    // the border between the first and second panel.
    Mouse(&window, FL_MOVE, 300, border);
    ASSERT_EQ(panels.dragged_divider(), 0);
    Mouse(&window, FL_PUSH, 300, border);
    Mouse(&window, FL_DRAG, 300, border - 40);   // 35 high: allowed
    EXPECT_EQ(panels.panel_height(0), 35);
    Mouse(&window, FL_DRAG, 300, border - 41);   // 34 high: undone, the drag ends
    EXPECT_EQ(panels.panel_height(0), 35);
    // The two panels share 150 pixels: the 40 taken from the first went to the second, 75 + 40 =
    // 115. The refused step changed neither.
    EXPECT_EQ(panels.panel_height(1), 115);
    EXPECT_EQ(panels.dragged_divider(), -1);
    // The button is released although the drag has already ended, so no pressed state is left
    // behind.
    Mouse(&window, FL_RELEASE, 300, border - 41);
}

TEST_F(ViewFrame, MiddleReleaseOnATabClosesIt)
{
    FakeView* first = Open(12, 8);
    FakeView* second = Open(12, 11);
    ASSERT_NE(first, second);
    auto* group = static_cast<KIVTabs*>(area->child(0));
    ASSERT_EQ(group->children(), 2);
    Pump();
    group->tab_positions();
    const int x = group->strip_x() + 5 - window->x();
    const int y = group->y() + 25 + 10;
    // The event fields are set by hand and the group is called directly, so the window's own
    // dispatch plays no part. FL_Button + 2 is how FLTK encodes the middle button.
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_keysym = FL_Button + 2;
    Fl::e_state = 0;
    group->handle(FL_RELEASE);
    EXPECT_EQ(group->children(), 1);
    EXPECT_EQ(group->child(0), second);
    // The pool lookup checks that the closed view left the pool too, not just the tab row.
    EXPECT_EQ(FindPoolGroupByKey(MakePoolKey(5, 12, 8, 0)), nullptr);
}

// A view keeps its design size in an area too small for it: the wheel and the bars bring its
// bottom row into sight, where a click reaches the button; another view starts at its top.
TEST_F(ViewFrame, AViewBiggerThanItsAreaScrollsToItsButtons)
{
    FakeView* view = Open(12, 8);
    bool clicked = false;
    // Reopens the view as the current group, so the new button becomes its child and scrolls with
    // it.
    view->begin();
    auto* button = new Fl_Button(view->x() + 300, view->y() + view->h() - 30, 80, 22, "B");
    view->end();
    // An FLTK callback is a plain function pointer, so the lambda cannot capture `clicked` and
    // gets its address through the data argument.
    button->callback([](Fl_Widget*, void* data) { *static_cast<bool*>(data) = true; }, &clicked);
    const int designW = view->w();
    const int designH = view->h();
    // Shrinks the area after the design size was noted. The view must overflow in both directions
    // for both bars to appear.
    area->resize(10, 30, 300, 160);
    auto* group = static_cast<KIVTabs*>(area->child(0));
    Pump();
    int ax = 0;
    int ay = 0;
    int aw = 0;
    int ah = 0;
    // Fills in the rectangle left for the view; positions below are compared with its edges.
    group->ViewArea(ax, ay, aw, ah);
    Fl_Scrollbar& vertical = *group->ViewScrollbar(true);
    Fl_Scrollbar& horizontal = *group->ViewScrollbar(false);
    ASSERT_TRUE(vertical.visible());
    ASSERT_TRUE(horizontal.visible());
    EXPECT_EQ(view->w(), designW);
    EXPECT_EQ(view->h(), designH);
    EXPECT_EQ(view->y(), ay);

    Fl::e_x = ax + 10;
    Fl::e_y = ay + 10;
    Fl::e_dx = 0;
    // A positive dy is a turn downwards: the content moves up, here by 20 pixels for one step.
    Fl::e_dy = 1;
    EXPECT_EQ(window->handle(FL_MOUSEWHEEL), 1);
    EXPECT_EQ(view->y(), ay - 20);
    // Pressed at the bar's lower arrow, and more than the bar allows.
    for (int i = 0; i < 20; ++i) {
        Mouse(window.get(), FL_PUSH, vertical.x() + 2, vertical.y() + vertical.h() - 2);
        Mouse(window.get(), FL_RELEASE, vertical.x() + 2, vertical.y() + vertical.h() - 2);
    }
    // Twenty presses ask for more than the range holds. The view stops with its bottom edge
    // exactly on the area's bottom edge instead of scrolling past it.
    EXPECT_EQ(view->y() + view->h(), ay + ah);
    // Setting a valuator's value does not run its callback in FLTK, so the callback is called by
    // hand to make the view follow.
    horizontal.value(static_cast<int>(horizontal.maximum()));
    horizontal.do_callback();
    EXPECT_EQ(view->x() + view->w(), ax + aw);
    Pump();
    // The button's own position is used because scrolling has moved it along with the view. The
    // click goes through the window, as a real one would.
    Mouse(window.get(), FL_PUSH, button->x() + 5, button->y() + 5);
    Mouse(window.get(), FL_RELEASE, button->x() + 5, button->y() + 5);
    EXPECT_TRUE(clicked);

    FakeView* other = Open(12, 11);
    Pump();
    EXPECT_EQ(other->x(), ax);
    EXPECT_EQ(other->y(), ay);
}

TEST_F(ViewFrame, DropsOfAnotherAreaAreRefusedAndADropOutsideGivesAViewItsOwnWindow)
{
    FakeView* view = Open(12, 8);
    auto* group = static_cast<KIVTabs*>(area->child(0));
    Fl_Window other(0, 0, 300, 300);
    KIVTabs foreign(0, 0, 300, 300, 1, 0);
    // Given a different areaId from the group the view is dragged from, which is what makes it
    // refuse the drop.
    foreign.areaId = 1;
    foreign.end();
    other.end();
    // Sets the static drag state by hand, in place of a real mouse drag. Both the drop target and
    // DropOutside read the dragged widget from it.
    Fl_Drag_Tabs::_dragged_widget = view;
    Fl_Drag_Tabs::_drag_source = group;
    EXPECT_EQ(foreign.handle(FL_DND_ENTER), 0);
    EXPECT_EQ(foreign.handle(FL_DND_RELEASE), 0);
    EXPECT_EQ(view->parent(), group);
    EXPECT_EQ(group->handle(FL_DND_ENTER), 1);

    group->DropOutside(120, 90);
    Fl_Drag_Tabs::_drag_source = nullptr;
    auto* poolWindow = dynamic_cast<PoolWindow*>(view->parent());
    ASSERT_NE(poolWindow, nullptr);
    EXPECT_EQ(Fl_Drag_Tabs::_dragged_widget, nullptr);
    EXPECT_EQ(poolWindow->view, view);
    EXPECT_EQ(poolWindow->w(), view->w());
    EXPECT_EQ(poolWindow->h(), view->h());
    // The window title names the segment even though the model has just one, unlike the module
    // tab, which then shows \"M12\".
    EXPECT_EQ(std::string(poolWindow->label()), "S5 M12 - V8");
    EXPECT_EQ(area->children(), 0);   // the emptied module group went
    // The detached window is no child of the fixture's window, so the test deletes it. The view
    // inside goes with it, as an FLTK group deletes its children.
    poolWindow->hide();
    delete poolWindow;
}

TEST_F(ViewFrame, FactorySubstitutesKindsTheModuleCannotShow)
{
    struct Case {
        // The view asked for and the view expected. When a kind is replaced, the sub index falls
        // back to 0. For kind 3 the upper four bits of `sub` are the table: 0x52 is table 5, and
        // 19 is 0x13, table 1.
        int module, kind, sub;
        int shownKind, shownSub;
    } cases[] = {
        {14, 8, 0, 2, 0},     // segment coupler: its overview
        {15, 8, 0, 0, 0},     // interface module
        {12, 7, 4, 1, 0},     // four threshold registers from firmware 0x160901
        {12, 7, 3, 7, 3},
        {12, 5, 2, 4, 0},     // new variables
        {12, 3, 0x52, 1, 0},  // key table 5 of 4
        {12, 3, 0x82, 1, 0},  // table 8 without an I-Port key
        {12, 3, 19, 3, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module * 1000 + c.kind * 100 + c.sub);
        FakeView* view = Open(c.module, c.kind, c.sub);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->kind, c.shownKind);
        // The pool key must carry the kind shown, not the one asked for; otherwise a later lookup
        // of the shown view would miss it.
        EXPECT_EQ(ViewPool().front().key, MakePoolKey(5, c.module, c.shownKind, c.shownSub));
    }
    // One byte each from the top: 0x13 is sub index 19, then kind 3, 0x0C is module 12, and
    // segment 5 comes last.
    EXPECT_EQ(MakePoolKey(5, 12, 3, 19), 0x13030C05u);
    PoolGroup* interfaceView = FindPoolGroupByKey(MakePoolKey(5, 15, 0, 0));
    ASSERT_NE(interfaceView, nullptr);
    EXPECT_EQ(std::string(interfaceView->child(0)->label()), "T281");
    EXPECT_EQ(interfaceView->h(), 188 + 34);   // the row of frame buttons
    EXPECT_EQ(std::string(interfaceView->child(interfaceView->children() - 1)->label()), "T239");
}

TEST_F(ViewFrame, RememberedKindReopensAndTheSameKeyGivesTheSameView)
{
    // Opening this view also records kind 3 and sub index 19, which the next call takes over for
    // module 13.
    FakeView* key12 = Open(12, 3, 19);
    FakeView* key13 = Open(13, kRememberedKind);
    ASSERT_NE(key13, nullptr);
    EXPECT_EQ(key13->kind, 3);
    EXPECT_EQ(key13->subIndex, 19);
    EXPECT_EQ(key13->module, 13);
    FakeView* overview = Open(13, kRememberedKind);   // the module opened last: its overview
    EXPECT_EQ(overview->kind, 1);

    const int loads = key12->loads;
    // Getting key12 back also shows that its entry moved to the pool's front, since the overview
    // was opened after it.
    EXPECT_EQ(Open(12, 3, 19), key12);
    EXPECT_EQ(key12->loads, loads);   // raised, not rebuilt
    // Removing the view from its tab group leaves it in the pool without a parent. That is how the
    // next Open tells a hidden view from one already on screen.
    key12->parent()->remove(key12);   // hidden: reloaded before it is shown again
    EXPECT_EQ(Open(12, 3, 19), key12);
    EXPECT_EQ(key12->loads, loads + 1);
    EXPECT_NE(key12->parent(), nullptr);

    {
        auto lock = LiveModel().Lock();
        // The flag is set in a scope of its own, so the lock is released before the factory builds
        // the view.
        LiveModel().GetModuleUnlocked(5, 12)->flags |= 0x2000;
    }
    EXPECT_FALSE(Open(12, 11)->active());   // built while the module is programmed
}

TEST_F(ViewFrame, PreviewTabGivesWayUnlessEditedAndTabsNameTheSegmentOnlyWhenSeveral)
{
    FakeView* preview12 = Open(12, 8, 0, 1);
    ASSERT_EQ(area->children(), 1);
    EXPECT_EQ(ModuleTab(0), "M12");
    // The label type of the module tab sets a preview apart from a view opened to stay.
    EXPECT_EQ(area->child(0)->labeltype(), FL_SHADOW_LABEL);
    // The second preview replaces the first. Its module group goes as well, so the area still has
    // one tab, now for module 13.
    Open(13, 8, 0, 1);
    Pump(0.01);
    ASSERT_EQ(area->children(), 1);
    EXPECT_EQ(ModuleTab(0), "M13");
    EXPECT_EQ(FindPoolGroupByKey(MakePoolKey(5, 12, 8, 0)), nullptr);
    (void)preview12;

    FakeView* edited = Open(12, 11, 0, 1);
    edited->SetChanged(true);
    EXPECT_EQ(std::string(edited->label()), "V11*");
    Open(14, 11, 0, 1);
    // The changed view survived the next preview: it is still in the pool under its old key.
    EXPECT_EQ(FindPoolGroupByKey(MakePoolKey(5, 12, 11, 0)), edited);

    // Rebuilds the model with a second segment. \"M12\" alone would now be ambiguous, so the label
    // gains \"S5\" until flag 0x10 on the segment suppresses it.
    MakeModel(true, {{12, 1, 0x160901}});
    EXPECT_EQ(KIVTabs::ModuleTabLabel(5, 12), "S5 M12");
    {
        auto lock = LiveModel().Lock();
        LiveModel().GetSegmentUnlocked(5)->flags |= 0x10;
    }
    EXPECT_EQ(KIVTabs::ModuleTabLabel(5, 12), "M12");
    // Fifty letters are cut to 44 and the star is added after the cut, so the mark of a change is
    // never lost. In the next case the two-byte character after the 44 letters is dropped whole,
    // not split.
    EXPECT_EQ(KIVTabs::ViewTabLabel(std::string(50, 'a'), true), std::string(44, 'a') + "*");
    EXPECT_EQ(KIVTabs::ViewTabLabel(std::string(44, 'a') + "\xC3\xA4", false), std::string(44, 'a'));
}

TEST_F(ViewFrame, SavingStoresPostsWhenOnlineAndRefusedPlausibilityKeepsTheView)
{
    FakeView* view = Open(12, 8);
    view->SetChanged(true);
    // Cleared first, so that finding the flag set afterwards proves that saving set it.
    LiveModel().ClearFlags(ModelFlag::kUnsaved);
    // The first argument asks the user, the second discards. With both 0 the view is stored
    // without a question.
    EXPECT_TRUE(view->QuerySave(0, 0));
    EXPECT_EQ(view->stores, 1);
    EXPECT_FALSE(view->changed);
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
    EXPECT_TRUE(ui.projectChanged);
    SendRequestItem posted;
    // Offline, the change stays in the model and nothing is posted to the bus.
    EXPECT_FALSE(SendRequestMailbox.TryPop(posted));

    viewOnline = true;
    view->SetChanged(true);
    EXPECT_TRUE(view->QuerySave(0, 0));
    ASSERT_TRUE(SendRequestMailbox.TryPop(posted));
    EXPECT_EQ(posted, (SendRequestItem{SendRequestKind::SyncAndSend, 5, 12, 0, 0}));

    view->SetChanged(true);
    view->plausible = false;
    // A view that is not plausible refuses silently: it stays changed, and `stores` remains at 2,
    // one from the offline and one from the online save.
    EXPECT_FALSE(view->QuerySave(0, 0));
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(view->stores, 2);

    for (const int cancel : {-1, 2}) {   // the close box or Escape, and Cancel: the edit stays
        ui.answer = cancel;
        EXPECT_FALSE(view->QuerySave(1, 0));
        EXPECT_TRUE(view->changed);
        EXPECT_EQ(view->stores, 2);
    }
    // Answer 1 discards. It succeeds although the view is still not plausible, because nothing is
    // stored.
    ui.answer = 1;
    EXPECT_TRUE(view->QuerySave(1, 0));
    EXPECT_FALSE(view->changed);
    // Two cancels and one discard. The calls with a first argument of 0 asked nothing.
    EXPECT_EQ(ui.questions.size(), 3u);
}

TEST_F(ViewFrame, DiscardRestoresCommentsAndAGroupCommentGoesToTheCoupler)
{
    AllModuleData& model = LiveModel();
    AddKnownModule(model, 5, 12, 1, 0x160901);
    AddKnownModule(model, 5, 20, 1, 0x160901);   // the segment's coupler, which keeps the group names
    ASSERT_TRUE(SetCommentById(model, 5, 12, 1, 0, "out one"));
    ASSERT_TRUE(SetCommentById(model, 5, 12, 2, 0, "out two"));
    FakeView* view = Open(12, 8);
    // The two calls note the comments stored under ids 1 and 2 as they are now, so they have to
    // come before the edits below.
    view->RememberComment(1, 0, 0, 0, 0);
    view->RememberComment(1, 1, 0, 0, 0);
    // Entered directly with its old text. The entry carries the view's pool key, which ties it to
    // the view whose changes are discarded.
    AddCommentUndo(kGroupCommentElement, 3, view->PoolKey(), "group");
    ASSERT_EQ(CommentUndoList().size(), 3u);
    SetCommentById(model, 5, 12, 1, 0, "changed");
    // An emptied comment must come back just like a changed one.
    SetCommentById(model, 5, 12, 2, 0, "");
    view->SetChanged(true);
    EXPECT_TRUE(view->QuerySave(0, 1));
    EXPECT_TRUE(CommentUndoList().empty());
    const auto comment = [&](int module, std::uint8_t id, std::uint8_t second) {
        std::string text;
        GetCommentById(model, 5, module, id, second, text);
        return text;
    };
    EXPECT_EQ(comment(12, 1, 0), "out one");
    EXPECT_EQ(comment(12, 2, 0), "out two");
    // The group comment was remembered by a view of module 12 but is written to module 20, the
    // coupler of segment 5.
    EXPECT_EQ(comment(20, kGroupCommentElement, 3), "group");
}

TEST_F(ViewFrame, ClosingDetachedViewsStopsAtTheViewThatRefuses)
{
    std::vector<FakeView*> views;
    for (int kind : {8, 11, 14}) {
        // Built without the factory, so the test enters each view in the pool itself. A null area
        // makes ShowPoolGroup give it a window of its own.
        auto* view = new FakeView(kind);
        view->Load(5, 12, 0, 0);
        ShowPoolGroup(view, 0, nullptr);
        ViewPool().push_back({view->PoolKey(), view});
        views.push_back(view);
    }
    ASSERT_NE(dynamic_cast<PoolWindow*>(views[0]->parent()), nullptr);
    EXPECT_EQ(views[0]->parent()->w(), 390);
    views[1]->SetChanged(true);
    views[1]->plausible = false;
    // Answer 0 saves, and the second view is not plausible, so its save is refused and it stays
    // open.
    ui.answer = 0;
    // -1 for segment and module matches all of them. The views go in pool order: the first closes,
    // the second refuses, and the third is not reached although it is unchanged.
    ClosePoolWindows(-1, -1);
    ASSERT_EQ(ViewPool().size(), 2u);
    EXPECT_EQ(ViewPool().front().view, views[1]);
    EXPECT_TRUE(views[1]->parent()->visible());
    EXPECT_TRUE(views[2]->parent()->visible());
    // These windows lie outside the fixture's window, so nothing in TearDown would delete them.
    for (FakeView* view : {views[1], views[2]})
        delete view->parent();
}

TEST_F(ViewFrame, BusThreadCallsWaitForTheLoopAndNeverForAQuestion)
{
    // Queues both calls instead of carrying them out. Ui() must reach this object from here on:
    // the worker calls through it, and the question is counted on it.
    struct QueuingUi : RecordingUi {
        void CloseModuleViews(int s, int m, bool discard, ViewKind kind) override { QueueCloseModuleViews(s, m, discard, kind); }
        void RefreshModuleViews(int s, int m) override { QueueRefreshModuleViews(s, m); }
    } queuing;
    FakeView* view = Open(12, 8);
    FakeView* edited = Open(13, 8);
    edited->SetChanged(true);
    {
        auto lock = LiveModel().Lock();
        // Marks module 12 before the refresh is queued. The view becomes inactive when the refresh
        // runs, which makes the moment it runs visible.
        LiveModel().GetModuleUnlocked(5, 12)->flags |= 0x2000;
    }
    std::thread worker([] {
        Ui().RefreshModuleViews(5, 12);
        Ui().CloseModuleViews(5, 13, false, kAllViewKinds);
    });
    worker.join();   // returned although the close asks a question
    // Nothing may have happened yet: the worker has ended, but the UI thread has not run its loop
    // since.
    EXPECT_TRUE(view->active());
    EXPECT_EQ(area->children(), 2);
    EXPECT_TRUE(queuing.questions.empty());
    Pump(0.05);
    // Runs whatever the event loop has not taken from the queue, so both calls are done before the
    // checks.
    RunQueuedUiCalls();
    EXPECT_FALSE(view->active());
    EXPECT_EQ(queuing.questions.size(), 1u);
    EXPECT_EQ(area->children(), 2);   // the question closed unanswered is a cancel: the edit stays
    EXPECT_TRUE(edited->changed);
    // Discards the edit without a question, so TearDown meets no changed view.
    edited->QuerySave(0, 1);
}

TEST(TabWindowPanel, APanelInATabWindowReportsDetachedAndTheWindowsValue)
{
    StartUi(kLightTheme);
    TabWindow window(120, 80, 400, 450, "Panel", 1);
    Fl_Box panel(0, 4, 400, 446);
    window.add(panel);
    WindowGeometry record;
    GetWindowGeometry(&panel, record, true);
    // The position comes from the window, 120 and 80, but the size from the panel: 446 high, not
    // the window's 450, as 4 pixels lie above it.
    EXPECT_EQ(record, (WindowGeometry{0, 1, 120, 80, 400, 446, 1}));
    // The panel lives on the stack. It is taken out so that the window does not delete it as its
    // child.
    window.remove(panel);
}

TEST_F(ViewFrame, PoolWindowIgnoresOneEscapeAfterAViewDialogAndKeepsItsFirstView)
{
    {
        auto lock = LiveModel().Lock();
        // With flag 0x10 set on the segment, the window title leaves out \"S5\".
        LiveModel().GetSegmentUnlocked(5)->flags |= 0x10;
    }
    auto* view = new FakeView(8);
    view->Load(5, 12, 0, 0);
    ShowPoolGroup(view, 0, nullptr);
    ViewPool().push_back({view->PoolKey(), view});
    auto* poolWindow = dynamic_cast<PoolWindow*>(view->parent());
    ASSERT_NE(poolWindow, nullptr);
    EXPECT_EQ(std::string(poolWindow->label()), "M12 - V8");
    view->SetChanged(true);
    EXPECT_EQ(std::string(poolWindow->label()), "M12 - V8*");
    FakeView other(11);
    // The window already has its view, so a second one is not taken over.
    poolWindow->SetView(&other);
    EXPECT_EQ(poolWindow->view, view);

    // One release of Escape is to be swallowed, such as the one that closed a dialog. It is
    // reported as handled but closes nothing; the next one closes the window.
    poolWindow->escapeReleasesToIgnore = 1;
    Fl::e_keysym = FL_Escape;
    EXPECT_EQ(poolWindow->handle(FL_KEYUP), 1);
    EXPECT_EQ(ViewPool().size(), 1u);
    ui.answer = 1;   // discard
    EXPECT_EQ(poolWindow->handle(FL_KEYUP), 1);
    EXPECT_TRUE(ViewPool().empty());
    EXPECT_FALSE(poolWindow->visible());
    // Gives the loop a turn to delete the hidden window, which the check above still had to read.
    Pump(0.01);
}

TEST_F(ViewFrame, DetachedWindowsDockOnlyInsideTheZoneOfTheirArea)
{
    FakeView* view = Open(12, 8);
    auto* group = static_cast<KIVTabs*>(area->child(0));
    Fl_Drag_Tabs::_dragged_widget = view;
    group->DropOutside(300, 300);
    auto* poolWindow = dynamic_cast<PoolWindow*>(view->parent());
    ASSERT_NE(poolWindow, nullptr);
    // DockWindow takes screen coordinates, so the window's root position is added to the area's
    // place in it.
    const int left = window->x_root() + area->x();
    const int top = window->y_root() + area->y();
    EXPECT_FALSE(area->DockWindow(poolWindow, left + 100, top + 5));   // the zone starts 10 pixels in
    EXPECT_FALSE(area->DockWindow(poolWindow, left + 100, top + 61));
    // Offset 10 docks, while 5 lies above the zone and 61 below it. The module group that went
    // when the view was detached is built again.
    EXPECT_TRUE(area->DockWindow(poolWindow, left + 100, top + 10));
    ASSERT_EQ(area->children(), 1);
    EXPECT_EQ(view->parent(), area->child(0));
    Pump(0.01);

    Fl_Window main(0, 0, 500, 400);
    KIVTabs panels(300, 30, 200, 360, -1, 1);
    panels.areaId = 1;
    panels.end();
    main.end();
    main.show();
    auto* detached = new TabWindow(600, 100, 200, 450, "Panel", 1);   // docking deletes it
    auto* content = new Fl_Box(0, 4, 200, 446);
    detached->add(content);
    EXPECT_FALSE(area->DockWindow(detached, left + 100, top + 20));   // another area id
    // The point lies 20 pixels inside the panels in both directions: 320 - 300 and 50 - 30. The
    // area ids match, so the panel moves over and takes the window's title as its tab label.
    ASSERT_TRUE(panels.DockWindow(detached, main.x_root() + 320, main.y_root() + 50));
    EXPECT_EQ(content->parent(), &panels);
    EXPECT_EQ(std::string(content->label()), "Panel");
    Pump(0.01);
}

TEST_F(ViewFrame, ClosingOneKindClosesEachViewOfItAndAsksOnlyChangedOnes)
{
    // Two views of the same module and kind, told apart by sub index 1 and 2. Closing the kind has
    // to find both, not stop at the first.
    auto* first = new FakeView(13);
    first->Load(5, 12, 1, 0);
    area->AddView(first, 0);
    auto* second = new FakeView(13);
    second->Load(5, 12, 2, 0);
    area->AddView(second, 0);
    FakeView* outputs = Open(12, 8);
    FakeView* otherModule = Open(13, 8);
    second->SetChanged(true);
    // Answer 1 discards, so the changed view closes as well; the unchanged one closes without a
    // question.
    ui.answer = 1;
    area->CloseModuleViews(5, 12, false, kIPortDeviceViewKind);
    Pump(0.01);
    // Module 12 keeps its tab because the outputs view is still in it, and module 13 was not
    // addressed.
    ASSERT_EQ(area->children(), 2);
    auto* group = static_cast<Fl_Group*>(area->child(0));
    EXPECT_EQ(group->children(), 1);
    EXPECT_EQ(group->child(0), outputs);
    EXPECT_EQ(ui.questions.size(), 1u);
    area->CloseModuleViews(-1, -1, true, kAllViewKinds);
    Pump(0.01);
    EXPECT_EQ(area->children(), 0);
    EXPECT_TRUE(ViewPool().empty());
    (void)otherModule;
}

TEST_F(ViewFrame, KeyboardClipboardNeedsAKeyboardCopyAndOverviewsIgnoreIt)
{
    FakeView* outputs = Open(12, 8);
    // The record of keyboard copies is global, so marks from earlier tests are cleared.
    CopiedKinds() = {};
    outputs->Copy();   // as the context menu copies: no keyboard flag
    EXPECT_TRUE(ClipboardHasKind(LiveModel(), ClipboardKindOfView(kOutputsViewKind)));
    Fl::e_state = FL_CTRL;
    Fl::e_keysym = 'v';
    const int loads = outputs->loads;
    // Ctrl+V is consumed even though it pastes nothing, as the data was not copied with the
    // keyboard. The unchanged load count shows it.
    EXPECT_EQ(outputs->handle(FL_SHORTCUT), 1);
    EXPECT_EQ(outputs->loads, loads);
    Fl::e_keysym = 'c';
    EXPECT_EQ(outputs->handle(FL_SHORTCUT), 1);
    EXPECT_TRUE(CopiedKinds()[8]);
    Fl::e_keysym = 'v';
    outputs->handle(FL_SHORTCUT);
    // After Ctrl+C the same key pastes: the view is loaded once more and counts as changed.
    EXPECT_EQ(outputs->loads, loads + 1);
    EXPECT_TRUE(outputs->changed);

    FakeView* overview = Open(12, 1);
    overview->SetChanged(true);
    const int stores = overview->stores;
    Fl::e_keysym = 'c';
    // An overview consumes Ctrl+C without storing or marking a copy, though it has changes; Ctrl+S
    // below does store it.
    EXPECT_EQ(overview->handle(FL_SHORTCUT), 1);
    EXPECT_EQ(overview->stores, stores);
    EXPECT_FALSE(CopiedKinds()[1]);
    Fl::e_keysym = 's';
    EXPECT_EQ(overview->handle(FL_SHORTCUT), 1);
    EXPECT_EQ(overview->stores, stores + 1);
    // The event state is an FLTK global and would otherwise leave Ctrl pressed for later code.
    Fl::e_state = 0;

    ui.answer = 1;   // the delete question answered no
    outputs->Delete();
    EXPECT_EQ(outputs->loads, loads + 1);
}

TEST_F(ViewFrame, ProgressSymbolOnlyFromFifteenPixelsAndSwitchingSubViewsReusesTheView)
{
    // Static, so that the lambda can read it without a capture.
    static int percent = 50;
    SetModelQueries({[] { return viewOnline; }, [](int, int) { return percent; }});
    Fl_Window canvas(0, 0, 200, 200);
    FakeView small(8);
    small.resize(0, 0, 200, 28);
    FakeView large(8);
    large.resize(0, 40, 200, 160);
    canvas.add(small);
    canvas.add(large);
    canvas.end();
    canvas.show();
    // The progress symbol is looked for on inactive views, the state a view has while its module
    // is programmed.
    small.deactivate();
    large.deactivate();
    Pump();
    // Searches a strip of the window for one pixel of exactly 255, 217, 0. The bytes come as red,
    // green, blue, hence the step of 3 and the test of i + 2 against the end.
    auto yellowIn = [&](int y, int h) {
        const auto pixels = WindowPixels(canvas, 0, y, 200, h);
        for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
            if (pixels[i] == 255 && pixels[i + 1] == 217 && pixels[i + 2] == 0)
                return true;
        return false;
    };
    EXPECT_FALSE(yellowIn(0, 28));
    EXPECT_TRUE(yellowIn(40, 160));
    canvas.remove(small);
    canvas.remove(large);

    FakeView* threshold = Open(12, 7, 1);
    FakeView* other = Open(12, 7, 2);
    // Register 1 already has a view, so `other` keeps register 2 and its key.
    other->SwitchSubView(7, 1);   // the same tab area holds register 1: it is raised
    EXPECT_EQ(FindPoolGroupByKey(MakePoolKey(5, 12, 7, 2)), other);
    // No view holds register 3, so this view is loaded anew in place. Its key moves from sub index
    // 1 to 3, and the old key finds nothing.
    threshold->SwitchSubView(7, 3);
    EXPECT_EQ(FindPoolGroupByKey(MakePoolKey(5, 12, 7, 3)), threshold);
    EXPECT_EQ(threshold->subIndex, 3);
    EXPECT_EQ(FindPoolGroupByKey(MakePoolKey(5, 12, 7, 1)), nullptr);
}

TEST(PanelTabs, APanelDroppedOutsideGetsAWindowAndTheLastPanelMovedOutTakesItsWindowAlong)
{
    StartUi(kLightTheme);
    // The pointer is kept so that the detached window's callback can be compared with it.
    static Fl_Callback* checked = [](Fl_Widget*, void*) {};
    SetPanelWindowCallback(checked);
    Fl_Window main(0, 0, 500, 400);
    KIVTabs panels(300, 30, 200, 360, -1, 1);
    panels.areaId = 1;
    auto* messages = new Fl_Box(0, 0, 200, 100, "Messages");
    auto* templates = new Fl_Box(0, 0, 200, 100, "Templates");
    panels.end();
    main.end();
    main.show();

    Fl_Drag_Tabs::_dragged_widget = messages;
    panels.DropOutside(700, 100);
    auto* detached = dynamic_cast<TabWindow*>(messages->parent());
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->areaId, 1);
    EXPECT_EQ(std::string(detached->label()), "Messages");
    // The label has moved to the window title; docking turns it back into a tab label.
    EXPECT_EQ(messages->label(), nullptr);
    EXPECT_EQ(messages->y(), 4);
    EXPECT_EQ(messages->h(), 446);
    EXPECT_EQ(detached->callback(), checked);
    EXPECT_EQ(panels.children(), 1);

    // The panel in its window sits in a group of its own there; moving it back empties the window.
    detached->remove(messages);
    detached->begin();
    auto* holder = new KIVTabs(0, 4, 200, 446, -1, 1);
    holder->areaId = 1;
    holder->end();
    detached->end();
    holder->add(messages);
    // Tells whether the window was deleted without touching a pointer that may be dead.
    Fl_Widget_Tracker watch(detached);
    Fl_Drag_Tabs::_dragged_widget = messages;
    // Moves the dragged panel from the holder to the place before `templates`, hence index 0
    // below. The window left without a panel is deleted once the loop runs.
    panels.move_tab(templates, holder);
    EXPECT_EQ(messages->parent(), &panels);
    EXPECT_EQ(panels.child(0), messages);
    Pump(0.05);
    EXPECT_TRUE(watch.deleted());
    Fl_Drag_Tabs::_dragged_widget = nullptr;
    // The callback is global state, so it is reset for the tests that follow.
    SetPanelWindowCallback(nullptr);
}

namespace {

TEST_F(ViewFrame, ElementCaptionShowsTheKeysTargetCommandAndSecondEntry)
{
    AddKnownModule(LiveModel(), 5, 10, 20, 0x210101);
    KeyEntry first;
    first.valid = 1;
    first.target = 12;
    first.targetSegment = 0;
    first.commands[0] = KeyCommand{0x17, 0xC0, 0x02};
    KeyEntry undefined;
    {
        auto lock = LiveModel().Lock();
        ModuleData& module = *LiveModel().GetModuleUnlocked(5, 10);
        ASSERT_TRUE(module.SetKeyCommand(1, 2, 0, first));
        // The third argument picks the first or second entry of the same key. An undefined second
        // entry must not show up in the caption or the tooltip.
        ASSERT_TRUE(module.SetKeyCommand(1, 2, 1, undefined));
        ASSERT_TRUE(module.SetKeyCommand(1, 3, 0, undefined));
    }
    FakeView view(8);
    // The view is not loaded; the caption needs just its segment and module to find the key.
    view.segment = 5;
    view.module = 10;
    Fl_Input field(0, 0, 100, 20);

    view.ShowElementCaption(1, 2, field);
    const std::string caption = field.value();
    // rfind with position 0 matches at the start alone, so the caption must begin with the target
    // module.
    EXPECT_EQ(caption.rfind("M12", 0), 0u) << caption;
    EXPECT_NE(caption.find(" : T648"), std::string::npos) << caption;
    EXPECT_EQ(field.tooltip(), nullptr) << "an undefined second entry gives no tooltip";

    {
        auto lock = LiveModel().Lock();
        ASSERT_TRUE(LiveModel().GetModuleUnlocked(5, 10)->SetKeyCommand(1, 2, 1, first));
    }
    view.ShowElementCaption(1, 2, field);
    ASSERT_NE(field.tooltip(), nullptr);
    // Both entries now hold the same command, so the tooltip repeats the caption behind \"2: \".
    EXPECT_EQ(std::string(field.tooltip()), "2: " + caption);

    view.ShowElementCaption(1, 3, field);
    EXPECT_STREQ(field.value(), "T672");
    // Fills caption and tooltip again, so that the checks after the unknown module show both being
    // cleared.
    view.ShowElementCaption(1, 2, field);
    view.module = 99;   // no such module: no entry, empty caption
    view.ShowElementCaption(1, 2, field);
    EXPECT_STREQ(field.value(), "");
    EXPECT_EQ(field.tooltip(), nullptr);
}

}  // namespace

// moduleareawindow.cpp — the test window that holds the module area.
#include "tests/ui/moduleareawindow.h"

#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivselector.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sendrequests.h"
#include "tests/ui/uievents.h"
#include "ui/moduleviews.h"
#include "ui/services/toolwindows.h"
#include "ui/viewframe/treeselection.h"
#include "ui/viewframe/viewframeanswers.h"

// Puts a tab area in a shown window, registers it as the module area and wraps both in set-up and
// tear-down for tests of module views. The frame fixture runs the base set-up first and adds its
// hooks on top; its tear-down closes the views before it takes the tool windows and the tree
// selector away. Model, view pool and model queries are shared beyond one test, so CloseModuleArea
// empties them.
ModuleAreaWindow::ModuleAreaWindow(int w, int h) : window(std::make_unique<Fl_Window>(0, 0, w, h))
{
    area = new KIVTabs(5, 5, w - 10, h - 10, 0, 0);
    area->end();
    window->end();
    window->show();
    SetModuleArea(area);
}

ModuleAreaWindow::~ModuleAreaWindow()
{
    // Unregistered while the area still exists: the window owns it as a child and deletes it on
    // the next line.
    SetModuleArea(nullptr);
    window.reset();
}

std::unique_ptr<ModuleAreaWindow> ShowModuleArea(KIVTabs*& area, int segment, int module, std::int32_t firmware)
{
    auto shown = std::make_unique<ModuleAreaWindow>(1000, 800);
    area = shown->area;
    LiveModel().Clear();
    AddKnownModule(LiveModel(), segment, module, 1, firmware);
    return shown;
}

void CloseModuleArea(std::unique_ptr<ModuleAreaWindow>& window)
{
    window.reset();
    Pump(0.01);
    ViewPool().clear();
    SetModelQueries({});
    LiveModel().Clear();
}

void ModuleViewTest::SetUp()
{
    StartUi(kLightTheme);
    UseFixtureLanguageTexts();
    RegisterModuleViews();
    window = std::make_unique<ModuleAreaWindow>(1000, 800);
    area = window->area;
    LiveModel().Clear();
}

void ModuleViewTest::TearDown() { CloseModuleArea(window); }

bool ModuleViewFrameTest::viewOnline = false;

void ModuleViewFrameTest::SetUp()
{
    ModuleViewTest::SetUp();
    SetTreeModuleSelector(SelectMainTreeModule);
    SetToolWindows(&tools);
    viewOnline = false;
    // The query reads the static flag at each call, so a test that sets viewOnline later gets the
    // new answer without installing the queries again.
    SetModelQueries({[] { return viewOnline; }, nullptr});
    DrainRequests();
    CommentUndoList().clear();
}

void ModuleViewFrameTest::TearDown()
{
    if (Selector().shown())
        Selector().Close();
    // Also resets the model queries installed in SetUp, by way of CloseModuleArea.
    ModuleViewTest::TearDown();
    SetToolWindows(nullptr);
    SetTreeModuleSelector(nullptr);
    CommentUndoList().clear();
    DrainRequests();
}

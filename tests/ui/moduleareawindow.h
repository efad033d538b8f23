// moduleareawindow.h — a shown window whose tab area is the program's module area, for tests of module views.
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include "ui/viewframe/viewpool.h"
#include "tests/ui/scriptedtoolwindows.h"

class KIVTabs;

// Views the frame opens without a container of their own are filed in `area`. Destroying it
// takes the area out of the frame first.
class ModuleAreaWindow {
public:
    ModuleAreaWindow(int w, int h);
    ~ModuleAreaWindow();
    ModuleAreaWindow(const ModuleAreaWindow&) = delete;
    ModuleAreaWindow& operator=(const ModuleAreaWindow&) = delete;

    std::unique_ptr<Fl_Window> window;
    KIVTabs* area = nullptr;
};

// A module area over a live model that holds just one known module of type 1 with the firmware.
std::unique_ptr<ModuleAreaWindow> ShowModuleArea(KIVTabs*& area, int segment, int module, std::int32_t firmware);
// Closes the window and the views, removes the model queries and empties the model.
void CloseModuleArea(std::unique_ptr<ModuleAreaWindow>& window);

// Opens the module's view of the kind (sub: its slot, register or table) as a click in the
// program opens it; the view the pool holds first, or null when none opened.
template <typename View>
View* OpenModuleView(KIVTabs* area, int segment, int module, int kind, int sub = 0)
{
    OpenAllocPoolGroup(segment, module, kind, 0, sub, area, sub);
    return ViewPool().empty() ? nullptr : dynamic_cast<View*>(ViewPool().front().view);
}

// Module views on the real view pool: the toolkit started in the light theme, the fixture texts,
// the views registered, an empty live model and a shown module area.
class ModuleViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ModuleAreaWindow> window;
    KIVTabs* area = nullptr;
};

// Module views in the frame of the main window, offline until a test sets `viewOnline`: the
// frame's hooks, the scripted tool windows, and no requests, pick list or comment undo left from
// before or after.
class ModuleViewFrameTest : public ModuleViewTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedToolWindows tools;
    static bool viewOnline;
};

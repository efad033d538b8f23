// windowlayouttests.cpp — every window the program shows, in English and German and in both
// themes: no label over another widget or another label, none beyond its window, no window beyond
// the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <fmt/format.h>

#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "tests/ui/layoutrules.h"
#include "tests/ui/uievents.h"
#include "tests/ui/windowwalk.h"
#include "telegramtexts/nametables.h"
#include "tests/ui/viewkindproject.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/mainwindow.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/views/modulelamps.h"

namespace {

struct Box {
    int x, y, w, h;
};

// Along one axis: as much of the widget is in sight as the area has room for.
bool SeenAlong(int start, int size, int first, int room)
{
    const int overlap = std::min(start + size, first + room) - std::max(start, first);
    return overlap >= std::min(size, room);
}

bool Holds(const Box& outer, const Fl_Widget& widget)
{
    return SeenAlong(widget.x(), widget.w(), outer.x, outer.w) && SeenAlong(widget.y(), widget.h(), outer.y, outer.h);
}

// Every shown widget of the group that is no group itself: what the user reads and clicks.
void CollectLeaves(Fl_Group& group, std::vector<Fl_Widget*>& leaves)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (!child->visible() || child->w() <= 0 || child->h() <= 0)
            continue;
        if (Fl_Group* inner = child->as_group())
            CollectLeaves(*inner, leaves);
        else
            leaves.push_back(child);
    }
}

// Moves the bar as far as the widget needs (and the bar allows) to bring [start, start + size)
// into [first, first + room).
void ScrollToward(Fl_Scrollbar& bar, int start, int size, int first, int room)
{
    int wanted = bar.value();
    if (start < first)
        wanted -= first - start;
    else if (start + size > first + room)
        wanted += std::min(start - first, start + size - (first + room));
    const int low = static_cast<int>(std::min(bar.minimum(), bar.maximum()));
    const int high = static_cast<int>(std::max(bar.minimum(), bar.maximum()));
    bar.value(std::clamp(wanted, low, high));
    bar.do_callback();
}

// A view in the module area: each widget out of sight comes into sight through the scroll bars,
// and the area it is seen through lies in the window, clear of the panels beside it.
std::vector<std::string> OutOfReach(const std::string& name, MainWindow& window, PoolGroup& view)
{
    std::vector<std::string> found;
    auto* tabs = dynamic_cast<KIVTabs*>(view.parent());
    if (tabs == nullptr)
        return {name + ": the view lies in no tab area"};
    Box area{};
    tabs->ViewArea(area.x, area.y, area.w, area.h);
    const Box windowBox{0, 0, window.w(), window.h()};
    const Fl_Widget& panels = *window.rightTabs;
    if (area.x + area.w > windowBox.w || area.y + area.h > windowBox.h ||
        (panels.visible() && panels.x() < area.x + area.w && area.x < panels.x() + panels.w() &&
         panels.y() < area.y + area.h && area.y < panels.y() + panels.h()))
        found.push_back(fmt::format("{}: the view is seen through ({}, {}) {} x {}, beyond the window or under the panels",
                                    name, area.x, area.y, area.w, area.h));
    std::vector<Fl_Widget*> leaves;
    CollectLeaves(view, leaves);
    for (Fl_Widget* widget : leaves) {
        if (Holds(area, *widget))
            continue;
        ScrollToward(*tabs->ViewScrollbar(true), widget->y(), widget->h(), area.y, area.h);
        ScrollToward(*tabs->ViewScrollbar(false), widget->x(), widget->w(), area.x, area.w);
        tabs->ViewArea(area.x, area.y, area.w, area.h);
        if (!Holds(area, *widget))
            found.push_back(fmt::format("{}: \"{}\" at ({}, {}) {} x {} stays out of sight of ({}, {}) {} x {}", name,
                                        widget->label() ? widget->label() : "", widget->x(), widget->y(), widget->w(),
                                        widget->h(), area.x, area.y, area.w, area.h));
        for (bool vertical : {true, false}) {
            tabs->ViewScrollbar(vertical)->value(0);
            tabs->ViewScrollbar(vertical)->do_callback();
        }
    }
    return found;
}

class WindowLayout : public WindowWalk, public ::testing::WithParamInterface<WalkLook> {
protected:
    void Check(const WalkStop& stop)
    {
        for (const std::string& line : WindowFaults(stop.name, stop.window, stop.view))
            found_.push_back(line);
    }
    std::string Report() const
    {
        std::string text = LookName(GetParam()) + ":";
        for (const std::string& line : found_)
            text += "\n  " + line;
        return text;
    }

    std::vector<std::string> found_;
};

TEST_P(WindowLayout, TheMainWindow)
{
    StartIn(GetParam());
    WalkMainWindow([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

// On a 1024 x 768 screen the program gives the module area less room and the panels beside it
// their narrowest width.
TEST_P(WindowLayout, TheMainWindowOnASmallScreen)
{
    StartIn(GetParam(), {1024, 768});
    WalkMainWindow([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(WindowLayout, EveryViewKind)
{
    StartIn(GetParam());
    WalkViews([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(WindowLayout, EveryDialog)
{
    StartIn(GetParam());
    WalkDialogs([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

// At the smallest and a large main window, a view bigger than the module area scrolls: every
// widget of it, its buttons too, comes into sight.
TEST_P(WindowLayout, EveryViewKindScrollsToEveryWidget)
{
    StartIn(GetParam());
    for (const auto& [w, h] : {std::pair{1024, 700}, std::pair{1600, 1000}}) {
        window->resize(0, 0, w, h);
        Pump(0.05);
        WalkViews([&](const WalkStop& stop) {
            if (&stop.window != window || stop.view == nullptr)
                return;
            for (const std::string& line : OutOfReach(fmt::format("{} at {} x {}", stop.name, w, h), *window,
                                                      *static_cast<PoolGroup*>(stop.view)))
                found_.push_back(line);
        });
    }
    EXPECT_TRUE(found_.empty()) << Report();
}

// The bus monitor's list is drawn on the theme's field colour: dark in the dark theme, where the
// lines' text is light.
TEST_P(WindowLayout, TheBusMonitorFollowsTheTheme)
{
    StartIn(GetParam());
    const Fl_Widget& list = *window->busMonitor->Browser();
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    Fl::get_color(list.color(), red, green, blue);
    const int field = red + green + blue;
    Fl::get_color(FL_FOREGROUND_COLOR, red, green, blue);
    const int text = red + green + blue;
    EXPECT_GT(std::abs(field - text), 3 * 128) << "field " << field << ", text " << text;
    EXPECT_EQ(field < 3 * 128, GetParam().theme == kDarkTheme) << "field " << field;
}

// Each state an LED output takes shows whole in the state fields of every row.
TEST_P(WindowLayout, TheLedOutputsViewShowsEveryStateWhole)
{
    StartIn(GetParam());
    OpenAllocPoolGroup(kViewKindSegment, 20, kLampsViewKind, 0, 0, ModuleArea(), 0);
    Pump(0.02);
    auto* view = dynamic_cast<ModuleLamps*>(FindPoolGroupByKey(MakePoolKey(kViewKindSegment, 20, kLampsViewKind, 0)));
    ASSERT_NE(view, nullptr);
    for (const int state : {0, 1, 2, 3}) {
        const std::string text = GetChannelModeText(state, false);
        for (LampRowWidgets& row : view->rows)
            for (KIVIndexedInput* field : row.states)
                field->value(text.c_str());
        for (const std::string& line : WindowFaults("LED outputs view showing " + text, *window, view))
            if (line.find("is cut") != std::string::npos)
                found_.push_back(line);
    }
    EXPECT_TRUE(found_.empty()) << Report();
}

// The window manager is told the smallest size: a 1024 x 768 screen holds it with a title bar
// above and a taskbar below.
using SmallScreen = WindowWalk;
TEST_F(SmallScreen, TheMainWindowShrinksTo1024By700)
{
    StartIn({"ENG", kLightTheme}, {1024, 768});
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(window), &hints, &supplied), 0);
    ASSERT_NE(hints.flags & PMinSize, 0);
    EXPECT_EQ(hints.min_width, 1024);
    EXPECT_EQ(hints.min_height, 700);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, WindowLayout, ::testing::ValuesIn(kWalkLooks),
                         [](const ::testing::TestParamInfo<WalkLook>& info) { return LookTestName(info.param); });

}  // namespace

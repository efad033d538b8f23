// assembledwindowhelptests.cpp — F1 in every window and dialog of the assembled program shows the page that describes it, in German and English.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/commandcategories.h"
#include "database/codecs/commandrecord.h"
#include "kivelements/colortheme.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/monitorhelppage.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/helpwindow.h"
#include "ui/services/messages.h"
#include "ui/uitexts.h"
#include "ui/viewframe/dragtabs.h"
#include "ui/viewframe/kivtabs.h"
#include "tests/ui/uievents.h"
#include "tests/ui/windowwalk.h"

namespace {

// The walked windows, by the start of their name on the walk, and the page each answers F1 with.
const std::pair<const char*, const char*> kWindowPages[] = {
    {"project properties", "index.htm"},
    {"new project properties", "index.htm"},
    {"program settings", "index.htm"},
    {"add segment", "index.htm"},
    {"add module", "index.htm"},
    {"module properties", "index.htm"},
    {"start", "index.htm"},
    {"command target", "Kommandoeditor.htm"},
    {"coupler recording", "Bus_Monitor2.htm"},
    {"bus monitor filter", "Bus_Monitor2.htm"},
    {"bus monitor search", "Bus_Monitor2.htm"},
    {"diagnosis", "Diagnose.htm"},
    {"search form", "Suchergebnmisse.htm"},
    {"connect", "Schnitstellensetup.htm"},
};

// The title the page's head gives, "" without one.
std::string PageTitle(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t start = text.find("<title>");
    const std::size_t end = text.find("</title>");
    return start == std::string::npos || end == std::string::npos ? "" : text.substr(start + 7, end - start - 7);
}

class WindowHelp : public WindowWalk, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override
    {
        CloseHelpWindow();
        WindowWalk::TearDown();
    }
    // F1 pressed in the window: the title of the help window it opened ("" for none), which it
    // closes again.
    static std::string TitleAfterF1(Fl_Window& window)
    {
        CloseHelpWindow();
        PressKey(&window, FL_F + 1, "");
        const Fl_Help_View* view = ShownHelpView();
        std::string title = view != nullptr && view->window()->label() != nullptr ? view->window()->label() : "";
        CloseHelpWindow();
        return title;
    }
    void ExpectPage(const std::string& name, Fl_Window& window, const char* page)
    {
        const std::string title = PageTitle(HelpPagePath(page));
        ASSERT_FALSE(title.empty()) << page;
        EXPECT_EQ(TitleAfterF1(window), title) << name;
    }
};

TEST_P(WindowHelp, EveryWindowAndDialogAnswersF1WithItsPage)
{
    StartIn({GetParam(), kLightTheme});
    std::map<std::string, int> answered;
    WalkDialogs([&](const WalkStop& stop) {
        for (const auto& [start, page] : kWindowPages)
            if (stop.name.starts_with(start) && (stop.name.size() == std::string_view(start).size() ||
                                                 stop.name[std::string_view(start).size()] == ',')) {
                ExpectPage(stop.name, stop.window, page);
                ++answered[start];
            }
    });
    for (const auto& [start, page] : kWindowPages)
        EXPECT_GT(answered[start], 0) << start << " was not on the walk";

    BusMonitor& monitor = *window->busMonitor;
    // Docked, the monitor answers while the focus is in it, the main window elsewhere.
    Fl::focus(monitor.CounterButton());
    ExpectPage("docked bus monitor", *window, kMonitorHelpPage);
    Fl::focus(window->messages);
    ExpectPage("main window", *window, kStartHelpPage);

    Fl_Drag_Tabs::_dragged_widget = &monitor;
    window->rightTabs->DropOutside(window->x_root() + window->w() + 20, 100);
    Pump(0.02);
    Fl_Window* detached = monitor.window();
    ASSERT_NE(detached, window);
    Fl::focus(monitor.CounterButton());
    ExpectPage("detached bus monitor", *detached, kMonitorHelpPage);
    PickMenu(Text::kViewPanelsBusMonitor);   // the detached window goes; the next pick docks it again
    Pump(0.01);
    PickMenu(Text::kViewPanelsBusMonitor);
    Pump(0.01);
}

// The command editor's families appear in its choice under their own names: the page of each
// says that name in its title.
TEST_P(WindowHelp, EachFamilyPageIsTitledWithTheFamilysName)
{
    StartIn({GetParam(), kLightTheme});
    for (int category = CommandCategory::kNone; category <= CommandCategory::kLast; ++category) {
        const CommandCategoryInfo* info = FindCommandCategory(category);
        if (info == nullptr || !info->helpPage.starts_with("Kommando_"))
            continue;
        const std::string family = LangText(info->itemText);
        std::string title = PageTitle(HelpPagePath(std::string(info->helpPage)));
        std::string lowerFamily = family;
        for (std::string* text : {&title, &lowerFamily})
            for (char& c : *text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(title.find(lowerFamily), std::string::npos) << info->helpPage << ": \"" << family << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowHelp, ::testing::Values("ENG", "GER"));

}  // namespace

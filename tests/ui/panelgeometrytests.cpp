// panelgeometrytests.cpp — a panel's stored geometry, attached or detached, and stored places off every screen.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>

#include "common/settingsinifile.h"
#include "kivelements/colortheme.h"
#include "kivelements/panelgeometry.h"
#include "tests/support/filetext.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/uievents.h"
#include "ui/kit/desktopscreens.h"

namespace {

// Stands in for the window a panel is dragged out into.
class DetachedWindow : public Fl_Double_Window, public DetachedPanelWindow {
public:
    DetachedWindow(int x, int y, int w, int h, int value) : Fl_Double_Window(x, y, w, h), value_(value) {}
    int WindowValue() const override { return value_; }

private:
    // Comes back through WindowValue and ends as the last number of a detached panel's record.
    int value_;
};

}  // namespace

TEST(PanelGeometry, AttachedHiddenAndDetachedPanels)
{
    StartUi(kLightTheme);
    Fl_Window main(0, 0, 800, 600);
    Fl_Box attached(10, 40, 200, 300);
    main.end();
    DetachedWindow window(120, 80, 400, 450, 7);
    // Made before window.end(), so it becomes a child of the detached window, placed 4 below its
    // top.
    Fl_Box detached(0, 4, 400, 446);
    window.end();

    WindowGeometry record;
    GetWindowGeometry(&attached, record, true);
    EXPECT_EQ(record, (WindowGeometry{0, 0, 10, 40, 200, 300, 0}));
    attached.hide();
    GetWindowGeometry(&attached, record, true);
    // Hiding changes just the first number; place and size stay readable.
    EXPECT_EQ(record, (WindowGeometry{1, 0, 10, 40, 200, 300, 0}));
    GetWindowGeometry(&detached, record, true);
    // The place is the window's (120, 80), but the size is the panel's own: 446 high, not the
    // window's 450. The 7 is the window's value.
    EXPECT_EQ(record, (WindowGeometry{0, 1, 120, 80, 400, 446, 7}));
    GetWindowGeometry(&detached, record, false);
    // With false the same panel reads like an attached one: its place inside its parent (0, 4), no
    // detached mark and no window value.
    EXPECT_EQ(record, (WindowGeometry{0, 0, 0, 4, 400, 446, 0}));
}

TEST(PanelGeometry, StoredPlacesOffEveryScreenReadAsNone)
{
    StartUi(kLightTheme);
    RecordingUi ui;
    ui.screens = DesktopScreens();
    // The stored places below are chosen for a single screen of 1600 by 1200; a second one to the
    // right could hold x 1700.
    ASSERT_EQ(ui.screens.size(), 1u);
    EXPECT_EQ(ui.screens[0].width, 1600);
    EXPECT_EQ(ui.screens[0].height, 1200);

    const std::filesystem::path file = MakeTestFolder("screens") / "KIV-VEK+.ini";
    WriteFileText(file, "[FormSizes]\r\n"
                        "MainWindow=0,0,0,0,1500,1100,0\r\n"
                        "CentralWorkingArea=0,0,300,40,800,600,0\r\n"
                        "BusMonitor=0,0,1100,40,300,600,0\r\n"
                        "Messages=0,1,1700,100,300,400,3\r\n"
                        "Templates=0,1,1599,1199,300,400,3\r\n");
    SettingsIniFile settings;
    settings.SetPath(file.string());
    settings.Read();
    // Stored at x 1700, past the right edge at 1600.
    EXPECT_TRUE(settings.messages.IsNone());
    // Starts on the screen's last pixel, x 1599 and y 1199, so the place is kept although nearly
    // all of the panel lies outside.
    EXPECT_EQ(settings.templates, (WindowGeometry{0, 1, 1599, 1199, 300, 400, 3}));
    EXPECT_EQ(settings.mainWindow.width, 1500);
}

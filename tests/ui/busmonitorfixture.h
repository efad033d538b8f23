// busmonitorfixture.h — the assembled main window with its bus monitor, fed through "BusMoni" and the tick.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl_Check_Button.H>

#include <initializer_list>
#include <memory>
#include <string>

#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/kivtoolbar.h"
#include "tests/support/languagefixture.h"
#include "tests/support/monitorrecords.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/mainwindow.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

// The main window as the program builds it, with the program's seams; records reach its
// monitor only through "BusMoni" and the tick.
class BusMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        MarkUserInterfaceThread();
        saved_ = Settings().busMonitorFilterFlags;
        savedFont_ = Settings().busMonitorFontSize;
        Settings().busMonitorFilterFlags = 0x2217;
        Settings().busMonitorFontSize = 14;
        savedPlace_ = Settings().busMonitorFilter;
        Settings().busMonitorFilter = {};
        Settings().vekPlusId = 1;
        SetOwnSegmentId(5);
        LiveModel().Clear();
        DrainAll(BusMoniMailbox);
        InstallProgramServices();
        SetLayoutWorkAreaWidth(1280);
        window = std::make_unique<MainWindow>(0, 0, 1240, 924, "KIV-VEK+");
        SetMainWindowPtr(window.get());
        window->show();
        monitor = window->busMonitor;
        window->rightTabs->value(monitor);
        Pump(0.02);
    }
    void TearDown() override
    {
        window->hide();
        SetMainWindowPtr(nullptr);
        window.reset();
        StopSendRequestThread();
        SetLayoutWorkAreaWidth(0);
        SetOwnSegmentId(0);
        Settings().busMonitorFilterFlags = saved_;
        Settings().busMonitorFontSize = savedFont_;
        Settings().busMonitorFilter = savedPlace_;
        LiveModel().Clear();
        UnmarkUserInterfaceThread();
    }

    // Records through the mailbox, then one tick.
    void Feed(std::initializer_list<const char*> hexes, LocalTime time = kMonitorTestNoon)
    {
        for (const char* hex : hexes)
            BusMoniMailbox.TryPush(MonitorRecordFromHex(hex, time));
        RefreshMainWindow();
    }

    std::string Line(int n) const { return monitor->Lines().LineText(n); }

    // Where the list draws its first line.
    int FirstLineX() const { return monitor->Browser()->x() + 40; }
    int FirstLineY() const { return monitor->Browser()->y() + 4 + monitor->Browser()->textsize() / 2; }
    // One click on the first line, once the list has been drawn and found its lines.
    void ClickFirstLine()
    {
        Pump();
        Fl::event_clicks(0);
        Mouse(window.get(), FL_PUSH, FirstLineX(), FirstLineY());
        Mouse(window.get(), FL_RELEASE, FirstLineX(), FirstLineY());
    }

    // A check button of the filter window, clicked to the given state.
    void SetOption(std::size_t button, bool on)
    {
        Fl_Check_Button* check = monitor->FilterWindow()->optionButtons[button];
        check->value(on ? 1 : 0);
        check->do_callback();
    }

    // A tool bar button pressed (its callbacks act on the press) and released.
    static void Press(Fl_Button* button)
    {
        button->value(1);
        button->do_callback();
        button->value(0);
        button->do_callback();
    }

    std::unique_ptr<MainWindow> window;
    BusMonitor* monitor = nullptr;
    int saved_ = 0;
    int savedFont_ = 0;
    WindowGeometry savedPlace_;
};


// benchscreen.cpp — the main window of the window benchmarks, shown as the program shows it.
#include "bench/support/benchscreen.h"

#include <cstdlib>
#include <ctime>

#include <FL/Fl.H>
#include <FL/x.H>

#include "common/languagefile.h"
#include "common/uithread.h"
#include "kivelements/colortheme.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

std::unique_ptr<MainWindow> ShowBenchMainWindow(const char* title)
{
    fl_open_display();
    MarkUserInterfaceThread();
    // As the program's start-up: a worker's Fl::awake then wakes the event loop, which runs the
    // calls the worker handed over.
    Fl::lock();
    ApplyColorTheme(kLightTheme);
    if (!LoadLanguageTexts("ENG", KIV_RESOURCES_DIR).loaded)
        std::abort();
    InstallProgramServices();
    auto window = std::make_unique<MainWindow>(0, 0, 1400, 900, title);
    SetMainWindowPtr(window.get());
    window->show();
    window->wait_for_expose();
    Fl::flush();
    return window;
}

void CloseBenchMainWindow(std::unique_ptr<MainWindow>& window)
{
    window->hide();
    SetMainWindowPtr(nullptr);
    window.reset();
    StopSendRequestThread();
}

void BenchTick()
{
    RefreshMainWindow();
    Fl::flush();
}

void LeftClickAt(Fl_Window& window, int x, int y)
{
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window.x() + x;
    Fl::e_y_root = window.y() + y;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_clicks = 0;
    Fl::e_state = FL_BUTTON1;
    Fl::handle(FL_PUSH, &window);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, &window);
}

double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

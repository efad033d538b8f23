// shippedmainwindow.cpp — the main window as the program shows it, in a shipped language.
#include "tests/ui/shippedmainwindow.h"

#include "common/languagefile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "tests/support/languagefixture.h"
#include "tests/ui/uievents.h"
#include "ui/mainwindow.h"
#include "ui/programseams.h"
#include "ui/programstart.h"
#include "ui/sendrequeststart.h"

namespace {
// Brings up the main window on program-wide state: theme, texts, interface thread mark, services
// and an emptied model are in place before the window is constructed, and Close removes the window
// before it stops the thread and resets the rest.
constexpr ScreenArea kShippedScreen{0, 0, 1280, 1024};
}  // namespace

bool ShippedMainWindow::Open(const char* language, int theme)
{
    StartUi(theme);
    if (!LoadLanguageTexts(language, KIV_RESOURCES_DIR).loaded)
        return false;
    MarkUserInterfaceThread();
    InstallProgramServices();
    SetLayoutWorkAreaWidth(kShippedScreen.width);
    LiveModel().Clear();
    const StartGeometry g = MainWindowStartGeometry(kShippedScreen, {kShippedScreen});
    window_ = std::make_unique<MainWindow>(g.x, g.y, g.width, g.height, "KIV-VEK+");
    SetMainWindowPtr(window_.get());
    window_->show();
    Pump();
    return true;
}

void ShippedMainWindow::Close()
{
    if (window_ != nullptr) {
        window_->hide();
        // Cleared before the window is deleted, so the program-wide pointer does not outlive it.
        // After a failed Open there is no window and this block is skipped.
        SetMainWindowPtr(nullptr);
        window_.reset();
    }
    StopSendRequestThread();
    SetLayoutWorkAreaWidth(0);
    UnmarkUserInterfaceThread();
    UseFixtureLanguageTexts();
    Pump(0.01);
}

// shippedmainwindow.h — the main window as the program shows it, in a shipped language, for tests
// that look at what a user sees.
#pragma once

#include <memory>

class MainWindow;

// Loads the shipped texts of the language, applies the theme, installs the program's services
// and shows the main window as the program makes it for a 1280 x 1024 screen. Closing it stops
// the bus thread it started and goes back to the generated test texts.
class ShippedMainWindow {
public:
    // False when the shipped texts did not load; the window is not made then.
    bool Open(const char* language, int theme);
    void Close();
    MainWindow& operator*() const { return *window_; }
    MainWindow* operator->() const { return window_.get(); }

private:
    std::unique_ptr<MainWindow> window_;
};

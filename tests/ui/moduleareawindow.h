// moduleareawindow.h — a shown window whose tab area is the frame's module area, for tests that open module views.
#pragma once

#include <memory>

#include <FL/Fl_Window.H>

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

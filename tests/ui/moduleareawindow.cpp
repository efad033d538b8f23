// moduleareawindow.cpp — the test window that holds the module area.
#include "tests/ui/moduleareawindow.h"

#include "kivelements/kivtabs.h"
#include "kivelements/viewpool.h"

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
    SetModuleArea(nullptr);
    window.reset();
}

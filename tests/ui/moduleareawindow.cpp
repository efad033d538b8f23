// moduleareawindow.cpp — the module area in a window of its own, over a project of one module.
#include "tests/ui/moduleareawindow.h"

#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "kivelements/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "kivelements/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/uievents.h"

std::unique_ptr<Fl_Window> ShowModuleArea(KIVTabs*& area, int segment, int module, std::int32_t firmware)
{
    auto window = std::make_unique<Fl_Window>(0, 0, 1000, 800);
    area = new KIVTabs(5, 5, 990, 790, 0, 0);
    area->end();
    window->end();
    window->show();
    SetModuleArea(area);
    LiveModel().Clear();
    AddKnownModule(LiveModel(), segment, module, 1, firmware);
    return window;
}

void CloseModuleArea(std::unique_ptr<Fl_Window>& window)
{
    SetModuleArea(nullptr);
    window.reset();
    Pump(0.01);
    ViewPool().clear();
    SetModelQueries({});
    LiveModel().Clear();
}

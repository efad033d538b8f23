// viewframeanswers.cpp — the main window's project tree selecting the module a view shows.
#include "ui/viewframe/viewframeanswers.h"

#include "ui/services/mainwindowdoors.h"

void SelectMainTreeModule(int segment, int module)
{
    if (MainWindowDoors* main = MainDoors())
        main->SelectTreeModule(segment, module);
}

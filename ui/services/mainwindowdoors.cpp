// mainwindowdoors.cpp — the main window in place, and its doors by name.
#include "ui/services/mainwindowdoors.h"

namespace {

// Not owned: nothing here deletes it. Whoever sets it must set null before the object goes, or the
// calls below reach a dead window.
MainWindowDoors* doors = nullptr;

}  // namespace

MainWindowDoors* MainDoors() { return doors; }
void SetMainWindowDoors(MainWindowDoors* newDoors) { doors = newDoors; }

// Window() gives a reference, so null here means no main window; the three below can also give
// null for a part not built yet.
Fl_Window* MainWindowWidget() { return doors != nullptr ? &doors->Window() : nullptr; }
TemplateTree* MainTemplateTree() { return doors != nullptr ? doors->Templates() : nullptr; }
KIVSearch* MainSearchPanel() { return doors != nullptr ? doors->SearchPanel() : nullptr; }
Fl_Menu_Bar* MainMenuBar() { return doors != nullptr ? doors->MenuBar() : nullptr; }

void MarkMainWindowModified()
{
    if (doors != nullptr)
        doors->SetModifiedMark(true);
}

void RefreshMainWindowNow()
{
    if (doors != nullptr)
        doors->RefreshNow();
}

void QuitProgram()
{
    if (doors != nullptr)
        doors->Quit();
}

// startdialog.cpp — the borderless start dialog; it opens projects itself and returns the other choices.
#include "ui/dialogs/startdialog.h"

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Select_Browser.H>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/projectfiles/kivprojects.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/helpcommand.h"
#include "ui/services/mainwindowdoors.h"

namespace {

// Builds the borderless start window, runs it modally and returns one of the kStart values. The
// callbacks put their choice into the StartDialog on the stack and hide the window; as long as the
// result is -1, ShowStartDialog runs the modal loop again. Projects are opened inside the
// callbacks, so a failed open leads back to the choice, whereas online and offline are only
// returned for the caller to act on.
constexpr int kStartWidth = 680;
constexpr int kStartHeight = 336;

struct StartDialog {
    Fl_Double_Window* window = nullptr;
    int result = -1;
};

// Hiding alone is no choice: with the result still -1 the dialog would run again.
void Choose(StartDialog& dialog, int result)
{
    dialog.result = result;
    dialog.window->hide();
}

void cb_online(Fl_Widget*, void* data) { Choose(*static_cast<StartDialog*>(data), kStartOnline); }
void cb_offline(Fl_Widget*, void* data) { Choose(*static_cast<StartDialog*>(data), kStartOffline); }
// Stores no result, so the dialog goes on waiting if QuitProgram returns.
void cb_quitProgram(Fl_Widget*, void*) { QuitProgram(); }

void cb_open(Fl_Widget*, void* data)
{
    auto& dialog = *static_cast<StartDialog*>(data);
    // The window is already hidden while OpenProject runs. If that returns false, the result stays
    // -1 and the loop in ShowStartDialog runs the dialog again.
    dialog.window->hide();
    if (OpenProject())
        dialog.result = kStartOpenedProject;
}

// Unlike cb_open, this hides the window only after the project has opened, so after a failure the
// list is still there for another pick.
void cb_recent(Fl_Widget* widget, void* data)
{
    auto& dialog = *static_cast<StartDialog*>(data);
    auto* list = static_cast<Fl_Select_Browser*>(widget);
    const int line = list->value();
    // The value is 0 when no line is selected.
    if (line <= 0)
        return;
    const auto* path = static_cast<const std::string*>(list->data(line));
    if (path != nullptr && OpenLastProject(*path))
        Choose(dialog, kStartOpenedProject);
}

KIV_Button_shortcut* AddStartButton(int y, int text, Fl_Callback* callback, StartDialog& dialog)
{
    auto* button = new KIV_Button_shortcut(20, y, 150, 24);
    button->copy_label(LangText(text).c_str());
    button->callback(callback, &dialog);
    return button;
}

void PlaceStartWidget(Fl_Window& window)
{
    int wx = 0, wy = 0, ww = 0, wh = 0;
    Fl::screen_work_area(wx, wy, ww, wh);
    const Fl_Window* main = MainWindowWidget();
    // Centred over the main window, else in the work area: a main window at 100 and 1200 wide
    // gives 100 + 600 - 340 = 360, while a work area from 0 to 1920 gives 620.
    const int x = main != nullptr ? main->x() + main->w() / 2 - kStartWidth / 2 : wx + (ww - kStartWidth) / 2;
    window.position(x, (wh - kStartHeight) / 2);
}

}  // namespace

int ShowStartDialog()
{
    StartDialog dialog;
    const auto& recent = Settings().lastProjects;
    // The list's lines point into this copy, which lives as long as the dialog.
    std::vector<std::string> paths;
    for (const std::string& path : recent) {
        // The first empty entry ends the list; entries after it are not shown.
        if (path.empty())
            break;
        paths.push_back(path);
    }

    // Without this the new window would become a child of whichever group is still open.
    Fl_Group::current(nullptr);
    Fl_Double_Window window(kStartWidth, kStartHeight);
    dialog.window = &window;
    window.border(0);
    window.label("KIV-VEK+");   // the name the window list shows
    // Covers the whole window and is added first, so the other widgets are drawn on top of it.
    auto* frame = new Fl_Box(0, 0, kStartWidth, kStartHeight);
    frame->box(FL_UP_BOX);
    AddHelpKey(kStartHelpPage);
    auto* logo = new Fl_Box(150, 32, 350, 102);
    logo->image(LogoImage());
    auto* online = AddStartButton(160, Text::kGoOnline, cb_online, dialog);
    MakeOkButton(*online);
    AddStartButton(192, Text::kOpenProject, cb_open, dialog);
    auto* list = new Fl_Select_Browser(190, 176, 470, 104);
    list->copy_label(LangText(Text::kRecentProjects).c_str());
    list->align(FL_ALIGN_TOP_LEFT);
    list->selection_color(fl_rgb_color(255, 217, 0));
    // The addresses are taken only now that the vector is complete; a later push_back could move
    // the strings and leave the lines with dangling pointers.
    for (const std::string& path : paths)
        list->add(path.c_str(), const_cast<std::string*>(&path));
    list->callback(cb_recent, &dialog);
    AddStartButton(224, Text::kOffline, cb_offline, dialog);
    MakeEscButton(*AddStartButton(256, Text::kQuit, cb_quitProgram, dialog));
    const std::string version = "KIV-VEK+ " + LangText(Text::kVersion_1510) + " 1.0.33";
    auto* versionLine = new Fl_Box(190, 304, 470, 16);
    versionLine->copy_label(Utf8Prefix(version, 49).c_str());
    versionLine->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    window.end();
    PlaceStartWidget(window);

    // Also entered again after a window that was closed without a choice, so the function returns
    // only 0, 1 or 2.
    while (dialog.result == -1)
        RunModalLoop(window);
    return dialog.result;
}

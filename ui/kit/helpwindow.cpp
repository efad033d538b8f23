// helpwindow.cpp — one window with the toolkit's HTML view, reused for every help page.
#include "ui/kit/helpwindow.h"

#include <cstring>
#include <memory>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>

namespace {

constexpr int kHelpWidth = 720;
constexpr int kHelpHeight = 600;
constexpr int kHelpTextSize = 14;

// The view calls back after every page it loads, a followed link ("index.htm" from every page)
// too, so the window keeps the title of the page it shows.
void TitleWithThePage(Fl_Widget* widget, void*)
{
    auto* view = static_cast<Fl_Help_View*>(widget);
    Fl_Window* window = view->window();
    const char* label = window->label();
    if (label == nullptr || std::strcmp(label, view->title()) != 0)
        window->copy_label(view->title());
}

struct HelpWindow {
    Fl_Double_Window window{kHelpWidth, kHelpHeight};
    Fl_Help_View* view = nullptr;
    HelpWindow()
    {
        view = new Fl_Help_View(0, 0, kHelpWidth, kHelpHeight);
        view->textfont(FL_HELVETICA);
        view->textsize(kHelpTextSize);
        view->callback(TitleWithThePage);
        window.end();
        window.resizable(view);
    }
};

std::unique_ptr<HelpWindow>& TheHelpWindow()
{
    static std::unique_ptr<HelpWindow> help;
    return help;
}

// The toolkit fixes a window's modality when it is shown, so a change of it needs a new show.
void ShowAboveTheDialogInUse(Fl_Window& window)
{
    const bool overDialog = Fl::modal() != nullptr && Fl::modal() != &window;
    if (window.shown() && (window.modal() != 0) != overDialog)
        window.hide();
    window.clear_modal_states();
    if (overDialog)
        window.set_modal();
    window.show();
}

}  // namespace

void ShowHelpWindow(const std::string& path)
{
    std::unique_ptr<HelpWindow>& help = TheHelpWindow();
    if (!help)
        help = std::make_unique<HelpWindow>();
    help->view->load(path.c_str());
    ShowAboveTheDialogInUse(help->window);
}

Fl_Help_View* ShownHelpView()
{
    const std::unique_ptr<HelpWindow>& help = TheHelpWindow();
    return help && help->window.shown() ? help->view : nullptr;
}

void CloseHelpWindow()
{
    if (TheHelpWindow())
        TheHelpWindow()->window.hide();
}

// intervalwindowparts.cpp — top stripe, pause toggle and labels of the periodically updated windows.
#include "ui/kit/intervalwindowparts.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "kivelements/iconset.h"

namespace {

// Builds small shared parts for windows; each function creates a widget in the group under
// construction, which then owns it, and returns it for further setup.
constexpr Fl_Color kStripeColor = 0xFFD90000;
constexpr int kStripeHeight = 4;

}  // namespace

Fl_Box* AddTopStripe(const Fl_Window& window)
{
    // The window supplies only its present width.
    auto* stripe = new Fl_Box(FL_FLAT_BOX, 0, 0, window.w(), kStripeHeight, nullptr);
    stripe->color(kStripeColor);
    return stripe;
}

Fl_Button* AddPauseToggle(int x, int y, int w, int h)
{
    auto* toggle = new Fl_Button(x, y, w, h);
    toggle->type(FL_TOGGLE_BUTTON);
    toggle->image(GetThemedIcon(kIconPause));
    // The toolkit draws this second image while the button is deactivated, not while it is
    // pressed.
    toggle->deimage(GetThemedIcon(kIconRedCircle));
    return toggle;
}

Fl_Box* AddWindowLabel(int x, int y, int w, int h, const std::string& text)
{
    auto* box = new Fl_Box(x, y, w, h);
    box->copy_label(text.c_str());
    return box;
}

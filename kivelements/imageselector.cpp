// imageselector.cpp — image buttons in a scroll, the pick rule and the popup's closing rules.
#include "kivelements/imageselector.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Scroll.H>

namespace {

constexpr int kNarrowImage = 23;    // images narrower (or lower) than this get a 22-pixel button
constexpr int kSmallButton = 22;
constexpr int kButtonGap = 4;
constexpr double kPickerWaitStep = 0.05;

// Width and height go through here separately: a side of 16 gives a 22-pixel button side, while 23
// and above keep the image's own size.
int ImageButtonSide(int imageSide) { return imageSide < kNarrowImage ? kSmallButton : imageSide; }

}  // namespace

ImageSelector::ImageSelector(int w, int h, int scrollType, const char* label)
    : Fl_Menu_Window(0, 0, w, h, label)
{
    // FLTK makes a new group the current one, so the scroll and then the window are ended here.
    // Otherwise widgets built later by other code would become their children.
    scroll = new Fl_Scroll(0, 0, w, h);
    scroll->box(FL_THIN_DOWN_BOX);
    scroll->type(static_cast<uchar>(scrollType));
    scroll->end();
    end();
    clear_border();
    hide();
}

ImageSelector::~ImageSelector()
{
    // FLTK would otherwise go on sending events to a destroyed window.
    if (Fl::grab() == this)
        Fl::grab(nullptr);
}

void ImageSelector::Fill(Fl_Image* const* images, int first, int n, Fl_Image* none)
{
    // Ending the scroll makes its parent, this picker, the current group. The caller's group is
    // put back afterwards, so Fill may run while another window is being built.
    Fl_Group* before = Fl_Group::current();
    scroll->begin();
    noneImage = none;
    int place = 0;
    if (none) {
        auto* button = new Fl_Button(scroll->x(), scroll->y(), none->w(), none->h());
        button->box(FL_NO_BOX);
        button->image(none);
        button->callback(ImageButtonPicked, this);
        place = 1;
    }
    const bool horizontal = scroll->type() == Fl_Scroll::HORIZONTAL;
    for (int i = 0; i < n; ++i) {
        Fl_Image* image = images[first + i];
        const int bw = ImageButtonSide(image->w());
        const int bh = ImageButtonSide(image->h());
        // A none button takes place 0 and moves the images on by one. In a row of 30-pixel images
        // with a none button, the first image starts at 34 and the second at 68.
        const int step = (i + place) * (bw + kButtonGap);
        auto* button = new Fl_Button(scroll->x() + (horizontal ? step : 0), scroll->y() + (horizontal ? 0 : step), bw, bh);
        button->box(FL_BORDER_BOX);
        button->image(image);
        button->callback(ImageButtonPicked, this);
    }
    scroll->end();
    Fl_Group::current(before);
    // Only the pointer is kept, and Pick searches through it later, so the array must stay alive
    // until the next Fill or the last pick.
    table = images;
    start = first;
    count = n;
}

void ImageSelector::Pick(const Fl_Image* image)
{
    // Without a none image noneImage is null, and the null check keeps a button without an image
    // from counting as the none button.
    if (image != nullptr && image == noneImage) {
        result = kPickedNone;
    } else {
        // The result is an index into the whole table, not a button number: with start 10 the
        // third button gives 12, if its image is not repeated later in the range. An image not
        // found leaves the result alone.
        for (int i = start + count - 1; i >= start; --i) {
            if (table[i] == image) {
                result = i;
                break;
            }
        }
    }
    hide();
}

void ImageSelector::ImageButtonPicked(Fl_Widget* button, void* selector)
{
    static_cast<ImageSelector*>(selector)->Pick(button->image());
}

bool ImageSelector::MouseOverPicker() const
{
    // Screen coordinates are needed because, under the grab, the event may belong to another
    // window.
    const int mx = Fl::event_x_root();
    const int my = Fl::event_y_root();
    return mx >= x_root() && mx < x_root() + w() && my >= y_root() && my < y_root() + h();
}

int ImageSelector::handle(int event)
{
    switch (event) {
    case FL_FOCUS:
        Fl_Menu_Window::handle(event);
        return 1;
    case FL_UNFOCUS:
        hide();
        Fl_Menu_Window::handle(event);
        return 1;
    case FL_PUSH:
        // A press outside reaches the picker through its grab and closes it unpicked.
        if (!MouseOverPicker()) {
            hide();
            return 1;
        }
        break;
    default:
        break;
    }
    return Fl_Menu_Window::handle(event);
}

void ImageSelector::OpenAt(int px, int py)
{
    position(px, py);
    show();
    Fl::grab(this);
    take_focus();
    while (shown())
        Fl::wait(kPickerWaitStep);
    // Released only if still held, so a grab that another window took meanwhile survives.
    if (Fl::grab() == this)
        Fl::grab(nullptr);
}

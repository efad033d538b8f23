// imageselector.h — the borderless image picker of the display editor: a row or column of image
// buttons that closes on a pick, on a click outside and when it loses the focus.
#pragma once

#include <FL/Fl_Menu_Window.H>

class Fl_Image;
class Fl_Scroll;

class ImageSelector : public Fl_Menu_Window {
public:
    static constexpr int kPickedNone = 255;   // the none button
    static constexpr int kNothingPicked = -1;

    // scrollType: Fl_Scroll::HORIZONTAL (a row) or Fl_Scroll::VERTICAL (a column).
    ImageSelector(int w, int h, int scrollType, const char* label);
    ~ImageSelector() override;
    int handle(int event) override;

    // Adds a button for the none image (when given) and one for each of count images from
    // table[start]; the caller empties the scroll before a refill.
    void Fill(Fl_Image* const* table, int start, int count, Fl_Image* noneImage);
    // The pick rule of a button showing `image`: 255 for the none image, else the last index
    // below start + count that holds the image; then the picker hides.
    void Pick(const Fl_Image* image);
    // Moves the picker to the screen place, shows it with the focus and runs the event loop
    // until it has closed. The result stays as it was when nothing is picked.
    void OpenAt(int x, int y);

    Fl_Scroll* scroll = nullptr;
    int start = 0;
    int count = 0;
    Fl_Image* const* table = nullptr;
    Fl_Image* noneImage = nullptr;
    int result = 0;

private:
    static void ImageButtonPicked(Fl_Widget* button, void* selector);
    bool MouseOverPicker() const;
};

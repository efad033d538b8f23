// uievents.cpp — drives FLTK in-process for the UI tests: bounded pumping, key presses, pastes and clicks.
#include "tests/ui/uievents.h"

#include <chrono>
#include <memory>
#include <vector>

#include <FL/Fl_Image_Surface.H>
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>

#include "kivelements/colortheme.h"
#include "kivelements/uicallqueue.h"
#include "ui/services/longjob.h"

void StartUi(int theme)
{
    fl_open_display();
    ApplyColorTheme(theme);
    ApplyColorTheme(theme);
}

void Pump(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Fl::check();
    while (std::chrono::steady_clock::now() < end)
        Fl::wait(0.01);
    // A widget deleted by a callback goes at the start of the next turn: on a loaded machine the
    // time may be up before the loop turned again.
    Fl::check();
}

bool WaitForLongJob()
{
    // Before a test has started the program, which takes the toolkit lock, the loop's wake-up does
    // not run the queued calls: they run here.
    for (int i = 0; i < 1000 && LongJobRunning(); ++i) {
        Fl::wait(0.01);
        RunQueuedUiCalls();
    }
    return !LongJobRunning();
}

int PressKey(Fl_Window* window, int key, const std::string& text, int state)
{
    static std::vector<char> buffer;
    buffer.assign(text.begin(), text.end());
    buffer.push_back('\0');
    Fl::e_keysym = key;
    Fl::e_state = state;
    Fl::e_text = buffer.data();
    Fl::e_length = static_cast<int>(text.size());
    return Fl::handle(FL_KEYBOARD, window);
}

int ReleaseKey(Fl_Window* window, int key)
{
    static char empty[1] = {0};
    Fl::e_keysym = key;
    Fl::e_state = 0;
    Fl::e_text = empty;
    Fl::e_length = 0;
    return Fl::handle(FL_KEYUP, window);
}

void TypeText(Fl_Window* window, const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        int length = 0;
        const unsigned code = fl_utf8decode(text.data() + i, text.data() + text.size(), &length);
        length = length < 1 ? 1 : length;
        PressKey(window, static_cast<int>(code), text.substr(i, static_cast<std::size_t>(length)));
        i += static_cast<std::size_t>(length);
    }
}

void PasteText(Fl_Window* window, const std::string& text)
{
    Fl::copy(text.data(), static_cast<int>(text.size()), 1);
    PressKey(window, 'v', "\x16", FL_CTRL);
    Pump(0.02);
}

int Mouse(Fl_Window* window, int event, int x, int y)
{
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window->x() + x;
    Fl::e_y_root = window->y() + y;
    Fl::e_state = event == FL_PUSH || event == FL_DRAG ? FL_BUTTON1 : 0;
    Fl::e_keysym = FL_Button + 1;
    return Fl::handle(event, window);
}

std::vector<unsigned char> WindowPixels(Fl_Window& window, int x, int y, int w, int h)
{
    Fl_Image_Surface surface(window.w(), window.h());
    surface.set_current();
    surface.draw(&window);
    std::unique_ptr<Fl_RGB_Image> image(surface.image());
    Fl_Display_Device::display_device()->set_current();
    std::vector<unsigned char> pixels;
    pixels.reserve(static_cast<std::size_t>(w * h * 3));
    const int depth = image->d();
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            const unsigned char* p = image->array + (row * image->w() + col) * depth;
            pixels.insert(pixels.end(), p, p + 3);
        }
    return pixels;
}

void SetInputText(Fl_Widget& input, const char* text)
{
    static_cast<Fl_Input&>(input).value(text);
    input.do_callback();
}

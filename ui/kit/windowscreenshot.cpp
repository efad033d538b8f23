// windowscreenshot.cpp — the window's pixels through the toolkit, written by the bitmap writer.
#include "ui/kit/windowscreenshot.h"

#include <memory>
#include <span>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/bitmapfile.h"

// Makes the window the current drawing target, reads its pixels back and hands them to
// WriteBitmapFile while the buffer is still owned here.
bool WriteWindowScreenshot(Fl_Window& window, const std::string& path)
{
    if (!window.shown() || window.w() <= 0 || window.h() <= 0)
        return false;
    window.make_current();
    const std::unique_ptr<uchar[]> pixels(fl_read_image(nullptr, 0, 0, window.w(), window.h()));
    if (!pixels)
        return false;
    // Alpha 0 makes fl_read_image return three bytes per pixel: 200 x 100 gives 60000.
    const std::size_t size = static_cast<std::size_t>(window.w()) * window.h() * 3;
    return WriteBitmapFile(path, window.w(), window.h(), std::span<const std::uint8_t>(pixels.get(), size));
}

// iconcanvas.h — a small anti-aliased RGBA painter that draws the program's own icons.
#pragma once

#include <initializer_list>
#include <vector>

class Fl_RGB_Image;

struct Rgba {
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

struct Point {
    float x, y;
};

// Coordinates are in pixels with (0, 0) at the top-left corner of the first pixel, so the
// centre of pixel (i, j) is (i + 0.5, j + 0.5). Shapes are blended over what is there.
class IconCanvas {
public:
    IconCanvas(int w, int h);

    int Width() const { return w_; }
    int Height() const { return h_; }
    Rgba Pixel(int x, int y) const;

    void FillRect(float x0, float y0, float x1, float y1, Rgba c);
    void Line(float x0, float y0, float x1, float y1, float width, Rgba c);
    void Polyline(std::initializer_list<Point> points, float width, Rgba c);
    void Disc(float cx, float cy, float r, Rgba c);
    void Ring(float cx, float cy, float r, float width, Rgba c);
    void Polygon(std::initializer_list<Point> points, Rgba c);

    // A new FLTK image that owns a copy of the pixels.
    Fl_RGB_Image* ToImage() const;

private:
    void Blend(int x, int y, Rgba c, float coverage);
    template <class Coverage>
    void Paint(float x0, float y0, float x1, float y1, Rgba c, Coverage coverage);

    int w_;
    int h_;
    std::vector<unsigned char> pixels_;
};

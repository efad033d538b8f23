// iconcanvas.cpp — a small anti-aliased RGBA painter that draws the program's own icons.
#include "kivelements/iconcanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <FL/Fl_Image.H>

namespace {

// Draws shapes into an RGBA byte buffer by working out, for the pixels near a shape, how much of
// each the shape covers. The drawing calls hand Paint a bounding box and a coverage function;
// Paint clips the box to the canvas, evaluates the function at pixel centres and passes the result
// to Blend, which mixes the colour over what is there. Later shapes therefore lie on top of
// earlier ones. Lines, discs and rings turn a distance into coverage, rectangles use the overlap
// area and polygons count samples. ToImage copies the buffer out.
float DistanceToSegment(float px, float py, float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // A segment of zero length would divide by zero, so it is treated as its start point and the
    // line becomes a round dot.
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// Coverage of a pixel by a shape whose edge lies `inside` pixels inward of the pixel centre.
float EdgeCoverage(float inside) { return std::clamp(inside + 0.5f, 0.0f, 1.0f); }

}  // namespace

// Zero bytes mean transparent, so areas no shape touches stay see-through in the image.
IconCanvas::IconCanvas(int w, int h) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w * h * 4), 0) {}

Rgba IconCanvas::Pixel(int x, int y) const
{
    const unsigned char* p = &pixels_[static_cast<std::size_t>((y * w_ + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

void IconCanvas::Blend(int x, int y, Rgba c, float coverage)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0.0f)
        return;
    unsigned char* p = &pixels_[static_cast<std::size_t>((y * w_ + x) * 4)];
    const float src = coverage * static_cast<float>(c.a) / 255.0f;
    const float dst = static_cast<float>(p[3]) / 255.0f;
    // Colours are stored without alpha multiplied in, hence the division by out below. White at
    // half coverage over an empty pixel stays 255 with alpha 128; over opaque black it gives 128
    // with alpha 255.
    const float out = src + dst * (1.0f - src);
    if (out <= 0.0f)
        return;
    const unsigned char in[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const float v = (static_cast<float>(in[i]) * src + static_cast<float>(p[i]) * dst * (1.0f - src)) / out;
        p[i] = static_cast<unsigned char>(std::lround(v));
    }
    p[3] = static_cast<unsigned char>(std::lround(out * 255.0f));
}

template <class Coverage>
void IconCanvas::Paint(float x0, float y0, float x1, float y1, Rgba c, Coverage coverage)
{
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x)
            Blend(x, y, c, coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
}

void IconCanvas::FillRect(float x0, float y0, float x1, float y1, Rgba c)
{
    Paint(x0, y0, x1, y1, c, [&](float px, float py) {
        const float cx = std::clamp(std::min(px + 0.5f, x1) - std::max(px - 0.5f, x0), 0.0f, 1.0f);
        const float cy = std::clamp(std::min(py + 0.5f, y1) - std::max(py - 0.5f, y0), 0.0f, 1.0f);
        return cx * cy;
    });
}

void IconCanvas::Line(float x0, float y0, float x1, float y1, float width, Rgba c)
{
    // One pixel beyond the half width leaves room for the soft edge. A line of width 3 along y = 8
    // fills rows 7 and 8 fully and rows 6 and 9 by half.
    const float r = width / 2.0f + 1.0f;
    Paint(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r, c,
          [&](float px, float py) {
              return EdgeCoverage(width / 2.0f - DistanceToSegment(px, py, x0, y0, x1, y1));
          });
}

void IconCanvas::Polyline(std::initializer_list<Point> points, float width, Rgba c)
{
    const Point* prev = nullptr;
    for (const Point& p : points) {
        if (prev != nullptr)
            Line(prev->x, prev->y, p.x, p.y, width, c);
        prev = &p;
    }
}

void IconCanvas::Disc(float cx, float cy, float r, Rgba c)
{
    Paint(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, c,
          [&](float px, float py) { return EdgeCoverage(r - std::hypot(px - cx, py - cy)); });
}

void IconCanvas::Ring(float cx, float cy, float r, float width, Rgba c)
{
    Paint(cx - r - width, cy - r - width, cx + r + width, cy + r + width, c, [&](float px, float py) {
        // r is the middle of the band, not its outer edge: r = 6 with width 1.8 covers radii 5.1
        // to 6.9.
        return EdgeCoverage(width / 2.0f - std::fabs(std::hypot(px - cx, py - cy) - r));
    });
}

void IconCanvas::Polygon(std::initializer_list<Point> points, Rgba c)
{
    const std::vector<Point> pts(points);
    // With no points the box stays inverted, so Paint loops over nothing and inside is not called
    // on an empty list.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Point& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    auto inside = [&](float px, float py) {
        bool in = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Point& a = pts[i];
            const Point& b = pts[j];
            // Each edge crossed to the right of the sample flips the state (even-odd rule). A
            // horizontal edge fails the first test, so the division never sees b.y - a.y as zero.
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    // 4 x 4 samples per pixel give the edges their anti-aliasing.
    Paint(x0, y0, x1, y1, c, [&](float px, float py) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx)
                hits += inside(px - 0.375f + 0.25f * static_cast<float>(sx),
                               py - 0.375f + 0.25f * static_cast<float>(sy));
        return static_cast<float>(hits) / 16.0f;
    });
}

Fl_RGB_Image* IconCanvas::ToImage() const
{
    auto* data = new uchar[pixels_.size()];
    std::memcpy(data, pixels_.data(), pixels_.size());
    auto* image = new Fl_RGB_Image(data, w_, h_, 4);
    image->alloc_array = 1;    // the image frees the copy
    return image;
}

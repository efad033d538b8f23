// layoutrules.cpp — label places measured with the toolkit's own measuring and the widget's font.
#include "tests/ui/layoutrules.h"

#include <algorithm>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <fmt/format.h>

#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/poolgroup.h"

// Named, not anonymous: the unity build puts this file beside the label-fit checks.
namespace layoutrules {

constexpr int kOutsideGap = 3;      // the toolkit keeps a label beside its widget 3 pixels off it
constexpr int kInsideMargin = 3;    // and a left or right aligned inside label 3 pixels in
// The line height holds the leading above the capitals and below the descenders, which draws no
// ink: labels of rows set closer than a line may touch there.
constexpr int kLeading = 2;

struct Rect {
    int x, y, w, h;
    bool Empty() const { return w <= 0 || h <= 0; }
};

Rect Intersection(const Rect& a, const Rect& b)
{
    const int x = std::max(a.x, b.x);
    const int y = std::max(a.y, b.y);
    return {x, y, std::min(a.x + a.w, b.x + b.w) - x, std::min(a.y + a.h, b.y + b.h) - y};
}

bool Contains(const Rect& outer, const Rect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

Rect BoxOf(const Fl_Widget& w) { return {w.x(), w.y(), w.w(), w.h()}; }

bool AlignedOutside(Fl_Align align)
{
    return (align & FL_ALIGN_INSIDE) == 0 &&
           (align & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT | FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) != 0;
}

bool DrawsLabel(const Fl_Widget& widget)
{
    const char* label = widget.label();
    // Symbols ("@-42<") are drawn to the size of their box.
    // A label beside a picture is placed by the picture's size: not measured here.
    return label != nullptr && label[0] != '\0' && label[0] != '@' && widget.labeltype() != FL_NO_LABEL &&
           widget.labeltype() < FL_FREE_LABELTYPE && widget.image() == nullptr;
}

// The box the toolkit gives the label, in window coordinates, and the alignment inside that box:
// an inside label its widget's box (Fl_Widget::draw_label), an outside one the room beside the
// widget up to its group's edge (Fl_Group::draw_outside_label), a KIV field's its label box.
Rect LabelBox(const Fl_Widget& widget, Fl_Align& align)
{
    align = widget.align();
    const int x = widget.x();
    const int y = widget.y();
    const int w = widget.w();
    const int h = widget.h();
    if (!AlignedOutside(align)) {
        int bx = x + Fl::box_dx(widget.box());
        int bw = w - Fl::box_dw(widget.box());
        if (dynamic_cast<const Fl_Light_Button*>(&widget) != nullptr) {
            // The check mark is one label size wide, with two pixels on either side of it.
            const int mark = 2 + widget.labelsize() + 2;
            return {bx + mark, y + Fl::box_dy(widget.box()), bw - mark, h - Fl::box_dh(widget.box())};
        }
        if (bw > 11 && (align & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) != 0) {
            bx += kInsideMargin;
            bw -= 2 * kInsideMargin;
        }
        return {bx, y + Fl::box_dy(widget.box()), bw, h - Fl::box_dh(widget.box())};
    }
    Fl_Group* parent = widget.parent();
    const bool inWindow = parent == nullptr || parent->as_window() != nullptr;
    const int px = inWindow ? 0 : parent->x();
    const int py = inWindow ? 0 : parent->y();
    const int pw = parent != nullptr ? parent->w() : x + w;
    const int ph = parent != nullptr ? parent->h() : y + h;
    const Fl_Align side = align & 0x0f;
    if (side == FL_ALIGN_LEFT_TOP || side == FL_ALIGN_LEFT_BOTTOM) {
        align = (align & ~0x0f) | (side == FL_ALIGN_LEFT_TOP ? FL_ALIGN_TOP_RIGHT : FL_ALIGN_BOTTOM_RIGHT);
        return {px, y, x - px - kOutsideGap, h};
    }
    if (side == FL_ALIGN_RIGHT_TOP || side == FL_ALIGN_RIGHT_BOTTOM) {
        align = (align & ~0x0f) | (side == FL_ALIGN_RIGHT_TOP ? FL_ALIGN_TOP_LEFT : FL_ALIGN_BOTTOM_LEFT);
        return {x + w + kOutsideGap, y, px + pw - (x + w + kOutsideGap), h};
    }
    if ((align & FL_ALIGN_TOP) != 0) {
        align ^= FL_ALIGN_BOTTOM | FL_ALIGN_TOP;
        return {x, py, w, y - py};
    }
    if ((align & FL_ALIGN_BOTTOM) != 0) {
        align ^= FL_ALIGN_BOTTOM | FL_ALIGN_TOP;
        return {x, y + h, w, py + ph - (y + h)};
    }
    if ((align & FL_ALIGN_LEFT) != 0) {
        align ^= FL_ALIGN_LEFT | FL_ALIGN_RIGHT;
        return {px, y, x - px - kOutsideGap, h};
    }
    align ^= FL_ALIGN_LEFT | FL_ALIGN_RIGHT;
    return {x + w + kOutsideGap, y, px + pw - (x + w + kOutsideGap), h};
}

// The size the label's text needs in the box, wrapped at its width when it wraps.
Rect TextSize(const Rect& box, Fl_Align align, const Fl_Widget& widget)
{
    fl_font(widget.labelfont(), widget.labelsize());
    int tw = (align & FL_ALIGN_WRAP) != 0 ? box.w : 0;
    int th = 0;
    fl_measure(widget.label(), tw, th, 1);
    return {0, 0, tw, th};
}

Rect TextIn(const Rect& box, Fl_Align align, const Fl_Widget& widget)
{
    const Rect size = TextSize(box, align, widget);
    const int tw = size.w;
    const int th = size.h;
    int tx = box.x + (box.w - tw) / 2;
    if ((align & FL_ALIGN_LEFT) != 0)
        tx = box.x;
    else if ((align & FL_ALIGN_RIGHT) != 0)
        tx = box.x + box.w - tw;
    int ty = box.y + (box.h - th) / 2;
    if ((align & FL_ALIGN_TOP) != 0)
        ty = box.y;
    else if ((align & FL_ALIGN_BOTTOM) != 0)
        ty = box.y + box.h - th;
    Rect text{tx, ty, tw, th};
    // A clipped label draws nothing beyond its box.
    if ((align & FL_ALIGN_CLIP) != 0)
        text = Intersection(text, box);
    return text;
}

// A shown widget whose label is drawn, with the place of its text.
struct Labelled {
    const Fl_Widget* widget;
    Rect text;
    std::string words;
    bool cut = false;   // a clipped label whose text needs more room than its box
};

// A KIV field draws its label in its label box, whatever its alignment; the group still draws
// an outside label of it too.
bool KivLabelBox(const Fl_Widget& widget, Rect& box)
{
    if (const auto* input = dynamic_cast<const KIVInput*>(&widget); input && input->labelWidth != 0) {
        box = {widget.x() + input->labelOffset, widget.y(), input->labelWidth, input->labelHeight};
        return true;
    }
    if (const auto* choice = dynamic_cast<const KIVChoice*>(&widget); choice && choice->labelWidth != 0) {
        box = {widget.x() + choice->labelOffset, widget.y(), choice->labelWidth, widget.h()};
        return true;
    }
    return false;
}

// A clipped label shows only what its box holds: what needs more room is cut at the box's edge.
bool CutAt(const Rect& box, Fl_Align align, const Fl_Widget& widget)
{
    if ((align & FL_ALIGN_CLIP) == 0)
        return false;
    const Rect size = TextSize(box, align, widget);
    return size.w > box.w || size.h - 2 * kLeading > box.h;
}

// Where the widget's label text is drawn: once, or twice for a KIV field with an outside alignment.
std::vector<Labelled> TextPlaces(const Fl_Widget& widget)
{
    std::vector<Labelled> places;
    Rect box{};
    if (KivLabelBox(widget, box))
        places.push_back({&widget, TextIn(box, widget.align(), widget), widget.label(), CutAt(box, widget.align(), widget)});
    if (places.empty() || AlignedOutside(widget.align())) {
        Fl_Align align{};
        box = LabelBox(widget, align);
        places.push_back({&widget, TextIn(box, align, widget), widget.label(), CutAt(box, align, widget)});
    }
    return places;
}

// A KIV field's unit, drawn 5 pixels right of the field.
void CollectUnit(const Fl_Widget& widget, std::vector<Labelled>& labels)
{
    const auto* input = dynamic_cast<const KIVInput*>(&widget);
    if (input == nullptr || input->unitWidth == 0 || input->unitText.empty())
        return;
    fl_font(widget.labelfont(), widget.labelsize());
    int tw = 0;
    int th = 0;
    fl_measure(input->unitText.c_str(), tw, th, 0);
    labels.push_back({&widget, {widget.x() + widget.w() + 5, widget.y() + (widget.h() - th) / 2, tw, th}, input->unitText});
}

// What a scrolled area holds beyond the window's edge comes into sight by scrolling: not cut.
bool Scrolled(const Fl_Widget& widget)
{
    for (const Fl_Group* group = widget.parent(); group != nullptr; group = group->parent())
        if (dynamic_cast<const Fl_Scroll*>(group) != nullptr)
            return true;
    return false;
}

bool Inside(const Fl_Widget& widget, const Fl_Widget* within)
{
    return within == nullptr || widget.inside(within);
}

// Widgets that draw over what lies under them (no groups: they hold others), and the labels drawn.
// A tab page's label is its tab, drawn by the tabs; a group draws a label only outside itself.
void Collect(Fl_Group& group, std::vector<const Fl_Widget*>& leaves, std::vector<Labelled>& labels)
{
    const bool tabs = dynamic_cast<const Fl_Tabs*>(&group) != nullptr;
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (!child->visible() || child->as_window() != nullptr)
            continue;
        Fl_Group* inner = child->as_group();
        // A module view's label is its tab's title; in a window of its own the window's title.
        const bool viewTitle = dynamic_cast<const PoolGroup*>(child) != nullptr;
        const bool labelled =
            DrawsLabel(*child) && !tabs && !viewTitle && (inner == nullptr || AlignedOutside(child->align()));
        if (labelled)
            for (const Labelled& place : TextPlaces(*child))
                labels.push_back(place);
        CollectUnit(*child, labels);
        if (inner != nullptr)
            Collect(*inner, leaves, labels);
        else
            leaves.push_back(child);
    }
}

// A box with no text of its own is a backdrop (a frame, a coloured panel): labels lie on it.
bool Backdrop(const Fl_Widget& widget)
{
    return dynamic_cast<const Fl_Box*>(&widget) != nullptr && !DrawsLabel(widget);
}

Rect Ink(const Rect& text) { return {text.x, text.y + kLeading, text.w, text.h - 2 * kLeading}; }

std::string Describe(const Fl_Widget& widget, const std::string& words)
{
    return fmt::format("\"{}\" of ({}, {}) {} x {}", words, widget.x(), widget.y(), widget.w(), widget.h());
}

std::string Describe(const Fl_Widget& widget)
{
    const char* label = widget.label();
    return Describe(widget, label ? label : "");
}

// A plain output's text, line by line, against the room inside its box, where the toolkit keeps
// 3 pixels on either side: what is wider, or whose ink is taller, is cut at the edge, as nothing
// scrolls it into sight.
void CollectCutOutputs(Fl_Group& group, const Fl_Widget* within, std::vector<std::string>& found)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (!child->visible() || child->as_window() != nullptr)
            continue;
        if (Fl_Group* inner = child->as_group()) {
            CollectCutOutputs(*inner, within, found);
            continue;
        }
        // A KIV output field is an input the user cannot edit: what it cuts stays cut as well.
        const Fl_Input_* output = dynamic_cast<const Fl_Output*>(child);
        if (output == nullptr)
            output = dynamic_cast<const KIVOutput*>(child);
        if (output == nullptr || output->size() == 0 || !Inside(*child, within))
            continue;
        fl_font(output->textfont(), output->textsize());
        int width = 0;
        int height = 0;
        fl_measure(output->value(), width, height, 0);
        const int room = output->w() - Fl::box_dw(output->box()) - 2 * kInsideMargin;
        const int rows = output->h() - Fl::box_dh(output->box());
        if (width > room || height - 2 * kLeading > rows)
            found.push_back(fmt::format("{} is cut: its text needs {} x {} pixels and has {} x {}",
                                        Describe(*child, output->value()), width, height, room, rows));
    }
}

// Every shown widget that draws something of its own: the leaves, and the groups with a box.
void CollectDrawn(Fl_Group& group, std::vector<const Fl_Widget*>& drawn)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (!child->visible() || child->as_window() != nullptr || child->w() <= 0 || child->h() <= 0)
            continue;
        Fl_Group* inner = child->as_group();
        if (inner == nullptr || child->box() != FL_NO_BOX)
            drawn.push_back(child);
        if (inner != nullptr)
            CollectDrawn(*inner, drawn);
    }
}

// A widget beyond the window's edge is out of sight and out of reach unless it scrolls into sight.
void CollectBeyondTheWindow(Fl_Window& window, const Fl_Widget* within, std::vector<std::string>& found)
{
    std::vector<const Fl_Widget*> drawn;
    CollectDrawn(window, drawn);
    const Rect windowBox{0, 0, window.w(), window.h()};
    for (const Fl_Widget* widget : drawn)
        if (Inside(*widget, within) && !Contains(windowBox, BoxOf(*widget)) && !Scrolled(*widget))
            found.push_back(fmt::format("{} reaches beyond the window", Describe(*widget)));
}

}  // namespace layoutrules

std::vector<std::string> LabelCollisions(Fl_Window& window, const Fl_Widget* within)
{
    std::vector<const Fl_Widget*> leaves;
    std::vector<layoutrules::Labelled> labels;
    layoutrules::Collect(window, leaves, labels);
    std::vector<std::string> found;
    const layoutrules::Rect windowBox{0, 0, window.w(), window.h()};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const layoutrules::Labelled& a = labels[i];
        if (!layoutrules::Inside(*a.widget, within))
            continue;
        const layoutrules::Rect ink = layoutrules::Ink(a.text);
        if (a.cut)
            found.push_back(fmt::format("{} is cut at its box's edge", layoutrules::Describe(*a.widget, a.words)));
        if (!layoutrules::Contains(windowBox, a.text) && !layoutrules::Scrolled(*a.widget))
            found.push_back(fmt::format("{} reaches beyond the window: ({}, {}) {} x {}", layoutrules::Describe(*a.widget, a.words),
                                        a.text.x, a.text.y, a.text.w, a.text.h));
        for (const Fl_Widget* other : leaves) {
            // A widget that holds the labelled one whole is a frame around it, not a neighbour.
            if (other == a.widget || layoutrules::Backdrop(*other) || a.widget->contains(other) || other->w() <= 0 ||
                other->h() <= 0 || layoutrules::Contains(layoutrules::BoxOf(*other), layoutrules::BoxOf(*a.widget)))
                continue;
            if (!layoutrules::Intersection(ink, layoutrules::BoxOf(*other)).Empty())
                found.push_back(fmt::format("{} lies over {}", layoutrules::Describe(*a.widget, a.words), layoutrules::Describe(*other)));
        }
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const layoutrules::Labelled& b = labels[j];
            if (layoutrules::Intersection(ink, layoutrules::Ink(b.text)).Empty())
                continue;
            found.push_back(fmt::format("{} {} and {}", a.words == b.words ? "text drawn twice:" : "texts over each other:",
                                        layoutrules::Describe(*a.widget, a.words), layoutrules::Describe(*b.widget, b.words)));
        }
    }
    layoutrules::CollectCutOutputs(window, within, found);
    layoutrules::CollectBeyondTheWindow(window, within, found);
    return found;
}

std::vector<std::string> OffScreen(const Fl_Window& window)
{
    int sx = 0;
    int sy = 0;
    int sw = 0;
    int sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, window.x() + window.w() / 2, window.y() + window.h() / 2);
    if (layoutrules::Contains({sx, sy, sw, sh}, {window.x(), window.y(), window.w(), window.h()}))
        return {};
    return {fmt::format("window at ({}, {}) {} x {} lies beyond the screen ({}, {}) {} x {}", window.x(), window.y(),
                        window.w(), window.h(), sx, sy, sw, sh)};
}

std::vector<std::string> WindowFaults(const std::string& name, Fl_Window& window, const Fl_Widget* within)
{
    std::vector<std::string> found;
    for (const std::string& line : OffScreen(window))
        found.push_back(name + ": " + line);
    for (const std::string& line : LabelCollisions(window, within))
        found.push_back(name + ": " + line);
    return found;
}

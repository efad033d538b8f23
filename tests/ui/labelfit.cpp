// labelfit.cpp — measures labels with the toolkit's own text measuring and the widget's font.
#include "tests/ui/labelfit.h"

#include <algorithm>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <fmt/format.h>

#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"

namespace {

constexpr int kFitChoiceArrow = 20;   // the drop-down arrow's width beside a choice's value
constexpr int kFitItemInset = 6;      // a menu item's text stands 3 pixels in on either side
constexpr int kFitLabelMargin = 6;    // a left or right aligned inside label keeps 3 pixels from each edge
constexpr int kFitOutsideGap = 3;

struct LabelRoom {
    int width;
    int height;   // only for wrapped labels
};

struct MeasuredText {
    int width;
    int height;
};

MeasuredText MeasureLabelText(const char* text, Fl_Font font, Fl_Fontsize size, int wrapWidth = 0)
{
    fl_font(font, size);
    int w = wrapWidth;
    int h = 0;
    fl_measure(text, w, h, 1);
    return {w, h};
}

bool AlignedOutside(Fl_Align align)
{
    return (align & FL_ALIGN_INSIDE) == 0 &&
           (align & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT | FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) != 0;
}

struct LabelRect {
    int x, y, w, h;
};

LabelRect LabelRectOf(const Fl_Widget& w) { return {w.x(), w.y(), w.w(), w.h()}; }

bool RectContains(const LabelRect& outer, const LabelRect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

bool RectsShareRows(const LabelRect& a, const LabelRect& b) { return a.y < b.y + b.h && b.y < a.y + a.h; }

// Every shown widget of the window that is no group (groups hold others and draw no text of
// their own beside them), with the groups that draw a label outside themselves.
void CollectShownWidgets(const Fl_Group& group, std::vector<const Fl_Widget*>& out)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (!child->visible())
            continue;
        const Fl_Group* inner = child->as_group();
        if (inner == nullptr || child->as_window() != nullptr) {
            if (child->as_window() == nullptr)
                out.push_back(child);
            continue;
        }
        const bool tabPage = dynamic_cast<const Fl_Tabs*>(&group) != nullptr;
        if (!tabPage && AlignedOutside(child->align()))
            out.push_back(child);
        CollectShownWidgets(*inner, out);
    }
}

// The room beside a widget: up to the nearest shown widget on that side in the same rows, else
// the window's edge. Frames around the widget are no neighbours.
int LabelRoomBeside(const Fl_Widget& widget, bool left, const std::vector<const Fl_Widget*>& shown, int windowWidth)
{
    const LabelRect self = LabelRectOf(widget);
    int edge = left ? 0 : windowWidth;
    for (const Fl_Widget* other : shown) {
        const LabelRect r = LabelRectOf(*other);
        if (other == &widget || RectContains(r, self) || !RectsShareRows(r, self) || r.w == 0 || r.h == 0)
            continue;
        if (left && r.x + r.w <= self.x)
            edge = std::max(edge, r.x + r.w);
        if (!left && r.x >= self.x + self.w)
            edge = std::min(edge, r.x);
    }
    // The toolkit keeps an outside label 3 pixels off its widget.
    return (left ? self.x - edge : edge - (self.x + self.w)) - kFitOutsideGap;
}

LabelRoom InsideLabelRoom(const Fl_Widget& widget)
{
    const int dw = Fl::box_dw(widget.box());
    const int dh = Fl::box_dh(widget.box());
    if (const auto* light = dynamic_cast<const Fl_Light_Button*>(&widget)) {
        // The check mark is one label size wide, with two pixels on either side of it.
        const int bx = Fl::box_dx(light->box());
        const int markEnd = bx + 2 + light->labelsize() + 2;
        return {widget.w() - markEnd - bx, widget.h() - dh};
    }
    int width = widget.w() - dw;
    if (width > 11 && (widget.align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) != 0)
        width -= kFitLabelMargin;
    return {width, widget.h() - dh};
}

// The label box of a KIV field: from its label position up to the field, and no wider than the
// box it was given.
bool KivFieldLabelRoom(const Fl_Widget& widget, LabelRoom& room)
{
    if (const auto* input = dynamic_cast<const KIVInput*>(&widget); input && input->labelWidth != 0) {
        room = {std::min(input->labelWidth, -input->labelOffset), input->labelHeight};
        return true;
    }
    if (const auto* choice = dynamic_cast<const KIVChoice*>(&widget); choice && choice->labelWidth != 0) {
        room = {std::min(choice->labelWidth, -choice->labelOffset), choice->h()};
        return true;
    }
    return false;
}

LabelRoom RoomForLabel(const Fl_Widget& widget, const std::vector<const Fl_Widget*>& shown, int windowWidth)
{
    LabelRoom room{};
    if (KivFieldLabelRoom(widget, room))
        return room;
    const Fl_Align align = widget.align();
    if (!AlignedOutside(align)) {
        room = InsideLabelRoom(widget);
        // What lies beyond the window's edge is not seen.
        room.width = std::min(room.width, windowWidth - widget.x() - Fl::box_dx(widget.box()));
        return room;
    }
    if ((align & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) != 0)
        return {std::min(widget.w(), windowWidth - widget.x()), 0};
    return {LabelRoomBeside(widget, (align & FL_ALIGN_LEFT) != 0, shown, windowWidth), 0};
}

std::string WidgetPlace(const Fl_Widget& widget)
{
    return fmt::format("({}, {}) {} x {}", widget.x(), widget.y(), widget.w(), widget.h());
}

void CheckWidgetLabel(const Fl_Widget& widget, const std::vector<const Fl_Widget*>& shown, int windowWidth,
                std::vector<std::string>& found)
{
    const char* label = widget.label();
    // Symbols ("@-42<") are drawn to the size of their box.
    if (label == nullptr || label[0] == '\0' || label[0] == '@' || widget.labeltype() == FL_NO_LABEL)
        return;
    const Fl_Align align = widget.align();
    const LabelRoom room = RoomForLabel(widget, shown, windowWidth);
    const bool wraps = (align & FL_ALIGN_WRAP) != 0;
    const MeasuredText text = MeasureLabelText(label, widget.labelfont(), widget.labelsize(), wraps ? room.width : 0);
    if (text.width > room.width)
        found.push_back(fmt::format("{}: \"{}\" needs {} px, has {}", WidgetPlace(widget), label, text.width, room.width));
    else if (wraps && room.height > 0 && text.height > room.height)
        found.push_back(fmt::format("{}: \"{}\" wraps to {} px high, has {}", WidgetPlace(widget), label, text.height,
                                    room.height));
}

void CheckChoiceItemTexts(const Fl_Widget& widget, std::vector<std::string>& found)
{
    const auto* choice = dynamic_cast<const Fl_Choice*>(&widget);
    if (choice == nullptr || choice->menu() == nullptr)
        return;
    const int room = choice->w() - Fl::box_dx(choice->box()) - kFitChoiceArrow - kFitItemInset;
    for (const Fl_Menu_Item* item = choice->menu(); item != nullptr && item->text != nullptr; item = item->next()) {
        const MeasuredText text = MeasureLabelText(item->text, choice->textfont(), choice->textsize());
        if (text.width > room)
            found.push_back(fmt::format("{}: item \"{}\" needs {} px, has {}", WidgetPlace(widget), item->text, text.width,
                                        room));
    }
}

}  // namespace

std::vector<std::string> LabelOverflows(Fl_Window& window)
{
    std::vector<const Fl_Widget*> shown;
    CollectShownWidgets(window, shown);
    std::vector<std::string> found;
    for (const Fl_Widget* widget : shown) {
        CheckWidgetLabel(*widget, shown, window.w(), found);
        CheckChoiceItemTexts(*widget, found);
    }
    return found;
}

std::vector<std::string> MenuBarOverflows(const Fl_Menu_Bar& bar, const Fl_Widget& next)
{
    std::vector<std::string> found;
    // The bar draws its entries from 6 pixels in, each 16 pixels wider than its label.
    int end = bar.x() + 6;
    for (const Fl_Menu_Item* item = bar.menu(); item != nullptr && item->text != nullptr; item = item->next())
        end += item->measure(nullptr, &bar) + 16;
    if (end > bar.x() + bar.w())
        found.push_back(fmt::format("menu bar: the entries end at {}, the bar at {}", end, bar.x() + bar.w()));
    if (bar.x() + bar.w() > next.x())
        found.push_back(fmt::format("menu bar: ends at {}, under the widget at {}", bar.x() + bar.w(), next.x()));
    return found;
}

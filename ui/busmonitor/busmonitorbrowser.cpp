// busmonitorbrowser.cpp — drawing and scrolling of the monitor's lines straight from the line array.
#include "ui/busmonitor/busmonitorbrowser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "telegramtexts/monitor/monitorlines.h"

namespace {

// Line numbers travel in the item pointers; 0 is no item.
void* MonitorItemOf(int line) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(line)); }
int MonitorLineOf(const void* item) { return static_cast<int>(reinterpret_cast<std::intptr_t>(item)); }

// The toolkit's places are ints: the first line's place moves no further down than this (at a
// line each 18 pixels, 60 million lines dropped, nine hours of the densest bus).
constexpr int kMostBase = 1 << 30;

struct MonitorLineLook {
    Fl_Color text = FL_FOREGROUND_COLOR;
    Fl_Color background = FL_BACKGROUND2_COLOR;
    bool hasBackground = false;
    std::size_t bodyStart = 0;
};

// Reads the leading "@C<n>" and "@B<n>" codes up to "@."; a line whose codes are not closed
// shows them as text.
MonitorLineLook ReadLineLook(const std::string& text)
{
    MonitorLineLook look;
    std::size_t i = 0;
    while (i + 1 < text.size() && text[i] == '@') {
        const char code = text[i + 1];
        if (code == '.') {
            look.bodyStart = i + 2;
            return look;
        }
        if (code != 'C' && code != 'B')
            break;
        char* end = nullptr;
        const unsigned long colour = std::strtoul(text.c_str() + i + 2, &end, 10);
        if (code == 'C') {
            look.text = static_cast<Fl_Color>(colour);
        } else {
            look.background = static_cast<Fl_Color>(colour);
            look.hasBackground = true;
        }
        i = static_cast<std::size_t>(end - text.c_str());
    }
    return MonitorLineLook{};
}

}  // namespace

BusMonitorBrowser::BusMonitorBrowser(int x, int y, int w, int h, MonitorLines& lines)
    : Fl_Browser_(x, y, w, h), lines_(lines)
{
    type(FL_MULTI_BROWSER);
    has_scrollbar(BOTH_ALWAYS);
    scrollbar.callback(cb_scrollbar, this);
}

void BusMonitorBrowser::cb_scrollbar(Fl_Widget* bar, void* self)
{
    static_cast<BusMonitorBrowser*>(self)->ViewPosition(static_cast<int>(static_cast<Fl_Scrollbar*>(bar)->value()));
}

void BusMonitorBrowser::draw()
{
    Fl_Browser_::draw();
    base_ = Base();
    if (base_ == 0 || !scrollbar.visible())
        return;
    int bx = 0, by = 0, bw = 0, bh = 0;
    bbox(bx, by, bw, bh);
    scrollbar.value(ViewPosition(), bh, 0, full_height());
    update_child(scrollbar);
}

void BusMonitorBrowser::ViewPosition(int place)
{
    if (base_ > 0) {
        // The toolkit's present place, walked to, decides where it starts from.
        find_item(0);
        base_ = Base();
        if (place + base_ <= position() / 2)
            base_ = 0;
    }
    position(place + base_);
}

void BusMonitorBrowser::Rebase()
{
    void* current = selection();
    const int place = ViewPosition();
    const int across = hposition();
    new_list();
    base_ = 0;
    position(place);
    hposition(across);
    // The toolkit finds its top line now, so the current line handed back cannot become it.
    find_item(0);
    if (current != nullptr && top() != nullptr)
        replacing(nullptr, current);
}

int BusMonitorBrowser::size() const { return lines_.LineCount(); }

int BusMonitorBrowser::LineHeight() const
{
    if (lineHeight_ == 0) {
        fl_font(textFont_, textSize_);
        lineHeight_ = fl_height() + 2;
    }
    return lineHeight_;
}

int BusMonitorBrowser::VisibleHeight() const
{
    int bx = 0, by = 0, bw = 0, bh = 0;
    const_cast<BusMonitorBrowser*>(this)->bbox(bx, by, bw, bh);
    return bh;
}

void BusMonitorBrowser::textsize(int size)
{
    textSize_ = size;
    lineHeight_ = 0;
    LinesChanged();
}

void* BusMonitorBrowser::item_first() const { return size() > 0 ? MonitorItemOf(1) : nullptr; }

void* BusMonitorBrowser::item_next(void* item) const
{
    const int line = MonitorLineOf(item) + 1;
    return line <= size() ? MonitorItemOf(line) : nullptr;
}

void* BusMonitorBrowser::item_prev(void* item) const
{
    const int line = MonitorLineOf(item) - 1;
    return line >= 1 ? MonitorItemOf(line) : nullptr;
}

void* BusMonitorBrowser::item_last() const { return size() > 0 ? MonitorItemOf(size()) : nullptr; }

void* BusMonitorBrowser::item_at(int line) const
{
    return line >= 1 && line <= size() ? MonitorItemOf(line) : nullptr;
}

int BusMonitorBrowser::item_height(void*) const { return LineHeight(); }
int BusMonitorBrowser::item_quick_height(void*) const { return LineHeight(); }
int BusMonitorBrowser::incr_height() const { return LineHeight(); }
int BusMonitorBrowser::full_height() const { return size() * LineHeight(); }

const char* BusMonitorBrowser::item_text(void* item) const
{
    const int line = MonitorLineOf(item);
    if (line < 1 || line > size())
        return nullptr;
    textOfItem_ = lines_.LineText(line);
    return textOfItem_.c_str();
}

int BusMonitorBrowser::item_width(void* item) const
{
    const int line = MonitorLineOf(item);
    if (line < 1 || line > size())
        return 0;
    const std::string text = lines_.LineText(line);
    const MonitorLineLook look = ReadLineLook(text);
    fl_font(textFont_, textSize_);
    const int width = static_cast<int>(fl_width(text.c_str() + look.bodyStart, static_cast<int>(text.size() - look.bodyStart))) + 6;
    widest_ = std::max(widest_, width);
    return width;
}

void BusMonitorBrowser::item_draw(void* item, int x, int y, int w, int h) const
{
    const int line = MonitorLineOf(item);
    if (line < 1 || line > size())
        return;
    const std::string text = lines_.LineText(line);
    const MonitorLineLook look = ReadLineLook(text);
    Fl_Color textColour = look.text;
    if (lines_.Selected(line)) {
        fl_color(selection_color());
        fl_rectf(x, y, w, h);
        textColour = fl_contrast(textColour, selection_color());
    } else if (look.hasBackground) {
        fl_color(look.background);
        fl_rectf(x, y, w, h);
    }
    fl_font(textFont_, textSize_);
    fl_color(active_r() ? textColour : fl_inactive(textColour));
    fl_draw(text.c_str() + look.bodyStart, static_cast<int>(text.size() - look.bodyStart), x + 3,
            y + h - fl_descent() - 1);
}

void BusMonitorBrowser::item_select(void* item, int value)
{
    lines_.SelectLine(MonitorLineOf(item), value != 0);
}

int BusMonitorBrowser::item_selected(void* item) const
{
    return lines_.Selected(MonitorLineOf(item)) ? 1 : 0;
}

int BusMonitorBrowser::topline() const
{
    if (size() == 0)
        return 0;
    return std::clamp(ViewPosition() / LineHeight() + 1, 1, size());
}

bool BusMonitorBrowser::LastLineShown() const
{
    return ViewPosition() + VisibleHeight() >= full_height();
}

void BusMonitorBrowser::ScrollToEnd()
{
    ViewPosition(std::max(0, full_height() - VisibleHeight()));
    redraw();
}

void BusMonitorBrowser::ScrollToLine(int line)
{
    ViewPosition(std::clamp((line - 1) * LineHeight(), 0, std::max(0, full_height() - VisibleHeight())));
    redraw();
}

int BusMonitorBrowser::handle(int event)
{
    if (event == FL_PUSH) {
        Press();
        return 1;
    }
    if (event == FL_DRAG && base_ > 0) {
        // A drag above the list scrolls up by the pointer's distance; near the first line the
        // toolkit would start from it at 0, so it must have it there already.
        int bx = 0, by = 0, bw = 0, bh = 0;
        bbox(bx, by, bw, bh);
        const int reach = position() - (by - Fl::event_y()) - LineHeight();
        if (Fl::event_y() < by && (reach < Base() || reach <= position() / 2))
            Rebase();
    }
    if (event != FL_RELEASE)
        return Fl_Browser_::handle(event);
    if (Fl::event_clicks() != 0 && onDoubleClick) {
        onDoubleClick(CurrentLine());
    } else if (Fl::event_button() == FL_LEFT_MOUSE && Fl::event_clicks() == 0 && selection() != nullptr) {
        lines_.SelectConversation(MonitorLineOf(selection()));
        redraw();
    } else if (Fl::event_button() == FL_RIGHT_MOUSE && onRightClick) {
        onRightClick(Fl::event_x(), Fl::event_y());
    }
    Fl_Browser_::handle(event);
    return 1;
}

// A plain press selects only the pressed line. The toolkit would walk every line to deselect it,
// marking each for redrawing: 32 ms on a million lines. The lines let go of their selection at
// once instead (without a walk), and the toolkit takes the press as a Ctrl press: it toggles the
// pressed line, now unselected, on, which leaves the same selection and the same start for a drag.
// A press below the last line only comes when every line is in view, so the toolkit's walk is
// short there and keeps its own way.
void BusMonitorBrowser::Press()
{
    const int state = Fl::event_state();
    int bx = 0, by = 0, bw = 0, bh = 0;
    bbox(bx, by, bw, bh);
    const bool plain = (state & (FL_CTRL | FL_SHIFT)) == 0 && Fl::event_inside(bx, by, bw, bh) &&
                       find_item(Fl::event_y()) != nullptr;
    if (!plain) {
        Fl_Browser_::handle(FL_PUSH);
        return;
    }
    lines_.DeselectAll();
    redraw();
    Fl::e_state = state | FL_CTRL;
    Fl_Browser_::handle(FL_PUSH);
    Fl::e_state = state;
}

int BusMonitorBrowser::CurrentLine() const { return selection() != nullptr ? MonitorLineOf(selection()) : 0; }

void BusMonitorBrowser::ScrollLineToMiddle(int line)
{
    ScrollToLine(line - VisibleHeight() / std::max(1, LineHeight()) / 2);
}

void BusMonitorBrowser::LinesChanged()
{
    // The toolkit keeps a pointer to the top item and its widest item; both may be gone.
    new_list();
    base_ = 0;
    widest_ = 0;
    redraw();
}

void BusMonitorBrowser::ColumnsChanged()
{
    widest_ = 0;
    redraw();
}

void BusMonitorBrowser::LinesRebuilt()
{
    // The toolkit finds its new top line by walking from its old top line or from the first line,
    // whichever is nearer; after a new list only from the first, a million lines in milliseconds.
    // Items are line numbers, so the old top line stays a place to walk from, even one past the
    // new end, since a scroll follows: a new position makes the toolkit walk before it draws.
    if (top() == nullptr || selection() == top()) {
        new_list();
        base_ = 0;
    } else if (selection() != nullptr)
        replacing(selection(), nullptr);
    widest_ = 0;
    redraw();
}

void BusMonitorBrowser::LinesDropped(int count)
{
    if (count <= 0)
        return;
    const int shift = count * LineHeight();
    const int top = MonitorLineOf(this->top());
    if (top > count && base_ <= kMostBase - shift) {
        // The top line keeps its place in the toolkit under its new number (and the current line
        // with it, when it is the top line), and the first line's place moves down instead.
        replacing(this->top(), MonitorItemOf(top - count));
        base_ = Base() + shift;
    } else {
        // The top line went (the view moves to the first line, a walk as long as the lines
        // above it were), or the places would run out: the toolkit starts again from 0.
        ViewPosition(std::max(0, ViewPosition() - shift));
        if (base_ > 0)
            Rebase();
    }
    redraw();
}

// busmonitorbrowser.h — the bus monitor's list: a virtual list over the monitor's lines, drawing only the rows in view.
#pragma once

#include <functional>
#include <string>

#include <FL/Fl_Browser_.H>

class MonitorLines;

// Each item is a line number (from 1) carried in the item pointer, so a line is found at once
// and the list holds no copy of the lines; a line's text is made when it is drawn. Leading format codes of a line ("@C<n>", "@B<n>",
// closed by "@.") pick its text and background colours from the toolkit's colour map.
class BusMonitorBrowser : public Fl_Browser_ {
public:
    BusMonitorBrowser(int x, int y, int w, int h, MonitorLines& lines);

    int size() const;
    // The first line in view (0 when empty).
    int topline() const;
    // Whether the last line is wholly in view.
    bool LastLineShown() const;
    // The last line at the bottom of the view.
    void ScrollToEnd();
    // The line at the top of the view.
    void ScrollToLine(int line);
    // The line in the middle of the view.
    void ScrollLineToMiddle(int line);
    // Called after lines were added, removed or changed, so that the view takes in the new count.
    void LinesChanged();
    // Called after every line was rebuilt, just before the view scrolls to its new place (the
    // end, or the line of its old top): the view walks there from its old top line, not from the
    // first line. The current line is let go, as after LinesChanged.
    void LinesRebuilt();
    // `count` lines went from the front: the view keeps the lines it showed where it can.
    void LinesDropped(int count);
    // Called after a column came or went: the lines are drawn again and the horizontal scroll
    // range follows their new width.
    void ColumnsChanged();

    // A left click (its release) holds the clicked line's conversation; see SelectConversation.
    // A right click runs onRightClick with the pointer's place.
    int handle(int event) override;
    // The line of the current item (0 when none).
    int CurrentLine() const;

    std::function<void(int x, int y)> onRightClick;
    // A double click runs onDoubleClick with the current line.
    std::function<void(int line)> onDoubleClick;

    int textsize() const { return textSize_; }
    void textsize(int size);
    int textfont() const { return textFont_; }
    void textfont(int font)
    {
        textFont_ = font;
        lineHeight_ = 0;
    }

protected:
    void* item_first() const override;
    void* item_next(void* item) const override;
    void* item_prev(void* item) const override;
    void* item_last() const override;
    void* item_at(int line) const override;
    int item_height(void* item) const override;
    int item_width(void* item) const override;
    int item_quick_height(void* item) const override;
    void item_draw(void* item, int x, int y, int w, int h) const override;
    const char* item_text(void* item) const override;
    void item_select(void* item, int value) override;
    int item_selected(void* item) const override;
    int full_height() const override;
    // The widest line drawn since the lines or their columns last changed: the toolkit's own
    // measure kept the widest line ever drawn, however narrow the lines became.
    int full_width() const override { return widest_; }
    int incr_height() const override;
    void draw() override;

private:
    void Press();
    // The view's place in the lines (0 at the top of the first), and the toolkit's place for it.
    int ViewPosition() const { return position() - Base(); }
    void ViewPosition(int place);
    // Where the toolkit's places begin: see base_. The toolkit starts again from the first line at
    // 0 when asked for a place above it, or for at most half its present place.
    int Base() const { return position() < base_ ? 0 : base_; }
    // The toolkit's places begin at 0 again, the view and the current line kept: a walk over the
    // lines above the view.
    void Rebase();
    static void cb_scrollbar(Fl_Widget* bar, void* self);
    int LineHeight() const;
    int VisibleHeight() const;

    MonitorLines& lines_;
    mutable std::string textOfItem_;   // the text item_text hands out, made when asked
    // Measured once per font and size: the toolkit asks for it per line when it walks to a
    // new top line, a million times after a rebuild.
    mutable int lineHeight_ = 0;
    mutable int widest_ = 0;
    // The toolkit's place of the first line. Lines dropped from the front move it down rather
    // than the view: the toolkit would walk line by line from its top line to the top line's new
    // place, 300,000 lines when a lowered cap drops them. Its top line is renumbered instead and
    // stays where the toolkit has it; the scroll bar shows the view's own place.
    int base_ = 0;
    int textFont_ = 4;
    int textSize_ = 14;
};

// scrolltabs.h — a tab group whose tabs shrink to share the strip and scroll when they do not fit, optionally stacked.
#pragma once

#include <array>

#include <FL/Fl_Group.H>

inline constexpr int kTabStripHeight = 25;
inline constexpr int kMaxStackedPanels = 20;

// Modes: 0 module area, 1 the views of one module, -1 the panel area. Stacked groups show all
// children one below the other, each under its own title strip.
class Fl_Scroll_Tabs : public Fl_Group {
public:
    Fl_Scroll_Tabs(int x, int y, int w, int h, int mode, int stacked, const char* label = nullptr);
    ~Fl_Scroll_Tabs() override;

    void draw() override;
    int handle(int event) override;

    Fl_Widget* value();
    int value(Fl_Widget* child);
    // Hides the tab and closes it when its views allow it; false when it stays.
    bool CloseTab(Fl_Widget* tab, int ask, int answer);
    Fl_Widget* which(int ex, int ey);
    void client_area(int& rx, int& ry, int& rw, int& rh);
    int push(Fl_Widget* tab);
    Fl_Widget* push() const { return push_; }
    void redraw_tabs();
    // Lets a neighbour in the window take over the space a removed group leaves.
    void fill_gap(Fl_Group* window, int gx, int gy, int gw, int gh);
    // Computes tab widths, strip and stacked panels; true when the tabs overflow the strip.
    bool tab_positions();
    // No view of kind 0 or 2 among the children.
    bool home_allowed();
    // The tab whose close or home mark holds the point; -1 when none.
    int close_mark_at(int ex, int ey);
    int home_mark_at(int ex, int ey);

    int mode() const { return mode_; }
    int tab_width() const { return tabWidth_; }
    int strip_x() const { return stripX_; }
    int strip_w() const { return stripW_; }
    int first_tab() const { return firstTab_; }
    int last_first_tab() const { return lastFirstTab_; }
    int panel_top(int i) const { return panels_[i][0]; }
    int panel_height(int i) const { return panels_[i][1]; }
    int dragged_divider() const { return draggedDivider_; }

    int maxTabWidth = 200;
    bool removeWhenEmpty = true;
    bool keepWhenEmpty = false;

protected:
    // Where the shown tab's content is drawn; an area with scroll bars leaves them out.
    virtual void content_box(int& cx, int& cy, int& cw, int& ch);
    int StripTop() const;
    int ContentTop() const { return y() + kTabStripHeight * (mode_ + 1); }
    int MarkX(int tabIndex, bool home) const;
    void draw_tab(int tabIndex, Fl_Widget* tab, int tx, int ty, int tw, bool shown);
    void draw_mark(int tabIndex, int mx, int my, bool home, bool shown, bool hovered);
    // Divider drag step; 2 while moved, 0 when undone.
    int DragDivider(int dy);
    int HandleRelease();

    Fl_Widget* push_ = nullptr;
    int wantedWidth_ = 50;
    int stripX_;
    int stripY_;
    int stripW_;
    int panelHeight_ = 0;
    int firstTab_ = 0;
    int lastFirstTab_ = 0;
    int laidOutHeight_ = 0;
    int stacked_;
    int markSize_ = 18;
    bool overClose_ = false;
    bool overHome_ = false;
    int hoveredTab_ = -1;
    int mode_;
    int draggedDivider_ = -1;
    int lastMouseX_ = 0;
    int lastMouseY_ = 0;
    int laidOutCount_ = 0;
    std::array<std::array<int, 2>, kMaxStackedPanels> panels_{};
    int tabWidth_;
    bool delivering_ = false;  // a drop is being delivered: stacked hit tests use whole panels
};

// kivtoolbar.h — a row of theme icon buttons that swap their pictures after a theme change.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Pack.H>

class KIVIconButton : public Fl_Button {
public:
    KIVIconButton(int x, int y, int w, int h, int pair) : Fl_Button(x, y, w, h), iconPair(pair) {}
    int iconPair;   // pair index into the themed icon table
};

class KIVToolBar : public Fl_Pack {
public:
    KIVToolBar(int x, int y, int w, int h);

    // Adds a button showing the pair's member for the current theme.
    KIVIconButton* AddButton(int pair, const char* tooltip, Fl_Callback* callback, void* data);
    // Gives every icon button the member of its pair for the current theme.
    void UpdateIcons();
    // Lays the shown buttons out left to right from `left`, in as many rows as a width of `width`
    // needs, the last row ending at `bottom`, and takes the rows' box; from then on the bar keeps
    // these rows. Returns where the last row ends on the right.
    int WrapInto(int left, int bottom, int width);

    Fl_Boxtype buttonBox = FL_NO_BOX;
    Fl_When buttonWhen = FL_WHEN_RELEASE;

protected:
    void draw() override;

private:
    bool wrapped_ = false;
};

// kivbusywindow.h — the one busy window: a message with a bouncing block, or a message for a while.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

class KIVBusyBox : public Fl_Box {
public:
    using Fl_Box::Fl_Box;
    void draw() override;

    // 0 idle; 1 or -1 the block moves right or left each tick; above 1 a message for that many ticks.
    int mode = 0;
    // The block's step 0..9, or the ticks a timed message has been shown.
    int position = 0;
};

class KIVBusyWindow : public Fl_Window {
public:
    KIVBusyWindow();
    ~KIVBusyWindow() override;

    Fl_Box* message = nullptr;
    KIVBusyBox* busyBox = nullptr;
};

// Any thread. A text with ticks 0 shows it with the bouncing block (a running block goes on);
// with ticks above 0 the text alone for that many ticks; null hides the window at the next tick.
void ShowBusyMessage(const char* text, int ticks);

// The user-interface tick: shows, animates and hides the window as the last message asks.
void BusyWindowTick();

// The window, built on first use on the user-interface thread.
KIVBusyWindow& BusyWindow();

// busmonitorsearch.h — the bus monitor's search window: finds a text in the lines, marks and counts the hits, steps between them.
#pragma once

#include <cstdint>
#include <vector>

#include <FL/Fl_Double_Window.H>

class BusMonitor;
class Fl_Button;
class Fl_Check_Button;
class KIVInput;
class KIVLabel;

class BusMonitorSearch : public Fl_Double_Window {
public:
    // Stands at its stored place, else mid-screen; not shown.
    explicit BusMonitorSearch(BusMonitor& monitor);
    ~BusMonitorSearch() override;

    // Shown with the focus, searched at once for what the input still holds; returns once
    // hidden, with the result emptied and every mark taken out.
    void ShowAndWait();
    // Marks every line holding the input's text, counts them and makes the first the current hit.
    void Search();
    // Moves the current hit; past either end an information box says there is none.
    void Step(bool forward);
    // Takes every mark out of the lines; no hits.
    void ClearHits();

    const std::vector<int>& Hits() const { return hits_; }
    int CurrentHit() const { return current_; }

    KIVInput* input = nullptr;
    KIVLabel* result = nullptr;
    Fl_Check_Button* matchCase = nullptr;
    Fl_Check_Button* wholeWords = nullptr;
    Fl_Button* backButton = nullptr;
    Fl_Button* forwardButton = nullptr;

private:
    static void cb_input(Fl_Widget*, void* self);
    static void cb_searchTimer(void* self);
    static void cb_option(Fl_Widget*, void* self);
    static void cb_step(Fl_Widget* button, void* self);
    void ShowCurrentHit();
    void MarkLine(int line, std::uint8_t marks);
    bool LineExists(int line) const;

    BusMonitor& monitor_;
    std::vector<int> hits_;   // line numbers from 1
    int current_ = -1;
};

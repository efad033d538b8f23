// busmonitorsearch.h — the bus monitor's search window: finds a text in the lines, marks and counts the hits, steps between them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <FL/Fl_Double_Window.H>

class BusMonitorBrowser;
class Fl_Button;
class Fl_Check_Button;
class KIVInput;
class KIVLabel;
class MonitorLines;

class BusMonitorSearch : public Fl_Double_Window {
public:
    // Over the panel's lines and list; stands at its stored place, else mid-screen; not shown.
    // Showing a hit pauses a running list through `pause`, the panel's pause, so the hit stays in view.
    BusMonitorSearch(MonitorLines& lines, BusMonitorBrowser& browser, std::function<void()> pause);
    ~BusMonitorSearch() override;

    // Shown with the focus, searched at once for what the input still holds; returns once
    // hidden, with the result emptied and every mark taken out.
    void ShowAndWait();
    // Marks every line holding the input's text, counts them and makes the first the current hit.
    // A long list is searched in slices, one in each turn of the event loop, the count shown
    // as it grows; a new search, a closed window or a changed option ends the one running.
    void Search();
    bool Searching() const { return nextLine_ > 0; }
    // The lines were built anew: a running search starts again.
    void LinesReplaced();
    // `count` lines went from the front of the list: the hits and a running search follow.
    void LinesDropped(int count);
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
    static void cb_searchStep(void* self);
    void ContinueSearch();
    bool SearchSlice();
    void StopSearch();
    void ShowCurrentHit();
    void MarkLine(int line, std::uint8_t marks);
    bool LineExists(int line) const;

    MonitorLines& lines_;
    BusMonitorBrowser& browser_;
    std::function<void()> pause_;
    std::vector<int> hits_;   // line numbers from 1
    int current_ = -1;
    // The running search: what it looks for and the next line it looks at (0: none runs).
    std::string text_;
    bool matchCase_ = true;
    bool wholeWords_ = true;
    int nextLine_ = 0;
};

// diagnosticwindow.h — the diagnosis of the whole bus: every module or every coupler with the values it reports about itself and the bus, swept every 180 s or on demand.
#pragma once

#include <string>
#include <vector>

#include <FL/Fl_Double_Window.H>

#include "kivelements/screenplace.h"
#include "ui/services/toolwindows.h"

class Fl_Button;
class Fl_Choice;
class Fl_Widget;
class DiagnosticTable;
class KIVProgressBar;

// Made once and kept for the run; shown at every open, registered only while online.
class Diagnostic : public Fl_Double_Window, public UpdateIntervalWindow {
public:
    Diagnostic(const std::string& title, int x, int y);
    ~Diagnostic() override;

    void Show() override { ShowOnScreen(*this); }
    // The sweep: flag 1 (the refresh button) takes the segments being read as well.
    void Update(int flag, GatheredRequests& requests) override;
    void RefreshView() override;
    void HideWindow() override { hide(); }
    void hide() override;
    void resize(int x, int y, int w, int h) override;

    Fl_Choice* modeChoice = nullptr;
    Fl_Button* refreshButton = nullptr;
    KIVProgressBar* progress = nullptr;
    DiagnosticTable* table = nullptr;

private:
    static void cb_mode(Fl_Widget* widget, void* data);
    static void cb_refresh(Fl_Widget* widget, void* data);

    // Written by the sweep and read by the refresh, both under the window mutex.
    std::vector<std::uint8_t> segments_;
    int sweepTotal_ = 0;
    int mode_ = 0;   // the choice's index, copied for the update thread
};

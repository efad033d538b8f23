// recordingprogresswindow.h — the window that follows a large recording's load or save: how far it has come, and cancel.
#pragma once

#include <FL/Fl_Double_Window.H>

class Fl_Box;
class Fl_Button;
class KIVProgressBar;
class MonitorFileJob;

class RecordingProgressWindow : public Fl_Double_Window {
public:
    // Titled by the text `titleText`; the progress reads the text `progressTextNumber` with the items done and
    // the items to do.
    RecordingProgressWindow(int titleText, int progressTextNumber);
    ~RecordingProgressWindow() override;

    // Modal over the main window until the job's thread has ended, showing how far it came;
    // the tick and the drawing go on meanwhile. False when the user cancelled (the button or
    // Escape): the caller then leaves things as they were.
    bool WaitFor(MonitorFileJob& job);

    KIVProgressBar* bar = nullptr;
    Fl_Box* progressText = nullptr;
    Fl_Button* cancelButton = nullptr;

private:
    static void cb_cancel(Fl_Widget*, void* self);
    void ShowProgress();

    int progressTextNumber_;
    MonitorFileJob* job_ = nullptr;
    bool cancelled_ = false;
};

// The window while a load or a save runs, else null.
RecordingProgressWindow* OpenRecordingProgressWindow();

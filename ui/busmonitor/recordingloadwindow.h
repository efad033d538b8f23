// recordingloadwindow.h — the window that follows a large recording's load: how far it has come, and cancel.
#pragma once

#include <FL/Fl_Double_Window.H>

class Fl_Box;
class Fl_Button;
class KIVProgressBar;
class MonitorRecordingLoader;

class RecordingLoadWindow : public Fl_Double_Window {
public:
    RecordingLoadWindow();
    ~RecordingLoadWindow() override;

    // Modal over the main window until the loader's thread has ended, showing the telegrams
    // read so far; the tick and the drawing go on meanwhile. False when the user cancelled
    // (the button or Escape): the caller then leaves the monitor as it was.
    bool WaitFor(MonitorRecordingLoader& loader);

    KIVProgressBar* bar = nullptr;
    Fl_Box* progressText = nullptr;
    Fl_Button* cancelButton = nullptr;

private:
    static void cb_cancel(Fl_Widget*, void* self);
    void ShowProgress();

    MonitorRecordingLoader* loader_ = nullptr;
    bool cancelled_ = false;
};

// The window while a load runs, else null.
RecordingLoadWindow* OpenRecordingLoadWindow();

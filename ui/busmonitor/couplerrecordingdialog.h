// couplerrecordingdialog.h — the dialog of the coupler's own recording: read it out, end the read-out, set what it records.
#pragma once

#include <array>

#include <FL/Fl_Double_Window.H>

class Fl_Check_Button;
class KIVIndexedInput;

class CouplerRecordingDialog : public Fl_Double_Window {
public:
    // Built with the coupler's short type name in the title; the children's order is fixed.
    explicit CouplerRecordingDialog(int hardwareType);

    // Shows the settings the coupler reported (all off and " - " when it did not answer).
    void ShowSettings(int segment);

    Fl_Check_Button* restrictModules = nullptr;
    std::array<Fl_Check_Button*, 4> recordingBits{};
    std::array<KIVIndexedInput*, 4> moduleInputs{};

private:
    static void cb_startCouplerReadout(Fl_Widget*, void*);
    static void cb_stopCouplerReadout(Fl_Widget*, void*);
    static void cb_restrictModules(Fl_Widget* button, void* dialog);
    static void cb_pickRecordingModule(Fl_Widget* input, void* index);
    static void cb_applyRecordingSettings(Fl_Widget*, void* dialog);
    void ShowModuleInput(KIVIndexedInput& input, int segment, int module);

    int segment_ = 0;
};

// Asks the coupler for its settings, waits up to half a second for them, shows the dialog and
// returns once it has been hidden. While one is open a second call returns at once.
void ShowCouplerRecordingDialog(int segment, int hardwareType);
// The dialog while it is open, else null.
CouplerRecordingDialog* OpenCouplerRecordingDialog();

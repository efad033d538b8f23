// moduleoutcurve.h — the window in which the user draws a module's user dimming curve, loads it from a curve file or saves it as one.
#pragma once

#include <string>

#include <FL/Fl_Double_Window.H>

#include "common/dimmingcurves.h"

class Fl_Button;
class Fl_Spinner;
class KIVCurveButton;
class KIVIndexChoice;
class ModuleOutputs;

class ModuleOutCurve : public Fl_Double_Window {
public:
    // The owner's user curve is what the user-curve source shows again.
    ModuleOutCurve(int x, int y, const DimmingCurve& curve, ModuleOutputs* owner);

    void SelectPoint(int index);
    // Replaces the points by a built-in curve, the owner's user curve or a curve file.
    void LoadCurve(int source);
    void OnCurveDrawn(int data);
    void OnPointSpinner();
    void OnValueSpinner();
    void OnSourceChoice();
    void OnCloseButton(bool ok);
    void OnClearButton();

    ModuleOutputs* owner = nullptr;
    bool result = false;   // closed with OK
    KIVCurveButton* curve = nullptr;
    Fl_Spinner* pointSpinner = nullptr;
    Fl_Spinner* valueSpinner = nullptr;
    KIVIndexChoice* source = nullptr;
    Fl_Button* saveButton = nullptr;
};

// The folder of the curve files, created when missing; false (after telling the user when the
// folder cannot be made) without one.
bool DimmingCurveFolder(std::string& folder);
// Asks for a file name and writes the points there; nothing without points.
void SaveDimmingCurve(const KIVCurveButton& curve);

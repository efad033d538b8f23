// moduleoutcurve.h — the window in which the user draws a module's user dimming curve, loads it from a curve file or saves it as one.
#pragma once

#include <string>

#include <FL/Fl_Double_Window.H>

#include "common/dimmingcurves.h"

class Fl_Button;
class Fl_Spinner;
class KIVCurveButton;
class KIVIndexChoice;

class ModuleOutCurve : public Fl_Double_Window {
public:
    // Starts on the owner's user curve, which the user-curve source shows again as it is then;
    // the curve must outlive the window.
    ModuleOutCurve(int x, int y, const DimmingCurve& userCurve);

    void SelectPoint(int index);
    // Replaces the points by a built-in curve, the owner's user curve or a curve file.
    void LoadCurve(int source);
    void OnCurveDrawn(int data);
    void OnPointSpinner();
    void OnValueSpinner();
    void OnSourceChoice();
    void OnCloseButton(bool ok);
    void OnClearButton();

    const DimmingCurve& ownerCurve;   // the owner's user curve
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

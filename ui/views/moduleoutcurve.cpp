// moduleoutcurve.cpp — the dimming-curve editor: drawing, point and value spinners, curve sources and curve files.
#include "ui/views/moduleoutcurve.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Spinner.H>

#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/projectsfolder.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivcurvebutton.h"
#include "platform/pathtext.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/filechooser.h"
#include "ui/kit/messageboxes.h"
#include "ui/views/viewstexts.h"

namespace {

// Edits one dimming curve as a drawing, with one spinner that marks a point and another that sets
// its value. The points live in the curve widget; the spinners, the source choice and the buttons
// reach it through callbacks that find the window from their widget. Drawing updates the spinners,
// and a typed value redraws the curve. The owner's curve is only read here, so the code that opens
// the window has to copy the points itself once the window has closed with its result set.
constexpr int kCurveSpinnerMax = 254;

// The cast holds only for widgets placed directly in the editor window, because window() gives the
// nearest enclosing window.
ModuleOutCurve* CurveEditorOf(Fl_Widget* widget) { return static_cast<ModuleOutCurve*>(widget->window()); }

void cb_curveDrawn(Fl_Widget* w, void* data)
{
    CurveEditorOf(w)->OnCurveDrawn(DataAsIndex(data));
}
void cb_curvePointSpinner(Fl_Widget* w, void*) { CurveEditorOf(w)->OnPointSpinner(); }
void cb_curveValueSpinner(Fl_Widget* w, void*) { CurveEditorOf(w)->OnValueSpinner(); }
void cb_curveSource(Fl_Widget* w, void*) { CurveEditorOf(w)->OnSourceChoice(); }
void cb_curveSave(Fl_Widget* w, void*) { SaveDimmingCurve(*CurveEditorOf(w)->curve); }
// The data pointer serves only as a yes or no: the OK button passes itself, Cancel passes null.
void cb_curveClose(Fl_Widget* w, void* ok) { CurveEditorOf(w)->OnCloseButton(ok != nullptr); }
void cb_curveClear(Fl_Widget* w, void*) { CurveEditorOf(w)->OnClearButton(); }

Fl_Spinner* AddCurveSpinner(int x, int labelText, int maximum, Fl_Callback* callback)
{
    // FLTK adds a new widget to the group that is open, here the window under construction, which
    // then owns and deletes the spinner.
    auto* spinner = new Fl_Spinner(x, 456, 50, 18);
    spinner->copy_label(LangText(labelText).c_str());
    spinner->type(FL_INT_INPUT);
    spinner->range(0, maximum);
    spinner->step(1);
    spinner->value(0);
    spinner->callback(callback);
    return spinner;
}

// A chosen curve file name in the folder, with the curve extension; false when none was chosen.
bool ChooseCurveFile(int titleText, std::string& path)
{
    std::string folder;
    if (!DimmingCurveFolder(folder))
        return false;
    std::string start = folder + "/";
    if (!ShowFileChooser(start, kDimmingCurvePattern, LangText(titleText).c_str(), path) || path.empty())
        return false;
    // The extension is set before the path is returned, so the caller's check for an existing file
    // looks at the name that is really read or written.
    ReplaceFileExtension(path, kDimmingCurveExtension);
    return true;
}

}  // namespace

bool DimmingCurveFolder(std::string& folder)
{
    std::string documents;
    if (!GetDocumentsFolder(documents))
        return false;
    folder = JoinPath(documents, kDimmingCurveFolder);
    if (!IsFolder(folder) && !CreateFolder(folder)) {
        ShowCreateFolderError(folder);
        return false;
    }
    return true;
}

void SaveDimmingCurve(const KIVCurveButton& curve)
{
    // The point count and the storage are separate, so the smaller one keeps the write inside the
    // stored points.
    const int count = std::min(curve.pointCount, static_cast<int>(curve.points.size()));
    if (count <= 0)
        return;
    std::string path;
    if (!ChooseCurveFile(Text::kDimmingTables, path))
        return;
    std::error_code error;
    // With an error code, exists() does not throw; a failed check counts as no file, and the write
    // then reports its own failure.
    if (std::filesystem::exists(path, error)) {
        const std::string question = "<" + path + "> " + LangText(Text::kExistsOverwrite);
        // Answer 0 is the first button, Yes; with any other answer the existing file stays as it
        // is.
        if (AskQuestion(LangText(Text::kDimmingCurve).c_str(), question, LangText(Text::kYes).c_str(),
                        LangText(Text::kNo).c_str(), nullptr, 1) != 0)
            return;
    }
    if (const int failure = WriteDimmingCurveFile(path, {curve.points.data(), static_cast<std::size_t>(count)});
        failure != 0)
        ShowFileWriteError(path, failure);
}

ModuleOutCurve::ModuleOutCurve(int x, int y, const DimmingCurve& userCurve)
    : Fl_Double_Window(x, y, 700, 480), ownerCurve(userCurve)
{
    copy_label(LangText(Text::kDimmingCurve).c_str());
    AddDialogTopBar(700);
    curve = new KIVCurveButton(0, 4, 700, 440);
    curve->box(FL_THIN_DOWN_BOX);
    curve->editable = true;
    curve->pointCount = kCurvePoints;
    curve->SetCurve(ownerCurve);
    curve->markedPoint = 0;
    curve->callback(cb_curveDrawn);
    pointSpinner = AddCurveSpinner(60, Text::kCurvePoint, kCurvePoints - 1, cb_curvePointSpinner);
    valueSpinner = AddCurveSpinner(170, Text::kValue_303, kCurveSpinnerMax, cb_curveValueSpinner);
    source = new KIVIndexChoice(300, 456, 100, 18, LangText(Text::kCurveSource).c_str());
    for (int listed : kListedDimmingCurves)
        source->AddItem(listed,
                        listed == kUserDimmingCurve ? LangText(Text::kUser) : BuiltInDimmingCurveName(listed));
    source->AddItem(kFileDimmingCurve, LangText(Text::kFile));
    source->SelectValue(kUserDimmingCurve);
    source->callback(cb_curveSource);
    saveButton = new Fl_Button(410, 456, 80, 18);
    saveButton->copy_label(LangText(Text::kCurveSave).c_str());
    saveButton->callback(cb_curveSave);
    auto* ok = new KIV_Button_shortcut(495, 456, 40, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(cb_curveClose, ok);
    auto* esc = new Fl_Button(540, 456, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(cb_curveClose, nullptr);
    auto* clear = new Fl_Button(625, 456, 65, 18);
    clear->copy_label(LangText(Text::kDelete).c_str());
    clear->shortcut(FL_Delete);
    clear->callback(cb_curveClear);
    end();
    // Comes last because it uses both the curve and the value spinner, which must exist by then.
    SelectPoint(0);
}

void ModuleOutCurve::SelectPoint(int index)
{
    // An index equal to the point count is allowed: it marks the place after the last point. With
    // 5 points, 0 to 4 show their values, while 5 shows 0 and becomes a real point once
    // OnValueSpinner stores a value there.
    if (index < 0 || index > curve->pointCount)
        return;
    curve->markedPoint = index;
    curve->redraw();
    const bool held = index < curve->pointCount && index < static_cast<int>(curve->points.size());
    valueSpinner->value(held ? curve->points[static_cast<std::size_t>(index)] : 0);
}

void ModuleOutCurve::OnCurveDrawn(int data)
{
    // The data is the point times 256 plus the value, so 2565 sets point 10 and value 5. Setting a
    // spinner from code does not run its callback, so this does not loop back into the drawing.
    pointSpinner->value(data / 256);
    valueSpinner->value(data % 256);
}

void ModuleOutCurve::OnPointSpinner() { SelectPoint(static_cast<int>(pointSpinner->value())); }

void ModuleOutCurve::OnValueSpinner()
{
    const int index = curve->markedPoint;
    if (index < 0)
        return;
    if (index >= curve->pointCount) {
        // Storage has to grow before the write below. Marking index 5 of a 5-point curve reserves
        // 6 points and raises the count to 6.
        curve->ReservePoints(index + 1);
        curve->pointCount = index + 1;
    }
    curve->points[static_cast<std::size_t>(index)] = static_cast<int>(valueSpinner->value()) & 0xFF;
    curve->redraw();
}

void ModuleOutCurve::OnSourceChoice() { LoadCurve(source->GetSelectedValue()); }

void ModuleOutCurve::LoadCurve(int chosen)
{
    if (chosen != kFileDimmingCurve) {
        // The user entry reads the owner's curve through the reference, so choosing it drops the
        // points drawn in this window.
        curve->SetCurve(chosen == kUserDimmingCurve ? ownerCurve : BuiltInDimmingCurve(chosen));
        curve->redraw();
        return;
    }
    std::string path;
    if (!ChooseCurveFile(Text::kLoadCurve, path))
        return;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    // The file is read into a local curve, so a failed read leaves the drawn points untouched.
    DimmingCurve read{};
    if (const int failure = ReadDimmingCurveFile(path, read); failure != 0) {
        // A file of another shape has no reason the system could give: the user reads what it is.
        if (failure == EINVAL)
            Ui().ShowMessageBox(MessageKind::Warning, "<" + path + ">\n" + LangText(Text::kFileCouldNotBeRead),
                                LangText(Text::kFileIsDamagedOrIsNotCurve));
        else
            ShowFileReadError(path, failure);
        return;
    }
    curve->SetCurve(read);
    curve->pointCount = kCurvePoints;
    curve->redraw();
}

void ModuleOutCurve::OnCloseButton(bool ok)
{
    // The result is set before hiding, because hiding is what lets the opener's modal loop end and
    // look at it.
    result = ok;
    hide();
}

void ModuleOutCurve::OnClearButton()
{
    // Clearing sets the existing points to zero and keeps their number, again limited to what is
    // stored.
    const int count = std::min(curve->pointCount, static_cast<int>(curve->points.size()));
    std::fill_n(curve->points.begin(), count, 0);
    curve->redraw();
}

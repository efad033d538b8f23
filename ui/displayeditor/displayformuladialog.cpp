// displayformuladialog.cpp — one row of labels and number fields spelling the formula, a switch and OK.
#include "ui/displayeditor/displayformuladialog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>

#include "common/languagetext.h"
#include "kivelements/dialogframe.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivinput.h"
#include "ui/displayeditor/displayeditortexts.h"
#include "ui/displayeditor/wkxbeditorobj.h"

namespace {

// Edits the coefficients of a formula in a small modal window and writes them back only when OK is
// pressed. The two public functions hand RunFormulaDialog a width, a title and the label texts
// that go between the fields. One number field follows each label, so the number of labels decides
// how many coefficients can be edited. Closing the window another way returns false and leaves the
// formula as it was.
constexpr int kFormulaFieldWidth = 100;
constexpr double kNoFormulaValue = -1.0e300;   // never shown empty

// The labels between the fields: before A, between A and B, and (exponential) between B and C.
bool RunFormulaDialog(DisplayFormula& formula, int width, int title, const std::vector<const char*>& joints)
{
    ClosePopupMenus();
    Fl_Double_Window window(width, 80);
    window.copy_label(LangText(title).c_str());
    AddDialogTopBar(width);
    std::array<double*, 3> values{&formula.a, &formula.b, &formula.c};
    std::vector<KIVInput*> fields;
    int x = 5;
    for (std::size_t i = 0; i < joints.size(); ++i) {
        // The width is estimated at 6 pixels a character plus 4. "f(x) = " has 7 characters and
        // gets 46, so the first field of the linear dialog starts at 5 + 46 = 51.
        const int labelWidth = static_cast<int>(std::string(joints[i]).size()) * 6 + 4;
        // Fl_Box keeps the label pointer without copying the text, so the joints must outlive the
        // window. The string literals passed below do.
        auto* label = new Fl_Box(x, 8, labelWidth, 18, joints[i]);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        x += labelWidth;
        auto* field = new KIVInput(x, 8, kFormulaFieldWidth, 18);
        field->numeric = true;
        field->allowDecimals = true;
        SetInputDouble(field, *values[i], kNoFormulaValue, "%0.4f");
        fields.push_back(field);
        x += kFormulaFieldWidth;
    }
    auto* off = new Fl_Check_Button(5, 32, 200, 18);
    off->copy_label(LangText(Text::kUseFormula).c_str());
    // The check holds the inverse of formula.on: ticked means off. The same inversion is undone
    // when the result is taken.
    off->value(formula.on ? 0 : 1);
    bool accepted = false;
    auto* ok = new KIV_Button_shortcut(width - 150, 58, 70, 18, "OK");
    MakeOkButton(*ok);
    ok->callback([](Fl_Widget* button, void* flag) {
        *static_cast<bool*>(flag) = true;
        button->window()->hide();
    }, &accepted);
    auto* close = new Fl_Button(width - 75, 58, 70, 18);
    close->copy_label(LangText(Text::kFormula).c_str());
    MakeEscButton(*close);
    close->callback(HideWindowCallback);
    window.end();
    PlaceDialog(window, DialogPlace::OnWorkArea);
    RunModalLoop(window);
    if (!accepted)
        return false;
    // C is cleared first, so two fields leave it at 0, while a third field overwrites it in the
    // loop.
    formula.c = 0;
    for (std::size_t i = 0; i < fields.size(); ++i)
        *values[i] = GetInputDouble(fields[i], 0);
    formula.on = off->value() == 0;
    return true;
}

}  // namespace

bool ShowLinearFormulaDialog(DisplayFormula& formula)
{
    return RunFormulaDialog(formula, 300, Text::kLinearFormula, {"f(x) = ", " * x + "});
}

bool ShowExponentialFormulaDialog(DisplayFormula& formula)
{
    return RunFormulaDialog(formula, 450, Text::kTableFormula, {"f(x) = e^( ", " * x + ", " ) + "});
}

// displayformuladialog.h — the dialogs that edit the scaling formula of a value a display row shows.
#pragma once

struct DisplayFormula;

// f(x) = A x + B; C becomes 0. True after "OK", which takes the numbers and the check.
bool ShowLinearFormulaDialog(DisplayFormula& formula);
// f(x) = e^(A x + B) + C.
bool ShowExponentialFormulaDialog(DisplayFormula& formula);

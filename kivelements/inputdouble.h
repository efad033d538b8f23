// inputdouble.h — puts decimal numbers into text fields and reads them back.
#pragma once

class Fl_Input_;

// The number printed with the printf format ("%f" when null); an empty field when the number
// equals the no-value marker (for example -1000.0).
void SetInputDouble(Fl_Input_* field, double number, double noValue, const char* format);

// The default for an empty field; else the first 50 characters with commas read as points.
// Text that is no number reads as 0.
double GetInputDouble(const Fl_Input_* field, double defaultValue);

// gaugevalues.h — a gauge's raw 16-bit limit as the editor shows it in the program-wide gauge unit.
#pragma once

// The shown number for the unit (temperatures 1 and 12 take the 1000 offset, light 5 is
// exponential, percentages 6 and 7 stop at 100); stepFlag doubles percentages instead of halving.
double GaugeShownValue(int unit, unsigned raw, bool stepFlag);

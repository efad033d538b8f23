// gaugevalues.cpp — the gauge limits' raw values read in a unit.
#include "common/gaugevalues.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps a raw limit to its displayed number through one switch on the unit; units without a case
// show the raw value unchanged.
constexpr unsigned kLightRawCap = 1152;
constexpr double kPercentCap = 100;

}  // namespace

double GaugeShownValue(int unit, unsigned raw, bool stepFlag)
{
    const double r = raw;
    switch (unit) {
    case 1:
    case 12: return (r - 1000) / 10;
    // Raw 200 gives floor(e^2) = 7; from 1152 upward the result stays constant.
    case 5: return std::floor(std::exp(std::min(raw, kLightRawCap) / 100.0));
    case 6: return std::min(stepFlag ? r * 2 : r * 0.5, kPercentCap);
    case 7: return std::min(r, kPercentCap);
    case 9: return r / 10;
    case 10: return r / 400;
    case 11:
    case 13: return r / 100;
    default: return r;
    }
}

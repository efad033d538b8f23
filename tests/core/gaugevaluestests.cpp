// gaugevaluestests.cpp — a gauge's raw limits read in each unit.
#include <gtest/gtest.h>

#include "common/gaugevalues.h"

namespace {

// Runs rows of unit, raw value and step flag through GaugeShownValue and compares the number
// shown; a failing row is named by its unit and raw value.
struct GaugeCase {
    int unit;
    unsigned raw;
    bool stepFlag;
    double shown;
};

TEST(GaugeValues, RawValuesReadInTheUnit)
{
    // Unit 1 fits (raw - 1000) / 10: 1200 gives 20, 990 gives -1. Unit 5 gives 100709 for both
    // 1152 and 60000.
    const GaugeCase cases[] = {
        {1, 1200, false, 20},     {1, 990, false, -1},      {12, 1205, false, 20.5},
        {9, 1200, false, 120},    {5, 1152, false, 100709}, {5, 60000, false, 100709},
        {5, 0, false, 1},         {6, 150, false, 75},      {6, 150, true, 100},
        {6, 30, true, 60},        {7, 250, false, 100},     {10, 800, false, 2},
        {11, 250, false, 2.5},    {13, 250, false, 2.5},    {0, 65535, false, 65535},
        {8, 17, false, 17},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " raw " << c.raw);
        EXPECT_DOUBLE_EQ(GaugeShownValue(c.unit, c.raw, c.stepFlag), c.shown);
    }
}

}  // namespace

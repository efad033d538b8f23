// holidayregions.cpp — the German federal states whose public holidays the holiday table fills in, by their own names.
#include "ui/iport/iporttimerholiday.h"

namespace {

constexpr HolidayRegion kHolidayRegions[] = {
    {0xFFFFB, nullptr},   // every region except the Augsburg city holiday
    {1, "Baden-Württemberg"},
    {2, "Bayern"},
    {4, "Bayern (Augsburg)"},
    {8, "Bayern (katholisch)"},
    {16, "Berlin"},
    {32, "Brandenburg"},
    {64, "Bremen"},
    {128, "Hamburg"},
    {256, "Hessen"},
    {512, "Mecklenburg-Vorpommern"},
    {1024, "Niedersachsen"},
    {2048, "Nordrhein-Westfalen"},
    {4096, "Rheinland-Pfalz"},
    {8192, "Saarland"},
    {0x4000, "Sachsen"},
    {0x8000, "Sachsen (katholisch)"},
    {0x10000, "Sachsen-Anhalt"},
    {0x20000, "Schleswig-Holstein"},
    {0x40000, "Thüringen"},
    {0x80000, "Thüringen (katholisch)"},
};

}  // namespace

std::span<const HolidayRegion> HolidayRegions() { return kHolidayRegions; }

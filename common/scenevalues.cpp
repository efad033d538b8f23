// scenevalues.cpp — the cell texts, typed values and swatch colours of the light-scene table.
#include "common/scenevalues.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "common/decimaltext.h"
#include "common/rampcodes.h"

namespace {

// Translates the raw slot bytes of a light scene into cell texts, editor texts and swatch colours,
// and typed text back into raw values. A table column is first mapped to its slot; the view's mode
// then decides whether the raw value means a ramp code, a hue, a colour temperature or a
// percentage. Most conversions pass through percent, where -1 stands for a missing value. Swatches
// turn percentages into packed RGB, for tunable white by way of a colour map that is built once
// during static initialisation and only read afterwards.
constexpr int kSceneFullStepsRaw = 200;
constexpr int kSceneStepsMax200 = 200;
constexpr int kSceneStepsMax50 = 50;
constexpr int kSceneKelvinBase = 27;     // hundreds of kelvin at 0 percent
constexpr int kSceneKelvinSpan = 33;     // hundreds of kelvin from 0 to 100 percent
constexpr int kSwatchKelvinShift = 9;    // the swatch looks 900 K warmer up than the cell reads

// Percent per raw step: 2 when 50 steps make 100 percent, 0.5 when 200 do.
double SceneStepFactor(bool fiftySteps) { return fiftySteps ? 2.0 : 0.5; }

bool IsSceneRampColumn(const SceneView& view, int column) { return view.mode == kSceneValuesMode && column % 2 == 1; }
bool IsSceneHueColumn(const SceneView& view, int column) { return view.mode == kSceneHsvMode && column == 1; }
bool IsSceneKelvinColumn(const SceneView& view, int column)
{
    return view.mode == kSceneTunableWhiteMode && (column == 2 || column == 5);
}

int SceneHundredsOfPercent(double percent)
{
    // Maps 0 percent to 27 and 100 percent to 60. 50 percent gives 43.5, which lround takes up to
    // 44, so 4400 K.
    return static_cast<int>(std::lround(percent * kSceneKelvinSpan / 100.0 + kSceneKelvinBase));
}

// A typed number as far as it reads as one; 0 when the text starts with none.
double SceneTypedNumber(const std::string& text)
{
    const std::optional<double> read = ReadLeadingNumber(text);
    // An infinite result also becomes 0, so that later casts to int get a finite number.
    return read && std::isfinite(*read) ? *read : 0.0;
}

std::uint32_t PackSceneRgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// Components in percent to a colour; none when any is below zero.
std::optional<std::uint32_t> SceneColourOfPercents(double r, double g, double b)
{
    // Percent times 2.55, reckoned as 255 / 100 so that 100 percent is a whole 255.
    const int red = static_cast<int>(r * 255 / 100);
    const int green = static_cast<int>(g * 255 / 100);
    const int blue = static_cast<int>(b * 255 / 100);
    // ScenePercent's -1 for a missing slot arrives here as -2 after truncation, so one missing
    // component is enough to leave the swatch without a colour.
    if (red < 0 || green < 0 || blue < 0)
        return std::nullopt;
    return PackSceneRgb(std::min(red, 255), std::min(green, 255), std::min(blue, 255));
}

std::optional<std::uint32_t> TunableWhiteSwatch(const SceneView& view, int column, const SceneSlots& slots)
{
    // Column 0 shows the first channel, whose brightness and temperature slots trade places when
    // the view is swapped; the other swatch has fixed slots. This must agree with
    // SceneSlotOfColumn, or the swatch would show other values than the cells beside it.
    const bool first = column == 0;
    const int brightnessSlot = first ? (view.swapped ? 2 : 1) : 4;
    const int kelvinSlot = first ? (view.swapped ? 1 : 2) : 3;
    // A channel without a temperature has no colour of its own, whatever its brightness.
    if (slots[kelvinSlot] == kSceneNoValue)
        return std::nullopt;
    const double kelvinPercent = ScenePercent(slots[kelvinSlot], view.fiftySteps);
    // The map has whole hundreds as keys, so the key is built from rounded hundreds: 0 percent
    // looks up 3600 and 100 percent 6900.
    const int key = (SceneHundredsOfPercent(kelvinPercent) + kSwatchKelvinShift) * 100;
    const auto found = KelvinColourMap().find(key);
    if (found == KelvinColourMap().end())
        return std::nullopt;
    const std::uint32_t colour = found->second;
    double hue = 0;
    double saturation = 0;
    double value = 0;
    RgbToHsv((colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour & 0xFF) / 255.0, hue, saturation,
             value);
    double r = 0;
    double g = 0;
    double b = 0;
    // Hue and saturation come from the temperature's colour, while the channel's brightness
    // replaces the value. A missing brightness enters as -0.01, which at least one component takes
    // over, so SceneColourOfPercents returns none.
    HsvToRgb(hue, saturation, ScenePercent(slots[brightnessSlot], view.fiftySteps) / 100.0, r, g, b);
    return SceneColourOfPercents(r * 100, g * 100, b * 100);
}

// Black-body colours after Tanner Helland's fit of Mitchell Charity's table, components 0..255.
std::array<double, 3> FittedKelvinColour(int kelvin)
{
    // The results may leave 0..255, since the caller clamps only after adding its correction. For
    // blue, 19 and below is settled before the logarithm, whose argument t - 10 must be positive.
    const double t = kelvin / 100.0;
    const double red = t <= 66 ? 255 : 329.698727446 * std::pow(t - 60, -0.1332047592);
    const double green = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661
                                 : 288.1221695283 * std::pow(t - 60, -0.0755148492);
    const double blue = t >= 66 ? 255 : t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    return {red, green, blue};
}

// Rows must ascend and lie a multiple of 100 K apart, because BuildKelvinColourMap walks from row
// to row in steps of 100.
struct KelvinRow {
    int kelvin;
    std::uint8_t r, g, b;
};
// The rows the swatches of 0..100 percent look up, and fixed points of the warm and cold ends.
constexpr KelvinRow kKelvinRows[] = {
    {1000, 255, 56, 0},    {2000, 255, 138, 18},  {2700, 255, 169, 87},  {3000, 255, 180, 107},
    {3600, 255, 199, 143}, {3700, 255, 201, 148}, {3800, 255, 204, 153}, {3900, 255, 206, 159},
    {4000, 255, 209, 163}, {4100, 255, 211, 168}, {4200, 255, 213, 173}, {4300, 255, 215, 177},
    {4400, 255, 217, 182}, {4500, 255, 219, 186}, {4600, 255, 221, 190}, {4700, 255, 223, 194},
    {4800, 255, 225, 198}, {4900, 255, 227, 202}, {5000, 255, 228, 206}, {5100, 255, 230, 210},
    {5200, 255, 232, 213}, {5300, 255, 233, 217}, {5400, 255, 235, 220}, {5500, 255, 236, 224},
    {5600, 255, 238, 227}, {5700, 255, 239, 230}, {5800, 255, 240, 233}, {5900, 255, 242, 236},
    {6000, 255, 243, 239}, {6100, 255, 244, 242}, {6200, 255, 245, 245}, {6300, 255, 246, 247},
    {6400, 255, 248, 251}, {6500, 255, 249, 253}, {6600, 254, 249, 255}, {6700, 252, 247, 255},
    {6800, 249, 246, 255}, {6900, 247, 245, 255}, {8000, 227, 233, 255}, {10000, 207, 218, 255},
    {12000, 195, 209, 255},
};

std::array<double, 3> GivenColour(const KelvinRow& row)
{
    return {static_cast<double>(row.r), static_cast<double>(row.g), static_cast<double>(row.b)};
}

// The given rows stand as they are. Between two of them the fit supplies the shape, and its
// difference from the given rows is interpolated linearly, so every row joins its neighbours.
std::map<int, std::uint32_t> BuildKelvinColourMap()
{
    std::map<int, std::uint32_t> map;
    for (std::size_t i = 0; i + 1 < std::size(kKelvinRows); ++i) {
        const KelvinRow& low = kKelvinRows[i];
        const KelvinRow& high = kKelvinRows[i + 1];
        const std::array<double, 3> lowFit = FittedKelvinColour(low.kelvin);
        const std::array<double, 3> highFit = FittedKelvinColour(high.kelvin);
        const std::array<double, 3> lowGiven = GivenColour(low);
        const std::array<double, 3> highGiven = GivenColour(high);
        // Stops short of the upper row, which the next pass writes as its lower one; the last row
        // has no next pass and is added after the loop.
        for (int kelvin = low.kelvin; kelvin < high.kelvin; kelvin += 100) {
            const double share = static_cast<double>(kelvin - low.kelvin) / (high.kelvin - low.kelvin);
            const std::array<double, 3> fit = FittedKelvinColour(kelvin);
            std::array<int, 3> rgb{};
            for (std::size_t c = 0; c < rgb.size(); ++c) {
                // At share 0 the fitted values cancel and the given colour remains. At 2800,
                // between 2700 and 3000, two thirds of the lower row's difference and one third of
                // the upper's are added.
                const double offset = (lowGiven[c] - lowFit[c]) * (1 - share) + (highGiven[c] - highFit[c]) * share;
                rgb[c] = static_cast<int>(std::lround(std::clamp(fit[c] + offset, 0.0, 255.0)));
            }
            map[kelvin] = PackSceneRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    const KelvinRow& last = kKelvinRows[std::size(kKelvinRows) - 1];
    map[last.kelvin] = PackSceneRgb(last.r, last.g, last.b);
    return map;
}

// Being const and built before main, the map can be read from threads without a lock. Static
// initialisers in other source files must not rely on it, as the order between files is not fixed.
const std::map<int, std::uint32_t> kelvinColourMap = BuildKelvinColourMap();

}  // namespace

int SceneColumnCount(int mode)
{
    switch (mode) {
    case kSceneHsvMode:
    case kSceneRgbMode: return 4;
    case kSceneRgbwMode: return 5;
    case kSceneTunableWhiteMode: return 6;
    default: return 8;
    }
}

bool IsSceneSwatchColumn(int mode, int column)
{
    if (mode == kSceneTunableWhiteMode)
        return column == 0 || column == 3;
    // The range test rests on the numeric order of the mode constants; renumbering them changes
    // which modes have a swatch.
    return mode >= kSceneHsvMode && mode <= kSceneRgbMode && column == 0;
}

int SceneSlotOfColumn(const SceneView& view, int column)
{
    // A swatch is computed from several slots, so it has none of its own and callers must handle
    // -1 before indexing.
    if (IsSceneSwatchColumn(view.mode, column))
        return -1;
    switch (view.mode) {
    // Columns 1, 2 and 3 show hue, saturation and value, which lie in slots 3, 2 and 1.
    case kSceneHsvMode: return 4 - column;
    case kSceneRgbwMode:
    case kSceneRgbMode: return column;
    case kSceneTunableWhiteMode:
        if (column == 1)
            return view.swapped ? 2 : 1;
        if (column == 2)
            return view.swapped ? 1 : 2;
        // The second channel keeps brightness in slot 4 and temperature in slot 3, whatever the
        // swap setting.
        return column == 4 ? 4 : 3;
    default: return column;
    }
}

double ScenePercent(int raw, bool fiftySteps)
{
    if (raw == kSceneNoValue)
        return -1;
    return std::min(raw, kSceneFullStepsRaw) * SceneStepFactor(fiftySteps);
}

int SceneRawOfPercent(double percent, bool fiftySteps)
{
    // The cast cuts off partial steps: 33.3 percent is 66.6 of 200 steps and becomes 66, which
    // reads back as 33.0 percent.
    return static_cast<int>(std::clamp(percent, 0.0, 100.0) / SceneStepFactor(fiftySteps));
}

int SceneKelvinOfPercent(double percent) { return SceneHundredsOfPercent(percent) * 100; }

std::string SceneCellText(const SceneView& view, int column, int raw)
{
    if (raw == kSceneNoValue || IsSceneSwatchColumn(view.mode, column))
        return {};
    if (IsSceneRampColumn(view, column)) {
        const double seconds = GetRampTimeSeconds(static_cast<std::uint8_t>(raw));
        return seconds < 1 ? fmt::format("{:.2f}s", seconds) : fmt::format("{:.0f}s", seconds);
    }
    const double percent = ScenePercent(raw, view.fiftySteps);
    // One percent stands for 4 degrees, so the full circle ends at 90 percent, raw 180 of 200
    // steps.
    if (IsSceneHueColumn(view, column))
        return fmt::format("{:.1f}\u00b0", percent * 4);
    if (IsSceneKelvinColumn(view, column))
        return fmt::format("{:d}k", SceneKelvinOfPercent(percent));
    // Only the values mode drops a zero decimal: raw 100 of 200 steps reads "50%" there and
    // "50.0%" in the other modes, while raw 101 reads "50.5%" in both.
    if (view.mode == kSceneValuesMode && percent == std::floor(percent))
        return fmt::format("{:.0f}%", percent);
    return fmt::format("{:.1f}%", percent);
}

std::string SceneEditorText(const SceneView& view, int column, int raw)
{
    // Tested before the missing value, because an unset temperature opens the editor with the
    // lowest kelvin instead of an empty text.
    if (IsSceneKelvinColumn(view, column))
        return std::to_string(raw == kSceneNoValue ? kSceneLowestKelvin
                                                   : SceneKelvinOfPercent(ScenePercent(raw, view.fiftySteps)));
    if (raw == kSceneNoValue)
        return {};
    if (IsSceneRampColumn(view, column))
        return fmt::format("{:.1f}", GetRampTimeSeconds(static_cast<std::uint8_t>(raw)));
    const double percent = ScenePercent(raw, view.fiftySteps);
    return fmt::format("{:.1f}", IsSceneHueColumn(view, column) ? percent * 4 : percent);
}

int SceneRawOfText(const SceneView& view, int column, const std::string& text)
{
    if (text.empty())
        return kSceneNoValue;
    if (IsSceneRampColumn(view, column)) {
        // A copy, since ParseRampTimeText replaces commas in the text it is given.
        std::string typed = text;
        // This preset survives when the parser refuses the text, and 255 lies above both limits,
        // so unreadable input ends as kSceneNoValue.
        std::uint8_t code = kNoRampTime;
        ParseRampTimeText(typed, code);
        return code > (view.fiftySteps ? kSceneStepsMax50 : kSceneStepsMax200) ? kSceneNoValue : code;
    }
    const double typed = SceneTypedNumber(text);
    // The inverse of the cell text's factor 4: 90 degrees is 22.5 percent, raw 45 of 200 steps.
    if (IsSceneHueColumn(view, column))
        return SceneRawOfPercent(std::clamp(typed, 0.0, 360.0) / 4, view.fiftySteps);
    if (IsSceneKelvinColumn(view, column)) {
        // Rounds to whole hundreds first. 4000 gives 40, then 39.39 percent and raw 78 of 200
        // steps, which SceneKelvinOfPercent shows as 4000 again. Anything below 2700 turns
        // negative and is clamped to raw 0.
        const double hundreds = std::round(typed / 100);
        return SceneRawOfPercent((hundreds - kSceneKelvinBase) / kSceneKelvinSpan * 100, view.fiftySteps);
    }
    return SceneRawOfPercent(typed, view.fiftySteps);
}

std::optional<std::uint32_t> SceneSwatchColour(const SceneView& view, int column, const SceneSlots& slots)
{
    const auto percent = [&](int slot) { return ScenePercent(slots[static_cast<std::size_t>(slot)], view.fiftySteps); };
    switch (view.mode) {
    case kSceneHsvMode: {
        const double hue = percent(3) * 4;
        const double saturation = percent(2);
        const double value = percent(1);
        // Must precede HsvToRgb, which would draw a negative saturation as grey and a negative hue
        // as a real colour.
        if (hue < 0 || saturation < 0 || value < 0)
            return std::nullopt;
        double r = 0;
        double g = 0;
        double b = 0;
        HsvToRgb(hue, saturation / 100, value / 100, r, g, b);
        return SceneColourOfPercents(r * 100, g * 100, b * 100);
    }
    case kSceneRgbwMode: {
        const double white = percent(4);
        double r = percent(1) + white;
        double g = percent(2) + white;
        double b = percent(3) + white;
        // Scales all three by the same amount to keep the hue, where capping each would shift it:
        // 80, 40, 0 with white 40 sums to 120, 80, 40 and becomes 100, 66.7, 33.3.
        if (const double largest = std::max({r, g, b}); largest > 100) {
            r /= largest / 100;
            g /= largest / 100;
            b /= largest / 100;
        }
        return SceneColourOfPercents(r, g, b);
    }
    case kSceneRgbMode: return SceneColourOfPercents(percent(1), percent(2), percent(3));
    case kSceneTunableWhiteMode: return TunableWhiteSwatch(view, column, slots);
    default: return std::nullopt;
    }
}

const std::map<int, std::uint32_t>& KelvinColourMap() { return kelvinColourMap; }

// Takes components of 0..1 and gives the hue in degrees, saturation and value in 0..1. Grey has no
// hue, so it gets 0, which also avoids dividing by a zero spread.
void RgbToHsv(double r, double g, double b, double& hue, double& saturation, double& value)
{
    const double largest = std::max({r, g, b});
    const double smallest = std::min({r, g, b});
    const double spread = largest - smallest;
    value = largest;
    saturation = largest > 0 ? spread / largest : 0;
    if (spread <= 0) {
        hue = 0;
        return;
    }
    if (largest == r)
        hue = 60 * (g - b) / spread;
    else if (largest == g)
        hue = 60 * (2 + (b - r) / spread);
    else
        hue = 60 * (4 + (r - g) / spread);
    // Reds that lean to blue come out negative: 1, 0, 0.5 gives -30, which becomes 330.
    if (hue < 0)
        hue += 360;
}

void HsvToRgb(double hue, double saturation, double value, double& r, double& g, double& b)
{
    if (saturation <= 0) {
        r = g = b = value;
        return;
    }
    // fmod turns 360 into 0, so hues from 0 to 360 fall into sectors 0 to 5. Hue 90 at full
    // saturation and value has sector 1 and fraction 0.5, giving 0.5, 1, 0.
    const double h = std::fmod(hue, 360.0) / 60;
    const int sector = static_cast<int>(std::floor(h));
    const double fraction = h - sector;
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * fraction);
    const double t = value * (1 - saturation * (1 - fraction));
    switch (sector) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
    }
}

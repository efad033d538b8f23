// scenevalues.h — what the cells of a light-scene table show and store: percentages, ramp times, hue, colour temperature and swatch colours.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// The colour modes of a scene table; each shows its own columns over the same output bytes.
enum SceneColourMode : int {
    kSceneValuesMode = 0,
    kSceneHsvMode = 1,
    kSceneRgbwMode = 2,
    kSceneRgbMode = 3,
    kSceneTunableWhiteMode = 4,
};
inline constexpr int kSceneSlotCount = 8;
inline constexpr int kSceneNoValue = 255;
// The byte that no typed temperature gives: a temperature cell without a value opens here.
inline constexpr int kSceneLowestKelvin = 2700;

// One row of the table: the raw bytes the cells show (255 = no value).
using SceneSlots = std::array<int, kSceneSlotCount>;

// How a table shows one scene row: its mode, its module's dimming steps and the channel order of
// tunable white.
struct SceneView {
    int mode = kSceneValuesMode;
    bool fiftySteps = false;
    bool swapped = false;   // channel 1 keeps its temperature in slot 1 and its brightness in slot 2
};

// 8, 4, 5, 4 or 6 columns; any other mode shows the values.
int SceneColumnCount(int mode);
// Columns that paint a colour and take no typing.
bool IsSceneSwatchColumn(int mode, int column);
// The slot a value column shows and edits; -1 for a swatch.
int SceneSlotOfColumn(const SceneView& view, int column);

// Percentage of a raw byte (200 steps: 0.5 per step, 50 steps: 2); -1 for no value.
double ScenePercent(int raw, bool fiftySteps);
// Raw byte of a percentage limited to 0..100, cut to a whole step.
int SceneRawOfPercent(double percent, bool fiftySteps);
// The colour temperature a percentage stands for: 0..100 covers 2700..6000 K in steps of 100 K.
int SceneKelvinOfPercent(double percent);

// What the cell shows for the raw byte; empty for no value.
std::string SceneCellText(const SceneView& view, int column, int raw);
// What the cell editor opens with.
std::string SceneEditorText(const SceneView& view, int column, int raw);
// The raw byte a typed text stores in the cell's slot; an empty text gives 255.
int SceneRawOfText(const SceneView& view, int column, const std::string& text);

// The colour (0x00RRGGBB) a swatch paints for the row; none when a value it needs is missing.
// column picks the tunable-white channel (0 channel 1, 3 channel 2).
std::optional<std::uint32_t> SceneSwatchColour(const SceneView& view, int column, const SceneSlots& slots);

// Colour temperature in kelvin (1000..12000 in steps of 100) to a display colour 0x00RRGGBB.
const std::map<int, std::uint32_t>& KelvinColourMap();

// Hexcone conversions; components 0..1, hue in degrees.
void RgbToHsv(double r, double g, double b, double& hue, double& saturation, double& value);
void HsvToRgb(double hue, double saturation, double value, double& r, double& g, double& b);

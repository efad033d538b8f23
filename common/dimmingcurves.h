// dimmingcurves.h — the built-in dimming curves of the outputs and the curve files the user keeps in "DimmTables".
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int kCurvePoints = 26;
using DimmingCurve = std::array<std::uint8_t, kCurvePoints>;

// What an output's curve byte names: the module's own curve or a built-in one. The curve editor
// adds the file as a fifth source.
enum DimmingCurveKind : int {
    kUserDimmingCurve = 0,
    kLinearDimmingCurve = 1,
    kLedDimmingCurve = 2,
    kHalogenDimmingCurve = 3,
    kFileDimmingCurve = 4,
};

// The curve choices list the built-in curves first, then the module's own curve.
inline constexpr int kListedDimmingCurves[] = {kHalogenDimmingCurve, kLinearDimmingCurve, kLedDimmingCurve,
                                               kUserDimmingCurve};
// The name of a built-in curve (the same in every language); empty for the others.
const char* BuiltInDimmingCurveName(int kind);

// The points of a built-in curve; any value but the fluorescent/LED and halogen curves gives the linear one.
const DimmingCurve& BuiltInDimmingCurve(int kind);

// The folder name below the program's documents folder, and the pattern of its files.
inline constexpr const char* kDimmingCurveFolder = "DimmTables";
inline constexpr const char* kDimmingCurvePattern = "*.dat";
inline constexpr const char* kDimmingCurveExtension = ".dat";

// A curve file: the point count, then every point, each a little-endian signed 32-bit number.
// Reading takes only a whole file of 26 points (levels are limited to 0..255); 0 on success,
// else the system error to report (EINVAL for a file of another shape).
int ReadDimmingCurveFile(const std::string& path, DimmingCurve& curve);
// 0 on success, else the system error; a failed write leaves no partial file behind.
int WriteDimmingCurveFile(const std::string& path, std::span<const int> points);

// variablevalues.h — a variable's 16-bit raw value read as a temperature, lux, percent, volts ... by its value kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Raw value of a variable that holds no value.
inline constexpr std::uint16_t kNoVariableValue = 0xFFFF;
// Live values a sensor reports instead of a reading: in error (two forms), or missing.
inline constexpr std::uint16_t kVariableValueError = 0x7F7F;
inline constexpr std::uint16_t kVariableValueErrorShort = 0x7F00;
inline constexpr std::uint16_t kVariableValueMissing = 0x8181;

// Value kind of a variable's one-byte source code; -2 when the variable takes its value
// from another variable or device.
int GetVariableKindOfSource(std::uint8_t source);

// Raw tenths of a temperature, rounded half up (negative values only truncated), plus
// 1000 with the offset flag.
int TemperatureToRaw(bool offsetFlag, double v);

// Raw value of a percentage limited to 0..100: halved with the flag, else doubled.
int ScaleHumidityValue(bool halvingFlag, double v);

// Raw value of a typed value of a kind (comma or point as decimal point); an empty text
// gives kNoVariableValue, a text that does not read counts as 0. Negative raw values come
// back in two's complement. Fails when the raw value does not fit 16 bits.
std::optional<std::uint16_t> ParseVariableValue(std::string_view text, bool offsetFlag, int kind, bool halvingFlag);

// The display text of a raw value of a kind; empty for kNoVariableValue. Callers that keep
// raw values as signed numbers may pass them sign-extended.
std::string FormatVariableValue(int raw, bool offsetFlag, int kind, bool halvingFlag);

// The text read in one kind and shown in another: the raw value stays the same.
std::string NormalizeVariableValueText(std::string_view text, int parseKind, int formatKind, bool offsetFlag,
                                       bool halvingFlag);

// v taken to a raw value by fromKind and read back by toKind (light at most raw 1152,
// percentages at most 100).
double ConvertVariableValue(int fromKind, int toKind, bool offsetFlag, bool halvingFlag, double v);

// nametables.h — names of type codes, device codes, variables, units, channels and value sources.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Every lookup is pure and may be called from any thread; codes outside a table give the
// table's own fallback ("?", " ", an empty text ...), never a failure. Texts numbered in the
// language table are read when asked, so they follow the loaded language.

// Short ("VF") or long ("KIV-VF") name of a module hardware type; "?" / "UnknownModuleType".
std::string_view GetModuleTypeName(int hardwareType, bool longForm);

// Name of a T-Port device (low byte of the code), or "?".
std::string GetDeviceCodeName(int deviceCode);

// Name of variable number; mode -1 combined ("Var1/TVar"), 0 short ("TVar"), any other long.
std::string GetVariableName(int number, int mode);

// Name of a periphery (I-Port) device type (low byte); variant 1 picks a second wording for
// a few codes. Unknown codes give the empty text.
std::string GetPeripheryName(int code, int variant);

// The value-source codes a periphery device supplies; empty for every other code.
std::span<const std::uint8_t> GetPeripheryChannels(int code);

// The periphery name of the first code whose device the module carries, else the fallback.
// Segment or module 0 skips the look-up. Reads the project under its lock: callers must not hold it.
std::string GetPeripheryNameIfPresent(int segment, int module, std::string_view fallback, int first, int second);

// Display name of a value source of module (segment, module); the unknown-code text with the code for codes
// outside the table. Some names depend on the module's devices (see GetPeripheryNameIfPresent).
std::string GetSensorSourceName(int segment, int module, int code);

// The same name as periphery device deviceType of the module supplies the source: a source either
// of two devices may supply is named after deviceType when it is one of them.
std::string GetDeviceSourceName(int segment, int module, int code, int deviceType);

// Radio (EnOcean) device type name: "EnOcean <text>", or "EnOcean %02X" for unknown types.
std::string GetEnOceanDeviceTypeName(int type);

// Registered radio manufacturer name: empty for id 0, none for ids without a name.
std::optional<std::string> GetEnOceanManufacturerName(int id);

// Up to five channel assignments of radio device entry index, joined by ",". record is the
// radio device list: five 36-byte entries, then the gateway's assignment table at byte 180.
std::string FormatEnOceanChannels(int index, std::span<const std::uint8_t> record);

// Scale unit symbol ("°C") and long name; "?" for unknown codes.
std::string GetUnitSymbol(int unit);
std::string GetUnitLongName(int unit);

// Regulator value source; empty for unknown codes.
std::string GetRegulatorSourceText(int code);

// Channel text of a channel code; mode -1 takes the class from the high nibble alone.
std::string FormatChannelCodeText(int code, int mode);

// Text of a channel mode; the flag picks the second table.
std::string GetChannelModeText(int mode, bool table);

// Step value text ("2" .. "5000"); " " for unknown codes.
std::string GetStepValueText(int code);

// 2 to the power of the code as text for codes 2..8; " " otherwise.
std::string GetPowerOfTwoText(int code);

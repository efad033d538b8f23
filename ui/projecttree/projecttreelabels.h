// projecttreelabels.h — the labels of the project tree's rows: visible columns, then segment and module ids as two hidden fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/services/modulecaption.h"

class AllModuleData;
struct UnprogComponent;

// Which of the optional columns show; Nr and Name always do.
struct TreeColumnsShown {
    bool type = true;
    bool comment = true;
    bool port = true;
};

// A row of the by-name view: up to 12 levels, the last one carrying the row's columns.
inline constexpr std::size_t kTreePathLevels = 12;
using TreePath = std::vector<std::string>;

// "S %3d\t": how a segment row is found again.
std::string SegmentRowPrefix(int shownSegment);
// "%3d\t": how a module row is found again under its segment.
std::string ModuleRowPrefix(int module);

std::string FormatSegmentItem(AllModuleData& model, int segment, const TreeColumnsShown& columns);
std::string FormatModuleItem(AllModuleData& model, int segment, int module, const TreeColumnsShown& columns);
// The label and, through `prefix`, the part that finds the row again (up to the serial).
std::string FormatUnprogrammedItem(const UnprogComponent& component, int segment, const TreeColumnsShown& columns,
                                   std::string& prefix);
// The devices on the module's I-Port slots and port, joined by ",".
std::string FormatPeripheryColumn(AllModuleData& model, int segment, int module);

TreePath ModuleRowPath(AllModuleData& model, int segment, int module, const TreeColumnsShown& columns);
TreePath ComponentRowPath(AllModuleData& model, const UnprogComponent& component, int segment,
                          const TreeColumnsShown& columns);

// "%02X%02X%02X-%02X%02X" of the five serial bytes.
std::string SerialText(const std::array<std::uint8_t, 5>& serial);
// Reads a serial written that way at the start of the text; false when it is none.
bool ParseSerialText(const char* text, std::array<std::uint8_t, 5>& serial);
// The component's serial: bytes 1 to 5 of its serial-number answer.
std::array<std::uint8_t, 5> ComponentSerial(const UnprogComponent& component);

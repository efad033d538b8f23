// viewmodel.h — what the view frame reads and writes in the live model, each access under the model mutex.
#pragma once

#include <cstdint>
#include <string>

// The module's flags AND mask; 0 when the module is missing.
std::uint32_t ViewModuleFlags(int segment, int module, std::uint32_t mask);
void ClearViewModuleFlags(int segment, int module, std::uint32_t bits);
// Tells the user-interface tick that the module changed, so tree and views follow.
void MarkViewModuleChanged(int segment, int module);
// Sets the view kind's bit in the model's clipboard-kind mask.
void SetViewClipboardKind(int kind);
bool ViewClipboardHasKind(int kind);
// Sets the model's unsaved flag.
void MarkModelUnsaved();
// The segment's coupler id, 0 when the segment is missing.
int ViewSegmentCouplerId(int segment);
// The project's segment count.
int ViewSegmentCount();

// What the frame needs from the model and the main window; the program's installation puts its
// answers in place, tests install fakes. A missing one reads nothing (false) and writes nothing.
struct ViewFrameHooks {
    bool (*get)(int segment, int module, std::uint8_t id, std::uint8_t second, std::string& utf8) = nullptr;
    void (*set)(int segment, int module, std::uint8_t id, std::uint8_t second, const std::string& utf8) = nullptr;
    // The OR of the key masks of the module's I-Port devices (low byte table 7, next byte table 8).
    std::uint16_t (*iPortKeyMask)(int segment, int module) = nullptr;
    // Selects the module in the project tree.
    void (*selectModule)(int segment, int module) = nullptr;
};
void SetViewFrameHooks(const ViewFrameHooks& store);
// All four are in place.
bool ViewFrameHooksInstalled();
const ViewFrameHooks& InstalledViewFrameHooks();

// moduleactions.h — the module menu's bus actions on one module: read, read light scenes, ping, program, reboot, send a command.
#pragma once

#include <cstdint>

class Fl_Widget;

// The data word every module-menu action carries: module id in bits 0-7, segment in bits 8-15,
// the entry's argument in bits 16-23 (filter kind, preset position or the other id of a double
// serial), and in bit 24 the request for a full read.
struct ModuleAction {
    int module = 0;
    int segment = 0;
    int argument = 0;
    bool fullRead = false;
};
ModuleAction ReadModuleAction(void* data);
void* ModuleActionData(int segment, int module, int argument = 0, bool fullRead = false);
// The segment byte a telegram or window uses for the segment: 0 for the own segment.
std::uint8_t AddressSegment(int segment);

// Each needs a connection and does nothing without one.
void cb_readModule(Fl_Widget* widget, void* data);
void cb_readModuleLightscene(Fl_Widget* widget, void* data);
void cb_pingModule(Fl_Widget* widget, void* data);
void cb_programModule(Fl_Widget* widget, void* data);
void cb_rebootModule(Fl_Widget* widget, void* data);
void cb_command(Fl_Widget* widget, void* data);
// Programming a module read completely asks again before writing its changes, as in a new run.
void AskAgainBeforeWritingChanges();

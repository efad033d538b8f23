// iportactions.h — the module menu's I-Port actions: read and write every device of a module, fetch its device list anew.
#pragma once

class AllModuleData;
class Fl_Widget;

// A device slot of the module holds a device in use (one of the low 24 bits of its state set).
bool ModuleHasIPortDevices(AllModuleData& model, int segment, int module);
// The module's hardware type and firmware know the device-list request.
bool ModuleSyncsIPortList(int hardwareType, int firmwareDate);

// Action data as for every module-menu action; each needs a connection.
void cb_iPortRead(Fl_Widget* widget, void* data);
void cb_iPortWrite(Fl_Widget* widget, void* data);
void cb_iPortSync(Fl_Widget* widget, void* data);

// moduleidchange.h — the module menu's id changes: a new id from the module dialog, and the two ways out of a serial number found under two ids.
#pragma once

class Fl_Widget;

// Module id in bits 0-7, segment in bits 8-15. Online the module is re-addressed on the bus,
// offline the project's record moves at once.
void cb_changeModuleId(Fl_Widget* widget, void* data);
// Id A in bits 0-7, segment in bits 8-15, id B in bits 16-23: the module answering at A on the
// bus is given the id B.
void cb_newOnlineId(Fl_Widget* widget, void* data);
// The same data: the project's record at A moves to B, where the module answers, and is read fully.
void cb_newOfflineId(Fl_Widget* widget, void* data);

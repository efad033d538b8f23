// componentmenu.h — the menu of an unprogrammed component's row and its actions: program it as its project module, check or search its id, give it an id, paste onto it.
#pragma once

class Fl_Widget;

// Action data: component id in bits 0-7, segment in bits 8-15, the project module holding the
// component's serial (255 none) in bits 16-23. The component is the one with the selected serial.
void cb_programUnprogrammed(Fl_Widget* widget, void* data);
void cb_verifyDoubleId(Fl_Widget* widget, void* data);
void cb_searchModuleById(Fl_Widget* widget, void* data);
// A left click on the row: gives the component a module id.
void cb_changeUnprogID(Fl_Widget* widget, void* data);
void ChangeUnprogIdWorker(Fl_Widget* widget, void* data);

// moduleclipboard.h — a module's whole configuration copied, pasted onto another module, deleted on the bus or removed from the project.
#pragma once

class Fl_Widget;

// Menu actions; data is segment × 256 + module.
void cb_copyModule(Fl_Widget* widget, void* data);
void cb_pasteModule(Fl_Widget* widget, void* data);
void cb_deleteModule(Fl_Widget* widget, void* data);
void cb_removeModule(Fl_Widget* widget, void* data);

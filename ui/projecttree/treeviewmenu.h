// treeviewmenu.h — the view-menu entries of the project tree: grouping by segment or by name, and its columns.
#pragma once

class Fl_Widget;

// Data 0: segments and modules; 1: modules by name. The tree is built anew in that mode.
void cb_viewChanged(Fl_Widget*, void*);
// Data 1 type, 2 comment, 3 port column: switches the column on or off; its width is kept.
void cb_colChanged(Fl_Widget*, void*);

// segmentmenu.h — the menu of a segment row and its actions: read, program, search, add, check and delete a whole segment, export its lists.
#pragma once

class Fl_Widget;

// A bus session exists and is still starting: connecting or scanning for segments and modules.
bool SessionStarting();

// Action data: the segment id (program all: -1; dBase export: segment × 256 + module, 255 all).
void cb_readSegment(Fl_Widget* widget, void* data);
void cb_programSegment(Fl_Widget* widget, void* data);
void cb_programSegmentDiffs(Fl_Widget* widget, void* data);
void cb_removeSegment(Fl_Widget* widget, void* data);
void cb_searchSegmentModules(Fl_Widget* widget, void* data);
void cb_searchSegmentModuleById(Fl_Widget* widget, void* data);
void cb_addModule(Fl_Widget* widget, void* data);
void cb_verifySegmentDoubleId(Fl_Widget* widget, void* data);
void cb_deleteSegment(Fl_Widget* widget, void* data);
void cb_dbfExport(Fl_Widget* widget, void* data);
// Gives the USB bus interface a module id of its own in the own segment.
void cb_changeInterfaceId(Fl_Widget* widget, void* data);

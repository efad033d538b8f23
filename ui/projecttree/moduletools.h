// moduletools.h — the module menu's tool actions: status windows, bus-monitor filters, searches with a saved preset.
#pragma once

class Fl_Widget;

// Action data as for every module-menu action; bits 16-23 hold the filter kind or the preset position.
// The status windows need a connection; the others work offline too.
void cb_status(Fl_Widget* widget, void* data);
void cb_statusAnalog(Fl_Widget* widget, void* data);
void cb_filter(Fl_Widget* widget, void* data);
void cb_editCommonSearch(Fl_Widget* widget, void* data);
// Opens the search form with the saved preset at the position, aimed at this module.
void cb_startSearch(Fl_Widget* widget, void* data);

struct SearchCriteria;
// The preset's target and filter, where it names one, become the module (segment as held in
// the project); a module of -1 (any) stays.
SearchCriteria AimPresetAt(const SearchCriteria& preset, int segment, int module);

// The entry kind a filter request of the menu adds; every request advances the highlight colour,
// and a highlight (any kind above 3) takes the next of the four colour classes.
int NextMonitorFilterKind(int requested);

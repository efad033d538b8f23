// buscommands.h — the main window's bus commands: connect, disconnect, scans, reads, cancel, new segment.
#pragma once

class Fl_Widget;

// MainWindow inherits these, so they are called MainWindow::cb_connect and so on; the menu and
// the online button bind them. They reach the window through MainWindowPtr().
struct MainWindowBusCommands {
    static void cb_connect(Fl_Widget*, void*);
    static void cb_disconnect(Fl_Widget*, void*);
    // Data 1: scan for new modules; data 0: scan for all modules.
    static void cb_searchModules(Fl_Widget*, void*);
    static void cb_readModules(Fl_Widget*, void*);
    static void cb_readLightScenes(Fl_Widget*, void*);
    static void cb_cancel(Fl_Widget*, void*);
    static void cb_addSegment(Fl_Widget*, void*);
    // The online button: connects when offline, else disconnects.
    static void cb_indicator(Fl_Widget*, void*);
};

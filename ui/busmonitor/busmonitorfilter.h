// busmonitorfilter.h — the bus monitor's filter window: the filter entries, their form and the option check buttons.
#pragma once

#include <array>
#include <functional>

#include <FL/Fl_Double_Window.H>

#include "telegramtexts/monitor/monitorfilter.h"

class BusMonitorBrowser;
class Fl_Button;
class Fl_Check_Button;
class Fl_Hold_Browser;
class Fl_Int_Input;
class Fl_Output;
class KIVIndexChoice;
class KIV_Button_shortcut;
class MonitorLines;

// Built once with the monitor panel, hidden until asked for; its options word and entries are
// the panel's (MonitorLines), so the lines and the window never disagree.
class BusMonitorFilter : public Fl_Double_Window {
public:
    // The panel's lines and list; `applyFilter` is the panel's rebuild of every line, run when an
    // entry or an option that hides lines changed.
    BusMonitorFilter(MonitorLines& lines, BusMonitorBrowser& browser, std::function<void()> applyFilter);

    // Adds the entry as MonitorFilterSet::Add does and shows the entries anew; the caller rebuilds the lines.
    void AddFilterEntry(const MonitorFilterEntry& entry);
    // Takes the keyboard focus, shows the window and returns when it has been hidden.
    void ShowAndWait();
    // The entry the form describes; with reset the form is set back to its start afterwards.
    MonitorFilterEntry ReadEntryForm(bool reset);
    // One line per held entry.
    void ShowEntries();

    static void cb_select(Fl_Widget*, void* self);
    static void cb_preview(Fl_Widget*, void* self);
    static void cb_sourceKind(Fl_Widget*, void* self);
    static void cb_targetKind(Fl_Widget*, void* self);
    static void cb_add(Fl_Widget*, void* self);
    static void cb_remove(Fl_Widget*, void* self);
    static void cb_option(Fl_Widget* button, void* bit);

    Fl_Hold_Browser* entryList = nullptr;
    KIVIndexChoice* kindChoice = nullptr;
    KIVIndexChoice* sourceKindChoice = nullptr;
    Fl_Int_Input* sourceSegmentInput = nullptr;
    Fl_Int_Input* sourceModuleInput = nullptr;
    KIVIndexChoice* targetKindChoice = nullptr;
    Fl_Int_Input* targetSegmentInput = nullptr;
    Fl_Int_Input* targetModuleInput = nullptr;
    KIV_Button_shortcut* addButton = nullptr;
    Fl_Button* removeButton = nullptr;
    Fl_Output* preview = nullptr;
    std::array<Fl_Check_Button*, 13> optionButtons{};

private:
    void ArrangeSide(KIVIndexChoice& kind, Fl_Int_Input& segment, Fl_Int_Input& module);
    void ShowPreview();
    void ShowEntryInForm(const MonitorFilterEntry& entry);
    void SetFormBack(int sourceKind);
    void OptionChanged(std::uint32_t bit, bool on);

    MonitorLines& lines_;
    BusMonitorBrowser& browser_;
    std::function<void()> applyFilter_;
};

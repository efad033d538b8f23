// iporttimerinput.h — the window that edits the four switching times of one key event of a display key panel.
#pragma once

#include <array>
#include <string>

#include <FL/Fl_Window.H>

#include "ui/iport/iportkeyblock.h"

class Fl_Check_Button;
class KIVIndexChoice;
class KIVInput;
class KIV_Button_shortcut;

// The modal windows of the key-command page: they end with a result, 1 for OK and 0 otherwise.
class IPortDialogWindow : public Fl_Window {
public:
    using Fl_Window::Fl_Window;
    int result = 0;
};
// OK and ESC of those windows: the button's user data is the result; the window closes.
void cb_iportDialogButton(Fl_Widget* widget, void* result);
// Adds the OK and ESC buttons of such a window at y, the pair starting at x.
void AddIPortDialogButtons(int x, int y);

// The short name of a weekday (0 = Monday .. 6 = Sunday): the first two characters of its name.
std::string ShortDayName(int day);

// One time row of the window.
struct TimerRowWidgets {
    KIVInput* hour = nullptr;
    KIVInput* minute = nullptr;
    KIVIndexChoice* first = nullptr;
    KIVIndexChoice* second = nullptr;
    std::array<Fl_Check_Button*, 7> days{};
};

class IPortTimerInput : public IPortDialogWindow {
public:
    // The title names the table letter 'A' + tableIndex, the key and the event.
    IPortTimerInput(int tableIndex, int key, int event, const IPortExtendedBlockRecord& block);
    // Writes the four rows as the event's switching times.
    void StoreRows(int key, int event, IPortExtendedBlockRecord& block) const;

    std::array<TimerRowWidgets, kTimesPerEvent> rows{};
};

// Shows the window, waits until it closes and stores its rows only on OK; true when it stored.
bool EditSwitchingTimesModal(int tableIndex, int key, int event, IPortExtendedBlockRecord& block);

// viewhelp.cpp — the help page by view kind and the view under the focus.
#include "ui/viewframe/viewhelp.h"

#include <array>

#include <FL/Fl_Window.H>

#include "common/viewkinds.h"
#include "ui/kit/helpcommand.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/poolgroup.h"

namespace {

// Pages by view kind 0..20; kinds 5 and 4 share the variables page, 11 and 10 the P-Port page.
constexpr std::array<const char*, kLastViewKind + 1> kHelpPages = {
    "Schnittstellen_Ueberblick.htm",  // 0: interface overview
    "Fenstger_Ueberblick.htm",     // 1
    "Segmentoptionen.htm",         // 2
    "Tastentabellen.htm",          // 3
    "Variablen.htm",               // 4
    "Variablen.htm",               // 5: the older variables view
    "Regler.htm",                  // 6
    "Schwellwerte.htm",            // 7
    "Ausgaenge.htm",               // 8
    "T_Port.htm",                  // 9
    "P_Port.htm",                  // 10
    "P_Port.htm",                  // 11: binary sensors
    "I_Port.htm",                  // 12
    "WKxB.htm",                    // 13
    "Laempchen.htm",               // 14
    "Laempchen_Summen.htm",        // 15
    "Lichtszenen.htm",             // 16
    "TransponderCodes.htm",        // 17
    "Periodischer_Zeitgeber.htm",  // 18
    "Einstellungen.htm",           // 19
    "Betriebsmeldungen.htm",       // 20
};
// The area's shown tab is either a view itself or a nested tab group, whose own shown tab is then
// taken. A missing area, an empty group or a tab of another type all end as null through the
// casts.
PoolGroup* CurrentViewOf(KIVTabs* moduleArea)
{
    Fl_Widget* current = moduleArea ? moduleArea->value() : nullptr;
    if (auto* moduleGroup = dynamic_cast<KIVTabs*>(current))
        current = moduleGroup->value();
    return dynamic_cast<PoolGroup*>(current);
}

}  // namespace

std::string HelpPageOfViewKind(int kind)
{
    // The range is tested while kind is still signed, since -1 cast to size_t would index far
    // outside the table. Kind 11 yields P_Port.htm; -1 yields an empty string.
    if (kind < 0 || kind > kLastViewKind || !kHelpPages[static_cast<std::size_t>(kind)])
        return {};
    return kHelpPages[static_cast<std::size_t>(kind)];
}

// The view that contains the focus wins, whichever window it is in. Only when there is none does
// focus in the main window fall back to the view shown in the module area.
PoolGroup* FindHelpView(Fl_Widget* focus, const Fl_Window* mainWindow, KIVTabs* moduleArea)
{
    if (!focus)
        return nullptr;
    if (PoolGroup* view = FindPoolGroupOf(focus))
        return view;
    const Fl_Window* top = focus->top_window();
    if (mainWindow && (top == mainWindow || focus == mainWindow))
        return CurrentViewOf(moduleArea);
    // Focus in another window, outside a view, selects none, even if the main window shows one.
    return nullptr;
}

void ShowHelp(const PoolGroup* view)
{
    // Without a view, the page name passed on is empty.
    ShowHelpPage(view ? HelpPageOfViewKind(view->kind) : std::string());
}


// moduletools.cpp — the module menu's tool actions: status windows, bus-monitor filters, searches with a saved preset.
#include "ui/projecttree/moduletools.h"

#include <cstdint>
#include <string>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/searchpreset.h"
#include "common/settingsinifile.h"
#include "kivelements/modelqueries.h"
#include "telegramtexts/monitor/monitorfilter.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/status/bustools.h"
#include "ui/projecttree/moduleactions.h"
#include "ui/dialogs/searchpreseteditor.h"
#include "ui/dialogs/searchresults.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/services/toolwindows.h"

namespace {

// NextMonitorFilterKind wraps its counter at this number, so it must equal the length of the run
// of highlight kinds that starts at kFilterHighlight4.
constexpr int kHighlightColours = 4;

// Lives for the program run; the first highlight of a run takes the first colour.
int highlightCounter = kHighlightColours - 1;

// Shared by both status callbacks; `kind` picks the window and its title. Without a connection
// nothing opens.
void OpenModuleStatus(int kind, void* data)
{
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    const int segment = AddressSegment(action.segment);
    ShowModuleStatusWindow(kind, segment, action.module, ModuleStatusTitle(kind, segment, action.module), MainWindowWidget());
}

}  // namespace

// The counter moves on before the kind is looked at, so a request that is no highlight also uses
// up a colour. From the starting value 3 the first call gives 0: a highlight then returns
// kFilterHighlight4, and the next one kFilterHighlight4 + 1.
int NextMonitorFilterKind(int requested)
{
    highlightCounter = (highlightCounter + 1) % kHighlightColours;
    const int kind = requested % 16;
    return kind > kFilterShowOnly ? kFilterHighlight4 + highlightCounter : kind;
}

void cb_status(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_status");
    OpenModuleStatus(kStatusWindowKind, data);
}

void cb_statusAnalog(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_statusAnalog");
    OpenModuleStatus(kAnalogStatusWindowKind, data);
}

void cb_filter(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_filter");
    const ModuleAction action = ReadModuleAction(data);
    // Taken before the monitor is looked up: a request that finds no monitor still advances the
    // colour.
    const auto kind = static_cast<std::uint8_t>(NextMonitorFilterKind(action.argument));
    BusMonitor* shown = MainBusMonitor();
    if (shown == nullptr)
        return;
    BusMonitor& monitor = *shown;
    const std::uint8_t segment = AddressSegment(action.segment);
    const auto module = static_cast<std::uint8_t>(action.module);
    if (BusMonitorFilter* filter = monitor.FilterWindow()) {
        // Two entries, with the module on one side and then on the other, so that traffic is
        // matched in both directions.
        filter->AddFilterEntry({kind, kSideModule, segment, module, kSideAny, 0, 0});
        filter->AddFilterEntry({kind, kSideAny, 0, 0, kSideModule, segment, module});
    }
    monitor.ApplyFilter();
    monitor.ShowFilterWindow();
}

// A segment of -1 leaves its whole pair alone, the module included. Aimed at segment 0, module 12,
// a target of (5, -1) becomes (0, -1) and a filter of (5, 7) becomes (0, 12).
SearchCriteria AimPresetAt(const SearchCriteria& preset, int segment, int module)
{
    // Works on a copy, so the saved preset keeps its own addresses.
    SearchCriteria aimed = preset;
    if (aimed.targetSegment != -1) {
        aimed.targetSegment = segment;
        if (aimed.targetModule != -1)
            aimed.targetModule = module;
    }
    if (aimed.filterSegment != -1) {
        aimed.filterSegment = segment;
        if (aimed.filterModule != -1)
            aimed.filterModule = module;
    }
    return aimed;
}

void cb_startSearch(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_startSearch");
    const ModuleAction action = ReadModuleAction(data);
    const std::vector<SearchPreset>& presets = Settings().searchPresets;
    KIVSearch* panel = MainSearchPanel();
    // The cast turns a negative position into a huge one, so this one comparison rejects both
    // ends: with three presets only 0 to 2 pass.
    if (static_cast<std::size_t>(action.argument) >= presets.size() || panel == nullptr)
        return;
    // The segment goes in as the project holds it, not through AddressSegment as for the monitor
    // filter.
    const SearchCriteria aimed =
        AimPresetAt(presets[static_cast<std::size_t>(action.argument)].criteria, action.segment, action.module);
    panel->show();
    panel->SetCriteria(aimed);
}

void cb_editCommonSearch(Fl_Widget*, void*)
{
    FILE_LOG->info("cb_editCommonSearch");
    EditSearchPresets(false);
}

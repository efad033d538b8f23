// senderviews.h — which views of the sending module show where a monitored telegram's command is configured (no FLTK).
#pragma once

#include <optional>
#include <vector>

class AllModuleData;
struct MonitorEntry;

struct SenderModule {
    int segment = 0;
    int module = 0;
};

struct SenderView {
    int kind = 0;
    int subIndex = 0;

    friend bool operator==(const SenderView&, const SenderView&) = default;
};

// The module to open for the entry: its sender, or its target when the sender is the program
// or another pseudo id; segment 0 becomes the own segment. None when the project lacks it.
std::optional<SenderModule> FindSenderModule(AllModuleData& model, const MonitorEntry& entry);

// A telegram to group 4 names its view by its command: the view, or none when the command
// names no view (the overview is then what opens).
std::optional<SenderView> GroupFourView(const MonitorEntry& entry);
bool IsGroupFourTelegram(const MonitorEntry& entry);

// The views of the sending module whose key-table entries send exactly this command to this
// target, in table and key order (a view may appear more than once).
std::vector<SenderView> KeyTableViews(AllModuleData& model, const MonitorEntry& entry);

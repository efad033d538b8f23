// busmonitorsenderview.cpp — a double click on a monitor line opens the views of its sender where the command is configured.
#include "common/langformat.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/kit/messageboxes.h"
#include "ui/busmonitor/senderviews.h"

namespace {

// Opens each view not open yet; returns how many it opened.
int OpenKeyTableViews(const SenderModule& sender, const std::vector<SenderView>& views)
{
    int opened = 0;
    for (const SenderView& view : views) {
        // An open view is found by the key built from segment, module, kind and sub-index; it is
        // passed over and not counted.
        if (FindPoolGroupByKey(MakePoolKey(sender.segment, sender.module, view.kind, view.subIndex)) != nullptr)
            continue;
        OpenAllocPoolGroup(sender.segment, sender.module, view.kind, 0, view.subIndex, nullptr, view.subIndex);
        ++opened;
    }
    return opened;
}

}  // namespace

// Works from the most specific view to the most general: the line's entry leads to its sender, the
// entry then selects the views, and the overview is the fallback. A line without an entry, or an
// entry without a known sender, opens nothing.
void BusMonitor::OpenSenderView(int line)
{
    const MonitorEntry* shown = lines_.EntryOfLine(line);
    if (shown == nullptr)
        return;
    const MonitorEntry& entry = *shown;
    const std::optional<SenderModule> sender = FindSenderModule(LiveModel(), entry);
    if (!sender)
        return;
    FILE_LOG->info("OpenSenderView S{} M{}", sender->segment, sender->module);
    if (IsGroupFourTelegram(entry)) {
        if (const std::optional<SenderView> view = GroupFourView(entry)) {
            OpenAllocPoolGroup(sender->segment, sender->module, view->kind, 0, view->subIndex, nullptr, view->subIndex);
            return;
        }
    } else {
        const int opened = OpenKeyTableViews(*sender, KeyTableViews(LiveModel(), entry));
        // A single opened view needs no message; the count is told from two upwards.
        if (opened >= 2)
            ShowMessageBox(kInformationBox, FormatLangText(Text::kViewsOpened, opened));
        if (opened > 0)
            return;
    }
    // Reached when a group-four telegram has no view of its own, or when OpenKeyTableViews
    // returned 0, which is also the case if all its views were open already.
    OpenAllocPoolGroup(sender->segment, sender->module, kOverviewViewKind, 1, 0, nullptr, 0);
}

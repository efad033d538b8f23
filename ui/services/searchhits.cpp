// searchhits.cpp — hit lines a search on a worker finds, waiting for the result page.
#include "ui/services/searchhits.h"

#include <mutex>
#include <utility>
#include <vector>

#include <FL/Fl.H>

#include "kivelements/uicallqueue.h"
#include "ui/services/mainwindowdoors.h"

namespace {

// Hit lines of a search on a worker wait here, and the result page takes them at most ten
// times a second: listing a line damages the list, and every drawing of the main window costs
// the display a copy of the whole window, so a drawing at every wake-up would leave the display
// behind and hold up the tick's own drawing.
constexpr double kHitsShownEvery = 0.1;
std::mutex pendingHitsMutex;
std::vector<std::pair<int, std::string>> pendingHits;

void ShowPendingHits(void*)
{
    std::vector<std::pair<int, std::string>> hits;
    {
        const std::lock_guard lock(pendingHitsMutex);
        hits.swap(pendingHits);
    }
    if (MainWindowDoors* main = MainDoors())
        main->ShowSearchHits(hits);
}

void ArmHitsTimer()
{
    if (!Fl::has_timeout(ShowPendingHits))
        Fl::add_timeout(kHitsShownEvery, ShowPendingHits);
}

}  // namespace

void QueueSearchHit(int page, const std::string& line)
{
    const std::lock_guard lock(pendingHitsMutex);
    if (pendingHits.empty())
        RunOnUiThread(ArmHitsTimer);
    pendingHits.emplace_back(page, line);
}

void ShowWaitingSearchHits()
{
    Fl::remove_timeout(ShowPendingHits);
    ShowPendingHits(nullptr);
}

// searchhits.h — hit lines a search on a worker finds, waiting for the result page.
#pragma once

#include <string>

// Any thread: the line waits, and the page takes the waiting lines at most ten times a second.
void QueueSearchHit(int page, const std::string& line);
// User-interface thread: the waiting lines go to their page now, not at the page's next
// showing: called when a job ends, so that every hit of the job is listed before its end is told
// and before another search can prepare the page anew.
void ShowWaitingSearchHits();

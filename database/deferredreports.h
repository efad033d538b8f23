// deferredreports.h — posting the error reports a model operation collected while it held the model lock.
#pragma once

#include <vector>

#include "database/moduleareas.h"

// Called without the model mutex held: posting may wait for room in the "Error" mailbox.
void PostDeferredReports(const std::vector<DeferredReport>& reports);

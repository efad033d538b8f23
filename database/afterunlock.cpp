// afterunlock.cpp — posting the reports and matching the answers a model operation left for after its lock.
#include "database/afterunlock.h"

#include "common/errorpost.h"
#include "database/modelbuslink.h"

void PostDeferredReports(const std::vector<DeferredReport>& reports)
{
    for (const DeferredReport& report : reports)
        PostErrorMessageWithText(report.severity, report.category, report.code, report.text, report.value);
}

void RunAfterUnlock(const AfterUnlock& work)
{
    PostDeferredReports(work.reports);
    for (const Telegram& answer : work.answers)
        ModelBus().MatchAnswer(answer);
}

// deferredreports.cpp — posting the error reports a model operation collected under the model lock.
#include "database/deferredreports.h"

#include "common/errorpost.h"

void PostDeferredReports(const std::vector<DeferredReport>& reports)
{
    for (const DeferredReport& report : reports)
        PostErrorMessageWithText(report.severity, report.category, report.code, report.text, report.value);
}

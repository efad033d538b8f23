// modelqueries.cpp — the installed bus and model queries of the widget kit.
#include "kivelements/modelqueries.h"

#include "common/logging.h"
#include "database/allmoduledata.h"

namespace {

ModelQueries installed;

// The widgets ask on every redraw: a missing query is said once.
void Missing(const char* query)
{
    static bool told = false;
    if (!told)
        FILE_LOG->error("No model queries installed: {} answers nothing", query);
    told = true;
}

}  // namespace

void SetModelQueries(const ModelQueries& queries) { installed = queries; }

bool ModelQueriesInstalled() { return installed.isConnected != nullptr && installed.progressPercent != nullptr; }

bool QueryConnected()
{
    if (installed.isConnected == nullptr) {
        Missing("isConnected");
        return false;
    }
    return installed.isConnected();
}

int QueryProgressPercent(int segment, int module)
{
    if (installed.progressPercent == nullptr) {
        Missing("progressPercent");
        return 0;
    }
    return installed.progressPercent(segment, module);
}

std::uint32_t QuerySegmentFlags(int segment, std::uint32_t mask)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    const SegmentData* data = model.GetSegmentUnlocked(segment);  // 0 resolves to the own segment
    return data != nullptr ? data->flags & mask : 0;
}

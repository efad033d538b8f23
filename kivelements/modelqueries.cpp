// modelqueries.cpp — the installed bus and model queries of the widget kit.
#include "kivelements/modelqueries.h"

#include "database/allmoduledata.h"

namespace {
ModelQueries installed;
}  // namespace

void SetModelQueries(const ModelQueries& queries) { installed = queries; }

bool QueryConnected() { return installed.isConnected != nullptr && installed.isConnected(); }

int QueryProgressPercent(int segment, int module)
{
    return installed.progressPercent != nullptr ? installed.progressPercent(segment, module) : 0;
}

std::uint32_t QuerySegmentFlags(int segment, std::uint32_t mask)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    const SegmentData* data = model.GetSegmentUnlocked(segment);  // 0 resolves to the own segment
    return data != nullptr ? data->flags & mask : 0;
}

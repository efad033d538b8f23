// sessionreadscan.cpp — the read scan: starts the read of every marked module, waits for it and repeats what stayed incomplete.
#include <vector>

#include "buscommunication/requestqueuecommon.h"
#include "buscommunication/scanids.h"
#include "buscommunication/sessionbase.h"
#include "buscommunication/unusableanswers.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "protocol/sendrequestkind.h"

namespace {

// The read-pass bits a new read starts without.
constexpr std::uint32_t kReadRestartBits = ModuleFlag::kFirmwareChecked | ModuleFlag::kDiffers |
                                           ModuleFlag::kFailed | ModuleFlag::kReadPassRunning |
                                           ModuleFlag::kFullReadRequested | ModuleFlag::kReadComplete |
                                           ModuleFlag::kInStep;
// The newer segment coupler keeps what the search has just read of it.
constexpr std::uint8_t kNewCouplerType = 212;

void PostSendRequest(SendRequestKind kind, int segment, int module, int parameter)
{
    SendRequestMailbox.Push({kind, static_cast<std::uint8_t>(segment),
                             static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(parameter), 0});
}

// Starts the read of the segment's marked modules; their change stamps come first.
void StartSegmentRead(int segment, bool searchRunning)
{
    AllModuleData& model = LiveModel();
    ClearSegmentFlags(model, segment, SegmentFlag::kReadComplete);
    const std::vector<int> modules = ModuleIdsWith(segment, ModuleFlag::kMarkedForRead, ModuleFlag::kReadRunning);
    if (modules.empty())
        return;
    SetSegmentFlags(model, segment, SegmentFlag::kBeingRead);
    for (int module : modules) {
        if (searchRunning) {
            const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
            if (identity && identity->hardwareType == kNewCouplerType)
                continue;
        }
        ClearModuleFlags(model, segment, module, kReadRestartBits);
    }
    PostSendRequest(SendRequestKind::SegmentLastUpdate, segment, 0, 0);
}

// A segment that went while it was read (the project was closed) has nothing left to wait for.
bool SegmentGone(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    return model.GetSegmentUnlocked(segment) == nullptr;
}

// Asks again for what the modules whose read stayed incomplete miss; true when there were any.
bool RereadIncompleteModules(const std::vector<int>& segments)
{
    AllModuleData& model = LiveModel();
    bool any = false;
    for (int segment : segments)
        for (int module : ModuleIdsWith(segment, ModuleFlag::kFailed, 0)) {
            if (GetModuleFlags(model, segment, module, ModuleFlag::kReadState) != ModuleFlag::kPresent)
                continue;
            RequestReread(model, segment, module);
            any = true;
        }
    return any;
}

}  // namespace

void SessionBase::ModuleRead()
{
    using SessionState::kModuleRead;
    FILE_LOG->info("Starting {:s}", "ModuleRead");
    AllModuleData& model = LiveModel();
    // Each read looks at every segment afresh: one given up before is asked again.
    silentSegments_.Clear();
    ForgetUnusableAnswers();
    std::vector<int> segments;
    for (int id : SegmentIdsWith(SegmentFlag::kReadPending))
        segments.push_back(TableSegmentByte(id));   // the own segment as 0

    const bool searchRunning = model.GetFlags(ModelFlag::kBroadcastScan) != 0;
    for (int segment : segments)
        StartSegmentRead(segment, searchRunning);
    if (model.GetFlags(ModelFlag::kStepQuery))
        PostSendRequest(SendRequestKind::RequestAllProperties, 0, 0, 0);

    bool read = WaitForSegmentsRead(segments);
    for (int pass = 0; read && pass < kRereadPasses; ++pass) {
        if (!RereadIncompleteModules(segments))
            break;
        if (!StillIn(kModuleRead)) {
            read = false;
            break;
        }
        ContinueTransfers(model, -1, -1, {}, 0);
        read = WaitForSegmentsRead(segments);
    }
    ReportWrongLengthAnswers();
    if (read && StillIn(kModuleRead)) {
        model.SetFlags(ModelFlag::kReadFinished);
        ChangeState(kModuleRead, SessionState::kOnline);
    }
    FILE_LOG->info("Ending {:s}", "ModuleRead");
}

bool SessionBase::WaitForSegmentsRead(const std::vector<int>& segments)
{
    AllModuleData& model = LiveModel();
    for (int segment : segments) {
        for (;;) {
            if (!StillIn(SessionState::kModuleRead))
                return false;
            SendNext();
            if (SegmentGone(model, segment))
                break;
            if (CheckSegmentReadComplete(model, segment)) {
                ClearSegmentFlags(model, segment, SegmentFlag::kBeingRead);
                break;
            }
            ScanPause(kAnswerTickMs);
        }
    }
    return true;
}

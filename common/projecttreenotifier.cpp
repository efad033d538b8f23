// projecttreenotifier.cpp — the installed project-tree notifier, or one that reports what it is told.
#include "common/projecttreenotifier.h"

#include <atomic>

#include "common/logging.h"

namespace {

// Passes out the installed notifier through an atomic pointer, or else a fallback object whose
// methods log the call and do nothing more, so callers of TreeNotifier need no null test.
class AbsentNotifier final : public ProjectTreeNotifier {
public:
    void MarkForRebuild() override { Missing("MarkForRebuild"); }
    void ExpandSegmentsIfNoneExpanded() override { Missing("ExpandSegmentsIfNoneExpanded"); }
    void SetSearchSegment(int) override { Missing("SetSearchSegment"); }

private:
    static void Missing(const char* call) { FILE_LOG->error("No project tree notifier installed: {} dropped", call); }
};

AbsentNotifier absentNotifier;
std::atomic<ProjectTreeNotifier*> installedNotifier{nullptr};

}  // namespace

void SetProjectTreeNotifier(ProjectTreeNotifier* notifier)
{
    installedNotifier.store(notifier);
}

bool ProjectTreeNotifierInstalled()
{
    return installedNotifier.load() != nullptr;
}

ProjectTreeNotifier& TreeNotifier()
{
    // The pointer is loaded once: a second load could yield null after another thread removed the
    // notifier.
    ProjectTreeNotifier* notifier = installedNotifier.load();
    return notifier ? *notifier : absentNotifier;
}

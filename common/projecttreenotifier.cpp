// projecttreenotifier.cpp — the installed project-tree notifier, or one that ignores everything.
#include "common/projecttreenotifier.h"

#include <atomic>

namespace {

ProjectTreeNotifier silentNotifier;
std::atomic<ProjectTreeNotifier*> installedNotifier{nullptr};

}  // namespace

void SetProjectTreeNotifier(ProjectTreeNotifier* notifier)
{
    installedNotifier.store(notifier);
}

ProjectTreeNotifier& TreeNotifier()
{
    ProjectTreeNotifier* notifier = installedNotifier.load();
    return notifier ? *notifier : silentNotifier;
}

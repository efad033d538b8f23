// projecttreenotifier.h — what the bus threads tell the project tree; no FLTK type in here.
#pragma once

// The program's tree side implements it; the bus threads call it without any toolkit lock, so
// the implementation queues what it is told for its own thread and returns at once.
class ProjectTreeNotifier {
public:
    virtual ~ProjectTreeNotifier() = default;

    // The next user-interface tick builds every item anew from the model.
    virtual void MarkForRebuild() = 0;
    // After a segment scan: when the tree has segment items and none of those with module items
    // is open, opens all of them.
    virtual void ExpandSegmentsIfNoneExpanded() = 0;
    // The segment whose module search runs (its item shows it), 0 when none runs.
    virtual void SetSearchSegment(int segment) = 0;
};

// nullptr removes it; without one every notice is logged as an error and dropped. Any thread
// may call TreeNotifier.
void SetProjectTreeNotifier(ProjectTreeNotifier* notifier);
bool ProjectTreeNotifierInstalled();
ProjectTreeNotifier& TreeNotifier();

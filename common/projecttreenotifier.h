// projecttreenotifier.h — what the bus threads tell the project tree; no FLTK type in here.
#pragma once

// The project tree fills this in; the bus threads call it without any toolkit lock, so the
// tree queues what it is told for its own thread and returns at once. The defaults do nothing,
// so the core runs without a tree.
class ProjectTreeNotifier {
public:
    virtual ~ProjectTreeNotifier() = default;

    // The next user-interface tick builds every item anew from the model.
    virtual void MarkForRebuild() {}
    // After a segment scan: when the tree has segment items and none of those with module items
    // is open, opens all of them, and remembers that the scan opened them.
    virtual void ExpandSegmentsIfNoneExpanded() {}
    // The segment whose module search runs (its item shows it), 0 when none runs.
    virtual void SetSearchSegment(int segment) { (void)segment; }
};

// The tree installs itself; nullptr restores the silent default. Any thread may call TreeNotifier.
void SetProjectTreeNotifier(ProjectTreeNotifier* notifier);
ProjectTreeNotifier& TreeNotifier();

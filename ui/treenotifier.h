// treenotifier.h — the main window's project tree answering what the bus threads tell it.
#pragma once

#include "common/projecttreenotifier.h"

// Every notice is handed to the user-interface thread and acts on the main window's tree there.
class MainTreeNotifier final : public ProjectTreeNotifier {
public:
    void MarkForRebuild() override;
    void ExpandSegmentsIfNoneExpanded() override;
    // The segment rows show nothing of a running search: it is only logged.
    void SetSearchSegment(int segment) override;
};

// treerebuild.cpp — the one flag behind the request that the project tree be built anew.
#include "ui/services/treerebuild.h"

namespace {

// Only the user-interface thread touches it.
bool rebuildRequested = false;

}  // namespace

void RequestTreeRebuild() { rebuildRequested = true; }
bool TreeRebuildRequested() { return rebuildRequested; }
void ClearTreeRebuildRequest() { rebuildRequested = false; }

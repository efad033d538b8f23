// treerebuild.h — the request that the project tree be built anew: anyone on the user-interface
// thread asks, the tick's next pass over the tree takes it.
#pragma once

// The next refresh treats every segment as changed.
void RequestTreeRebuild();
bool TreeRebuildRequested();
// The tick took the request.
void ClearTreeRebuildRequest();

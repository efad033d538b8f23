// spawnprogram.h — starting another program without a shell and without waiting for it.
#pragma once

#include <string>
#include <vector>

// Starts argv[0] (searched on PATH) with the arguments as they are; no shell sees them. The
// child is reaped in the background. False when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

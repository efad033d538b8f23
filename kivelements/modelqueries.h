// modelqueries.h — what the widget kit asks of the bus connection and the model; the program and tests install them.
#pragma once

#include <cstdint>

struct ModelQueries {
    bool (*isConnected)() = nullptr;
    int (*progressPercent)(int segment, int module) = nullptr;
};

// Replaces the installed queries; a default-made ModelQueries removes them. A query that is
// missing when asked is logged as an error (once per run) and answers offline, no progress.
void SetModelQueries(const ModelQueries& queries);
bool ModelQueriesInstalled();

// True while a bus session is connected.
bool QueryConnected();
// 0..100: how far the module's read or programming has come; 0 when none runs.
int QueryProgressPercent(int segment, int module);
// The segment's flags AND mask in the live model; segment 0 is the own segment; 0 when missing.
std::uint32_t QuerySegmentFlags(int segment, std::uint32_t mask);

// largepages.h — memory the system backs with large pages where it can.
#pragma once

#include <cstddef>

inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;

// Asks that a block aligned to kLargePageSize be backed by large pages, so filling it costs one
// page fault per large page instead of one per small page. Only advice: without large pages the
// block works as before.
void AdviseLargePages(void* block, std::size_t size);

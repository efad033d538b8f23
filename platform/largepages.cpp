// largepages.cpp — memory the system backs with large pages where it can.
#include "platform/largepages.h"

#include <sys/mman.h>

void AdviseLargePages(void* block, std::size_t size)
{
    (void)madvise(block, size, MADV_HUGEPAGE);
}

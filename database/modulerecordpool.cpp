// modulerecordpool.cpp — the storage of the module records: large blocks, freed records reused.
#include "database/modulerecordpool.h"

#include <cstring>
#include <new>

#include <sanitizer/asan_interface.h>

#include "platform/largepages.h"

namespace {

// Serves fixed-size records from large blocks: Take uses the chain of freed records first, then
// the rest of the newest block, and adds a block when that rest is too short. The chain link lies
// in the freed record itself, so a record must be at least as large as a pointer. Blocks are
// released only by the destructor.
constexpr std::size_t kBlockSize = 8 * kLargePageSize;

}  // namespace

// The stride is the size rounded up to the alignment, so neighbouring records stay aligned: size
// 20 with alignment 8 gives 27 / 8 * 8 = 24.
ModuleRecordPool::ModuleRecordPool(std::size_t recordSize, std::size_t recordAlign)
    : stride_((recordSize + recordAlign - 1) / recordAlign * recordAlign), recordSize_(recordSize)
{
}

ModuleRecordPool::~ModuleRecordPool()
{
    for (void* block : blocks_)
        ::operator delete(block, std::align_val_t{kLargePageSize});
}

void ModuleRecordPool::AddBlock()
{
    void* block = ::operator new(kBlockSize, std::align_val_t{kLargePageSize});
    AdviseLargePages(block, kBlockSize);
    blocks_.push_back(block);
    next_ = static_cast<std::byte*>(block);
    end_ = next_ + kBlockSize;
    // A record not handed out is no record: the address checker reports any use of it.
    ASAN_POISON_MEMORY_REGION(block, kBlockSize);
}

void* ModuleRecordPool::Take()
{
    std::lock_guard lock(mutex_);
    void* record = freed_;
    if (record != nullptr) {
        // Must come before the copy, which reads the next link out of the record.
        ASAN_UNPOISON_MEMORY_REGION(record, recordSize_);
        std::memcpy(&freed_, record, sizeof freed_);
        return record;
    }
    // Both pointers start null, so the first call finds no room and adds a block.
    if (static_cast<std::size_t>(end_ - next_) < stride_)
        AddBlock();
    record = next_;
    next_ += stride_;
    ASAN_UNPOISON_MEMORY_REGION(record, recordSize_);
    return record;
}

void ModuleRecordPool::Give(void* record) noexcept
{
    if (record == nullptr)
        return;
    std::lock_guard lock(mutex_);
    // The link is written before the record is poisoned, as the address checker would report a
    // later write.
    std::memcpy(record, &freed_, sizeof freed_);
    freed_ = record;
    ASAN_POISON_MEMORY_REGION(record, recordSize_);
}

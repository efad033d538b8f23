// modulerecordpool.h — the storage of the module records: large blocks, freed records reused.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// A large project holds tens of thousands of module records; taking each from the general heap
// on its own made the first load fault in every small page one by one. The pool hands out
// records from large blocks, backed by large pages where the system offers them (a fresh process
// then fills its first project with one page fault per large page), and reuses freed ones first,
// so a later load fills the same memory.
// Any thread may take and give back; the pool's own mutex is taken only for that step.
class ModuleRecordPool {
public:
    ModuleRecordPool(std::size_t recordSize, std::size_t recordAlign);
    // Frees the blocks: every record taken must be given back or never used again.
    ~ModuleRecordPool();
    ModuleRecordPool(const ModuleRecordPool&) = delete;
    ModuleRecordPool& operator=(const ModuleRecordPool&) = delete;

    // Storage for one record; throws std::bad_alloc as `new` does when no memory is left.
    void* Take();
    void Give(void* record) noexcept;

private:
    void AddBlock();

    std::mutex mutex_;
    std::size_t stride_;
    std::size_t recordSize_;
    std::vector<void*> blocks_;
    void* freed_ = nullptr;       // the freed records, each holding the address of the next
    std::byte* next_ = nullptr;   // the untouched rest of the newest block
    std::byte* end_ = nullptr;
};

// monitorblocks.h — the monitor's room in blocks that never move: added at the end, given back from the front.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// One block's raw memory, freed with std::free.
struct MonitorBlockFree {
    void operator()(void* block) const { std::free(block); }
};
using MonitorRawBlock = std::unique_ptr<void, MonitorBlockFree>;
// Blocks a list gave back, to be freed where the cost holds nobody up.
using MonitorDroppedBlocks = std::vector<MonitorRawBlock>;

// Items of a list held in blocks of kBlockItems that never move: the list grows by adding
// blocks and its oldest items go with their block, so neither copies the items that stay, and
// dropping many from the front frees a block per kBlockItems, not a piece per few items.
// Positions count from the start of the first block; the list's first item is at Head().
// The blocks are raw memory: items are made in place and never destroyed one by one.
template <typename T, std::size_t kBlockItems>
class MonitorBlocks {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    MonitorBlocks() = default;
    MonitorBlocks(MonitorBlocks&& other) noexcept
        : blocks_(std::move(other.blocks_)), spare_(std::move(other.spare_)), head_(std::exchange(other.head_, 0)) {}
    MonitorBlocks& operator=(MonitorBlocks&& other) noexcept
    {
        blocks_ = std::move(other.blocks_);
        spare_ = std::move(other.spare_);
        head_ = std::exchange(other.head_, 0);
        return *this;
    }

    T& At(std::size_t position) const
    {
        return static_cast<T*>(blocks_[position / kBlockItems].get())[position % kBlockItems];
    }
    std::size_t Head() const { return head_; }
    std::size_t Count() const { return blocks_.size(); }

    // Blocks for every position up to Head() + room, the spare first; false, with none added,
    // when one cannot be had.
    bool Cover(std::size_t room)
    {
        const std::size_t had = blocks_.size();
        while (blocks_.size() * kBlockItems < head_ + room) {
            MonitorRawBlock block = spare_ ? std::move(spare_) : MonitorRawBlock(std::malloc(kBlockItems * sizeof(T)));
            if (!block) {
                blocks_.resize(had);
                return false;
            }
            blocks_.push_back(std::move(block));
        }
        return true;
    }

    // The first n items go; the blocks they emptied are freed but one, kept for the next block
    // the list needs, so a list running at its limit asks for no memory. With `dropped` they
    // go there instead of being freed.
    void DropFront(std::size_t n, MonitorDroppedBlocks* dropped = nullptr)
    {
        head_ += n;
        const std::size_t emptied = std::min(head_ / kBlockItems, blocks_.size());
        if (emptied == 0)
            return;
        const bool spared = !spare_;
        if (spared)
            spare_ = std::move(blocks_.front());
        if (dropped != nullptr)
            std::move(blocks_.begin() + (spared ? 1 : 0), blocks_.begin() + static_cast<std::ptrdiff_t>(emptied),
                      std::back_inserter(*dropped));
        blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(emptied));
        head_ -= emptied * kBlockItems;
    }

    // The list starts again at the first block's start; the blocks stay.
    void Rewind() { head_ = 0; }

    // Blocks no position up to Head() + room needs, and the spare, are freed (or go to `dropped`).
    void GiveBack(std::size_t room, MonitorDroppedBlocks* dropped = nullptr)
    {
        while (!blocks_.empty() && (blocks_.size() - 1) * kBlockItems >= head_ + room) {
            if (dropped != nullptr)
                dropped->push_back(std::move(blocks_.back()));
            blocks_.pop_back();
        }
        if (dropped != nullptr && spare_)
            dropped->push_back(std::move(spare_));
        spare_.reset();
    }

private:
    std::vector<MonitorRawBlock> blocks_;
    MonitorRawBlock spare_;            // the last block the oldest items left
    std::size_t head_ = 0;   // the position of the first item in the first block
};

// A list of items in MonitorBlocks: appended at the end, dropped from the front without a walk.
template <typename T, std::size_t kBlockItems>
class MonitorBlockList {
public:
    template <typename List, typename Item>
    class Walk {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        Walk() = default;
        Walk(List* list, std::size_t index) : list_(list), index_(index) {}
        Item& operator*() const { return (*list_)[index_]; }
        Walk& operator++()
        {
            ++index_;
            return *this;
        }
        Walk operator++(int) { return Walk(list_, index_++); }
        bool operator==(const Walk& other) const { return index_ == other.index_; }

    private:
        List* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = Walk<MonitorBlockList, T>;
    using const_iterator = Walk<const MonitorBlockList, const T>;

    MonitorBlockList() = default;
    MonitorBlockList(MonitorBlockList&& other) noexcept
        : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0)) {}
    MonitorBlockList& operator=(MonitorBlockList&& other) noexcept
    {
        blocks_ = std::move(other.blocks_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return blocks_.At(blocks_.Head() + i); }
    const T& operator[](std::size_t i) const { return blocks_.At(blocks_.Head() + i); }
    T& back() { return (*this)[size_ - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Like any standard container, throws std::bad_alloc when no block can be had.
    void push_back(const T& item)
    {
        if (!blocks_.Cover(size_ + 1))
            throw std::bad_alloc{};
        new (&(*this)[size_++]) T(item);
    }
    // The first n items go (all when fewer are held); the items that stay keep their place.
    // With `dropped` the blocks they emptied go there instead of being freed.
    void DropFront(std::size_t n, MonitorDroppedBlocks* dropped = nullptr)
    {
        n = std::min(n, size_);
        size_ -= n;
        blocks_.DropFront(n, dropped);
    }
    // No items and no blocks.
    void clear() { *this = MonitorBlockList{}; }
    // The blocks the items take, besides one kept spare.
    std::size_t Blocks() const { return blocks_.Count(); }

private:
    MonitorBlocks<T, kBlockItems> blocks_;
    std::size_t size_ = 0;
};

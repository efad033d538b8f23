// diagnosticpendingset.cpp — the diagnosis sweep's pending set and its key hash.
#include "database/diagnosticpendingset.h"

namespace {

// Hashes the two-byte keys and keeps the items of modules that still owe an answer, starting from
// a small fixed number of buckets.
constexpr std::uint32_t kFnvOffsetBasis = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;
constexpr std::size_t kInitialBuckets = 8;

}  // namespace

std::size_t DiagnosticKeyHash::operator()(std::uint16_t key) const
{
    std::uint32_t hash = kFnvOffsetBasis;
    // The low byte goes first: key 0x0105, segment 1 and module 5, is hashed as 05, then 01.
    for (const std::uint8_t byte : {static_cast<std::uint8_t>(key & 0xFF), static_cast<std::uint8_t>(key >> 8)}) {
        hash ^= byte;
        hash *= kFnvPrime;
    }
    return hash;
}

DiagnosticPendingSet::DiagnosticPendingSet() : items_(kInitialBuckets)
{
    items_.max_load_factor(1.0f);
}

std::vector<SendRequestItem> DiagnosticPendingSet::Items() const
{
    std::vector<SendRequestItem> out;
    out.reserve(items_.size());
    for (const auto& [key, item] : items_)
        out.push_back(item);
    return out;
}

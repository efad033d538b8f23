// diagnosticpendingset.h — the modules a diagnosis sweep asked and whose answer is still owed, kept beside the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "protocol/sendrequestitem.h"

// Hashes the key's two bytes, module id first, with 32-bit FNV-1a.
struct DiagnosticKeyHash {
    std::size_t operator()(std::uint16_t key) const;
};

// Keyed by segment id × 256 + module id (the own segment by its own id). Guarded by the model
// mutex: every member expects the caller to hold it.
class DiagnosticPendingSet {
public:
    static std::uint16_t Key(int segment, int module)
    {
        return static_cast<std::uint16_t>((segment & 0xFF) << 8 | (module & 0xFF));
    }

    DiagnosticPendingSet();
    void Clear() { items_.clear(); }
    // A key already there stays once.
    void Insert(std::uint16_t key, const SendRequestItem& item) { items_.emplace(key, item); }
    bool Remove(std::uint16_t key) { return items_.erase(key) != 0; }
    std::size_t Size() const { return items_.size(); }
    bool Contains(std::uint16_t key) const { return items_.contains(key); }
    // The items in the set's own order.
    std::vector<SendRequestItem> Items() const;

private:
    std::unordered_map<std::uint16_t, SendRequestItem, DiagnosticKeyHash> items_;
};

// commentstore.h — the packed comment store of a module: its entries visited and found.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

// The comment store's members of the module record (read, write, by id, by element) are bodied
// in commentstore.cpp beside these.

// Calls visit(id, second, text) for each entry of a packed store that starts with its format
// mark, in store order; an entry cut off by the end of the store is not visited.
void VisitCommentEntries(std::span<const std::uint8_t> store,
                         const std::function<void(std::uint8_t, std::uint8_t, std::string_view)>& visit);
// The entry of comment `id` (with `second` when not 0) in a packed store that starts with its
// format mark; null when none. `position` is where a new entry keeps the store ordered.
const std::uint8_t* FindCommentEntry(std::span<const std::uint8_t> store, std::uint8_t id, std::uint8_t second,
                                     int& position);

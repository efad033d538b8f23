// codetable.h — sorted tables keyed by a one-byte code, and names that are literals or language texts.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "common/coderange.h"
#include "common/languagetext.h"

// A name held in the program (literal) or language text textNo; textNo 0 means the literal.
struct NameRef {
    int textNo = 0;
    std::string_view literal;

    constexpr bool Empty() const { return textNo == 0 && literal.empty(); }
    std::string Text() const { return textNo != 0 ? LangText(textNo) : std::string(literal); }
};
constexpr NameRef UiText(int textNo) { return {textNo, {}}; }
constexpr NameRef Literal(std::string_view text) { return {0, text}; }

// Rows sorted by their field code (checked with static_assert at each table).
template <std::ranges::random_access_range Rows>
constexpr auto FindCode(const Rows& rows, int code) -> const std::ranges::range_value_t<Rows>*
{
    using Row = std::ranges::range_value_t<Rows>;
    auto it = std::ranges::lower_bound(rows, code, {}, [](const Row& row) { return int{row.code}; });
    return it != std::ranges::end(rows) && int{it->code} == code ? &*it : nullptr;
}

// Range rows (see coderange.h) in order and not overlapping.
template <std::ranges::random_access_range Rows>
constexpr bool RangesAreSorted(const Rows& rows)
{
    for (std::size_t i = 0; i < std::ranges::size(rows); ++i) {
        if (rows[i].firstCode > rows[i].lastCode || (i > 0 && rows[i - 1].lastCode >= rows[i].firstCode))
            return false;
    }
    return true;
}

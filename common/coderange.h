// coderange.h — lookup in sorted tables that map runs of codes to runs of language text numbers.
#pragma once

#include <algorithm>
#include <iterator>
#include <span>

// Row: any record with int members firstCode, lastCode and firstText; rows sorted by firstCode
// and not overlapping. The row holding `code`, or nullptr.
template <typename Row>
const Row* FindCodeRange(std::span<const Row> rows, int code)
{
    const auto it = std::ranges::upper_bound(rows, code, {}, &Row::firstCode);
    if (it == rows.begin())
        return nullptr;
    const Row& row = *std::prev(it);
    return code <= row.lastCode ? &row : nullptr;
}

// The language text number of `code` inside its row.
template <typename Row>
int TextNumberOf(const Row& row, int code)
{
    return row.firstText + code - row.firstCode;
}

// utf8text.cpp — character counts and byte limits of UTF-8 texts in the widgets.
#include "utf8text.h"

#include <algorithm>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t CountUtf8Characters(std::string_view text)
{
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return !IsContinuation(c); }));
}

void CutUtf8(std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return;
    std::size_t cut = maxBytes;
    while (cut > 0 && IsContinuation(text[cut]))
        --cut;
    text.resize(cut);
}

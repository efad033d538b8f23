// textbuffer.cpp — bounded, always terminated text output into a caller's buffer.
#include "telegramtexts/textbuffer.h"

#include <algorithm>
#include <cstring>

namespace {
// Appends text to a fixed buffer and cuts it at a character boundary. Each write puts in what
// fits, then Commit gets the full wanted length, from which it sees a cut, moves the end and
// terminates.
constexpr bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

TextBuffer::TextBuffer(char* out, std::size_t size) : out_(size > 0 ? out : nullptr), size_(out ? size : 0)
{
    if (out_)
        out_[0] = '\0';
}

void TextBuffer::Clear()
{
    used_ = 0;
    truncated_ = false;
    if (out_)
        out_[0] = '\0';
}

void TextBuffer::Assign(std::string_view text)
{
    Clear();
    Append(text);
}

void TextBuffer::Append(std::string_view text)
{
    if (!out_)
        return;
    const std::size_t n = std::min(text.size(), Room());
    std::memcpy(out_ + used_, text.data(), n);
    Commit(text.size());
}

void TextBuffer::Commit(std::size_t wanted)
{
    std::size_t end = used_ + std::min(wanted, Room());
    if (end - used_ < wanted) {
        truncated_ = true;
        // A character whose last bytes did not fit is dropped whole.
        std::size_t lead = end;
        // Steps back over continuation bytes to just behind the lead byte.
        while (lead > used_ && IsContinuationByte(out_[lead - 1]))
            --lead;
        if (lead > used_) {
            const auto first = static_cast<unsigned char>(out_[lead - 1]);
            const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            // If one byte of a two-byte character fitted, 1 < 2 and it is dropped; a complete last
            // character stays.
            if (end - (lead - 1) < length)
                end = lead - 1;
        }
    }
    used_ = end;
    out_[used_] = '\0';
}

// utf8text.cpp — byte and character limits of UTF-8 texts that never split a character.
#include "common/utf8text.h"

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void CutUtf8(std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return;
    std::size_t cut = maxBytes;
    // text[cut] is the first byte to go; while it continues a character, the cut moves back to
    // that character's start. "aä" has 3 bytes: a limit of 2 moves to 1 and leaves "a".
    while (cut > 0 && IsContinuation(text[cut]))
        --cut;
    text.resize(cut);
}

std::string Utf8Prefix(std::string text, std::size_t maxBytes)
{
    CutUtf8(text, maxBytes);
    return text;
}

std::string Utf8PrefixChars(std::string text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i]))
            continue;
        // Tested only at a character's first byte, so the last kept character retains its
        // continuation bytes.
        if (chars == maxChars) {
            text.resize(i);
            break;
        }
        ++chars;
    }
    return text;
}

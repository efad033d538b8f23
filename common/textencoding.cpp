// textencoding.cpp — UTF-8, UTF-16 and Windows-1252 conversions.
#include "common/textencoding.h"

#include <algorithm>
#include <array>

namespace {

// Unicode codes of the bytes 0x80-0x9F; 0xA0-0xFF equal their code. The five bytes Windows-1252
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep the code of the same number.
constexpr std::array<std::uint16_t, 32> kCodePage80To9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Stands for input that has no single 16-bit code: broken bytes and four-byte sequences.
constexpr std::uint16_t kReplacementCode = 0xFFFD;

std::uint16_t CodePageToCode(char c)
{
    // Where char is signed, bytes from 0x80 up are negative; the cast makes them usable for the
    // range test and as a table index. Byte 0x80 gives entry 0, 0x20AC.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x80 && byte < 0xA0)
        return kCodePage80To9F[byte - 0x80];
    return byte;
}

// The Windows-1252 byte whose code is `code`; '_' for a code that has none.
// ASCII codes only come from single bytes, so an over-long sequence also gives '_'.
char CodeToCodePage(std::uint16_t code)
{
    if (code >= 0xA0 && code <= 0xFF)
        return static_cast<char>(code);
    const auto* hit = std::ranges::find(kCodePage80To9F, code);
    if (hit != kCodePage80To9F.end())
        return static_cast<char>(0x80 + (hit - kCodePage80To9F.begin()));
    return '_';
}

// The defaults describe a broken sequence, so `return {}` reports one byte to step over and the
// replacement code.
struct Utf8Sequence {
    enum Kind { Valid, FourByte, Broken };
    Kind kind = Broken;
    int length = 1;  // bytes of the sequence; 1 for a broken one
    std::uint16_t code = kReplacementCode;
};

// Reads one sequence from the start of a non-empty text, checking every continuation byte.
Utf8Sequence ReadUtf8Sequence(std::string_view text)
{
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80)
        return {Utf8Sequence::Valid, 1, lead};
    int continuations = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC0 && lead <= 0xDF) {
        continuations = 1;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        continuations = 3;
    } else {
        // 0x80-0xBF are continuation bytes without a lead, and 0xF8-0xFF start nothing.
        return {};
    }
    // The lead needs its continuation bytes behind it: 0xE2 with only one more byte has size 2 <=
    // 2 and is broken. The check also keeps the loop below inside the text.
    if (text.size() <= static_cast<std::size_t>(continuations))
        return {};
    for (int i = 1; i <= continuations; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if ((byte & 0xC0) != 0x80)
            return {};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
        code = code << 6 | (byte & 0x3Fu);
    }
    // Decided only after the continuation bytes passed, so a well-formed four-byte character is
    // consumed whole and gives one replacement, not four.
    if (continuations == 3)
        return {Utf8Sequence::FourByte, 4, kReplacementCode};
    return {Utf8Sequence::Valid, continuations + 1, static_cast<std::uint16_t>(code)};
}

// Bounded form: keeps room for the terminating zero and stops at the first unit that does not fit.
template <typename Unit, typename ToCode>
int UnitsToUtf8(std::basic_string_view<Unit> text, std::span<char> out, ToCode toCode)
{
    // Without room even for the zero, nothing is written; 0 is returned only here, as any other
    // result counts the zero.
    if (out.empty())
        return 0;
    std::size_t used = 0;
    for (Unit unit : text) {
        // One byte is held back for the zero. `used` never exceeds size - 1, so the subtraction
        // cannot wrap. With four bytes, a three-byte character fits and the next one stops the
        // loop, never leaving half a character.
        const int n = EncodeUtf8Unit(toCode(unit), out.subspan(used, out.size() - 1 - used));
        if (n < 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    out[used] = '\0';
    return static_cast<int>(used + 1);
}

template <typename Unit, typename ToCode>
std::string UnitsToUtf8(std::basic_string_view<Unit> text, ToCode toCode)
{
    std::string result;
    result.reserve(text.size());
    // Three bytes are the longest encoding of a 16-bit code, so EncodeUtf8Unit cannot return -1
    // here and the cast to size_t holds.
    std::array<char, 3> bytes{};
    for (Unit unit : text)
        result.append(bytes.data(), static_cast<std::size_t>(EncodeUtf8Unit(toCode(unit), bytes)));
    return result;
}

std::uint16_t WideToCode(char16_t unit) { return unit; }

}  // namespace

// Returns the bytes written, or -1 with `out` untouched when they do not all fit.
int EncodeUtf8Unit(std::uint16_t code, std::span<char> out)
{
    if (code < 0x80) {
        if (out.empty())
            return -1;
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        if (out.size() < 2)
            return -1;
        // The upper bits go into the lead, the lower six into the second byte: 0xE4 becomes C3 A4.
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (out.size() < 3)
        return -1;
    out[0] = static_cast<char>(0xE0 | code >> 12);
    out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

int WideToUtf8(std::u16string_view text, std::span<char> out)
{
    return UnitsToUtf8(text, out, WideToCode);
}

std::string WideToUtf8(std::u16string_view text)
{
    return UnitsToUtf8(text, WideToCode);
}

int CodePageToUtf8(std::string_view text, std::span<char> out)
{
    return UnitsToUtf8(text, out, CodePageToCode);
}

std::string CodePageToUtf8(std::string_view text)
{
    return UnitsToUtf8(text, CodePageToCode);
}

// Counts by lead bytes alone, up to a zero byte or the end, and adds one for the terminating zero:
// empty text gives 1. 0 means a byte that can start no character.
int CountUtf8Chars(std::string_view text)
{
    int chars = 0;
    std::size_t pos = 0;
    // A sequence cut off at the end can carry `pos` beyond the size, hence the `<` and its place
    // before the access.
    while (pos < text.size() && text[pos] != '\0') {
        const auto lead = static_cast<std::uint8_t>(text[pos]);
        if (lead < 0x80)
            pos += 1;
        else if (lead >= 0xC0 && lead <= 0xDF)
            pos += 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            pos += 3;
        else if (lead >= 0xF0 && lead <= 0xF7)
            pos += 4;
        else
            return 0;
        ++chars;
    }
    return chars + 1;
}

int DecodeUtf8Char(std::string_view text, std::uint16_t& code)
{
    if (text.empty()) {
        code = 0;
        return 0;
    }
    // A broken sequence has length 1, so decoding resumes at the next byte: C3 followed by 'A'
    // gives the replacement code, then 'A'.
    const Utf8Sequence sequence = ReadUtf8Sequence(text);
    code = sequence.code;
    return sequence.length;
}

std::u16string Utf8ToWide(std::string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    std::uint16_t code = 0;
    while (!text.empty()) {
        // The text is not empty here, so at least one byte is removed and the loop ends.
        text.remove_prefix(static_cast<std::size_t>(DecodeUtf8Char(text, code)));
        result.push_back(static_cast<char16_t>(code));
    }
    return result;
}

int Utf8CharToCodePage(std::string_view text, char& out)
{
    if (text.empty()) {
        out = '\0';
        return 0;
    }
    const Utf8Sequence sequence = ReadUtf8Sequence(text);
    // Broken and four-byte sequences are refused with `out` unchanged; a valid character missing
    // from Windows-1252 is no error and becomes '_'.
    if (sequence.kind != Utf8Sequence::Valid)
        return -1;
    // ASCII must bypass CodeToCodePage, which would turn it into '_'.
    out = sequence.length == 1 ? text[0] : CodeToCodePage(sequence.code);
    return sequence.length;
}

// Writes no terminating zero and stops quietly when `out` is full. On -1 the characters before the
// bad one are already in `out`.
int Utf8ToCodePageBounded(std::string_view text, std::span<char> out)
{
    std::size_t written = 0;
    while (!text.empty() && written < out.size()) {
        const int used = Utf8CharToCodePage(text, out[written]);
        if (used < 0)
            return -1;
        text.remove_prefix(static_cast<std::size_t>(used));
        ++written;
    }
    return static_cast<int>(written);
}

std::string Utf8ToCodePage(std::string_view text)
{
    // Every character takes at least one byte and yields exactly one, so the input's size is
    // always enough.
    std::string result(text.size(), '\0');
    const int written = Utf8ToCodePageBounded(text, result);
    // Text that does not convert comes back whole and unchanged, not half converted; a lone 0xE4
    // stays 0xE4.
    if (written < 0)
        return std::string(text);
    result.resize(static_cast<std::size_t>(written));
    return result;
}

std::string Utf8UmlautsToLatin1(std::string_view text)
{
    // Second bytes after 0xC3 of Ä Ö Ü ß ä ö ü; each Latin-1 byte is the second byte plus 0x40.
    constexpr std::string_view kUmlautSeconds = "\x84\x96\x9C\x9F\xA4\xB6\xBC";
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Any other byte is copied as it is, including a 0xC3 at the very end, which has no second
        // byte to look at.
        if (text[i] == '\xC3' && i + 1 < text.size()
            && kUmlautSeconds.find(text[i + 1]) != std::string_view::npos) {
            // C3 A4 becomes 0xA4 + 0x40 = 0xE4; the extra step of `i` passes over the second byte.
            result.push_back(static_cast<char>(static_cast<std::uint8_t>(text[i + 1]) + 0x40));
            ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

// Changes A-Z only, in place; bytes from 0x80 up stay, so UTF-8 sequences remain intact and
// umlauts keep their case.
void ToLowerCase(std::span<char> text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// xmlstream.cpp — element by element XML text: escaping through a table, numbers through to_chars.
#include "database/exports/xmlstream.h"

#include <array>
#include <charconv>

namespace {

// Which bytes a text (bit 1) or an attribute value (bit 2) writes as a reference.
constexpr std::uint8_t kEscapedInText = 1;
constexpr std::uint8_t kEscapedInAttribute = 2;

// Tab, line feed and carriage return get only the attribute bit: an XML parser turns them into
// spaces inside an attribute value but keeps the first two as they are in text. Bytes from 128 up
// stay 0, so UTF-8 sequences pass through unchanged.
constexpr std::array<std::uint8_t, 256> MakeXmlEscapeTable()
{
    std::array<std::uint8_t, 256> table{};
    // NUL carries both bits, which is what makes AppendXmlEscaped stop at it for either kind.
    for (int c = 0; c < 32; ++c)
        table[static_cast<std::size_t>(c)] = kEscapedInAttribute | ((c == '\t' || c == '\n' || c == '\r') ? 0 : kEscapedInText);
    table['&'] = kEscapedInText | kEscapedInAttribute;
    table['<'] = kEscapedInText | kEscapedInAttribute;
    table['>'] = kEscapedInText;
    table['"'] = kEscapedInAttribute;
    return table;
}
constexpr std::array<std::uint8_t, 256> kXmlEscapes = MakeXmlEscapeTable();
constexpr char kXmlHexDigits[] = "0123456789ABCDEF";

void AppendXmlReference(std::string& out, char c)
{
    switch (c) {
    case '&': out.append("&amp;"); break;
    case '<': out.append("&lt;"); break;
    case '>': out.append("&gt;"); break;
    case '"': out.append("&quot;"); break;
    default: {
        // Control characters as two decimal digits, as document printers write them.
        const auto code = static_cast<unsigned char>(c);
        // Only codes below 32 get here, so two digits are enough: a line feed (10) gives "&#10;",
        // a tab (9) gives "&#09;".
        const char reference[] = {'&', '#', static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10), ';'};
        out.append(reference, sizeof reference);
    }
    }
}

// The text up to its first NUL, with the bytes of `kind` written as references.
void AppendXmlEscaped(std::string& out, std::string_view text, std::uint8_t kind)
{
    // Start of the bytes not yet copied; plain stretches are appended in one piece rather than
    // byte by byte.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((kXmlEscapes[static_cast<unsigned char>(c)] & kind) == 0)
            continue;
        // The pending stretch goes out before the NUL check, so text ahead of a NUL is kept.
        out.append(text.data() + run, i - run);
        if (c == '\0')
            return;
        AppendXmlReference(out, c);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) { AppendXmlEscaped(out, text, kEscapedInText); }

void AppendXmlAttributeValue(std::string& out, std::string_view text) { AppendXmlEscaped(out, text, kEscapedInAttribute); }

void XmlStream::Indent(int depth) { out_.append(static_cast<std::size_t>(depth), '\t'); }

// Open leaves the start tag without its '>' so that attributes can follow; the first child
// supplies it here, and later children find kChildren and add nothing.
void XmlStream::StartChildren()
{
    if (!open_.empty() && open_.back().content == Content::kNone) {
        out_.append(">\n");
        open_.back().content = Content::kChildren;
    }
}

void XmlStream::Open(std::string_view name)
{
    StartChildren();
    // Taken before the push, so an outermost element sits at depth_ and each nested one a tab
    // deeper.
    Indent(depth_ + static_cast<int>(open_.size()));
    out_.push_back('<');
    out_.append(name);
    open_.push_back({name, Content::kNone});
}

// Valid only between Open and the first child or text, while the start tag is unfinished. The name
// is written unescaped.
void XmlStream::Attribute(std::string_view name, std::string_view value)
{
    out_.push_back(' ');
    out_.append(name);
    out_.append("=\"");
    AppendXmlAttributeValue(out_, value);
    out_.push_back('"');
}

void XmlStream::Attribute(std::string_view name, int value)
{
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    Attribute(name, std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// Writes the lowest `digits` hex digits, zero-padded, and drops higher ones: 0x2F with 4 gives
// "002F", 0x12345 with 4 gives "2345". `digits` must be 0 to 8, the size of the buffer.
void XmlStream::HexAttribute(std::string_view name, std::uint32_t value, int digits)
{
    std::array<char, 8> text{};
    const auto count = static_cast<std::size_t>(digits);
    for (std::size_t i = count; i-- > 0; value >>= 4)
        text[i] = kXmlHexDigits[value & 0xF];
    Attribute(name, std::string_view(text.data(), count));
}

void XmlStream::HexAttribute(std::string_view name, std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(kXmlHexDigits[byte >> 4]);
        text.push_back(kXmlHexDigits[byte & 0xF]);
    }
    Attribute(name, std::string_view(text));
}

// `written` is finished markup, appended without escaping or indentation. An empty one leaves the
// element untouched, so Close can still write it as " />".
void XmlStream::Children(std::string_view written)
{
    if (written.empty())
        return;
    StartChildren();
    out_.append(written);
}

// Needs an open element that has no content yet. Even an empty text marks it kText, so it closes
// as "<a></a>", not "<a />".
void XmlStream::Text(std::string_view text)
{
    out_.push_back('>');
    AppendXmlText(out_, text);
    open_.back().content = Content::kText;
}

void XmlStream::Text(int value)
{
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    Text(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void XmlStream::Close()
{
    // Copied because the pop destroys the entry, while its name is still needed for the end tag.
    const Open_ element = open_.back();
    open_.pop_back();
    switch (element.content) {
    case Content::kNone: out_.append(" />\n"); return;
    // With the element popped, the size matches what Open saw, so the end tag lines up with its
    // start tag. Text gets no indent, as that would become part of the content.
    case Content::kChildren: Indent(depth_ + static_cast<int>(open_.size())); break;
    case Content::kText: break;
    }
    out_.append("</");
    out_.append(element.name);
    out_.append(">\n");
}

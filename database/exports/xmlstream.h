// xmlstream.h — XML elements written straight into text as they come, indented with tabs the way a
// document printer lays them out, with attribute and text escaping and numbers without streams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Writes elements into `out` one after the other: an element's attributes follow its Open, then
// either its text or its child elements, then its Close. The first element stands at `depth`
// tabs. An element without content closes as "<Name />", one with text on its own line.
class XmlStream {
public:
    XmlStream(std::string& out, int depth) : out_(out), depth_(depth) {}

    void Open(std::string_view name);
    void Attribute(std::string_view name, std::string_view value);
    void Attribute(std::string_view name, const char* value) { Attribute(name, std::string_view(value)); }
    void Attribute(std::string_view name, const std::string& value) { Attribute(name, std::string_view(value.c_str())); }
    void Attribute(std::string_view name, bool value) { Attribute(name, std::string_view(value ? "true" : "false")); }
    void Attribute(std::string_view name, int value);
    // Upper-case hexadecimal of `digits` digits, with leading zeros.
    void HexAttribute(std::string_view name, std::uint32_t value, int digits);
    // Upper-case hexadecimal, two digits a byte.
    void HexAttribute(std::string_view name, std::span<const std::uint8_t> bytes);
    // Child elements written elsewhere (at the depth below the open element); nothing when empty.
    void Children(std::string_view written);
    void Text(std::string_view text);
    void Text(const char* text) { Text(std::string_view(text)); }
    void Text(const std::string& text) { Text(std::string_view(text.c_str())); }
    void Text(bool value) { Text(std::string_view(value ? "true" : "false")); }
    void Text(int value);
    void Close();

    // An element holding only its text: Open, Text, Close.
    template <typename T>
    void Element(std::string_view name, const T& text)
    {
        Open(name);
        Text(text);
        Close();
    }

private:
    enum class Content : std::uint8_t { kNone, kChildren, kText };
    struct Open_ {
        std::string_view name;
        Content content;
    };
    void Indent(int depth);
    // The open element's start tag ends: child elements follow.
    void StartChildren();

    std::string& out_;
    int depth_;
    std::vector<Open_> open_;
};

// Appends `text` with "&", "<", ">" and the control characters other than tab, line feed and
// carriage return written as references.
void AppendXmlText(std::string& out, std::string_view text);
// Appends `text` with "&", "<", '"' and every control character written as references.
void AppendXmlAttributeValue(std::string& out, std::string_view text);

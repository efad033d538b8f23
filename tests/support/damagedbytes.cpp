// damagedbytes.cpp — damaged copies of healthy file bytes.
#include "tests/support/damagedbytes.h"

#include <random>

// Healthy bytes go in and a damaged copy comes out; the input is never changed. The table at the
// end pairs damages with names for tests that loop over them, while CutInAName is called directly.
// The fixed seed makes a failure repeatable.
std::string RandomBytes(std::size_t count)
{
    std::mt19937 random(85);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string AsUtf16(const std::string& text)
{
    std::string wide = "\xFF\xFE";
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

std::string CutInHalf(const std::string& text)
{
    std::size_t cut = text.size() / 2;
    // Stepping back over line ends keeps the cut inside a line: "ab\r\ncd\r\n" is cut at 4, then
    // moves to 2, leaving "ab".
    while (cut > 1 && (text[cut - 1] == '\n' || text[cut - 1] == '\r'))
        --cut;
    return text.substr(0, cut);
}

std::string CutInAName(const std::string& text)
{
    // Without an earlier line end rfind gives npos, and adding 1 wraps to 0, the start of the
    // text.
    std::size_t lineStart = text.rfind('\n', text.size() / 2) + 1;
    while (lineStart < text.size() && (text[lineStart] == '\r' || text[lineStart] == '\n'))
        ++lineStart;
    return text.substr(0, lineStart + 1);
}

std::string WithoutSecondQuarter(const std::string& bytes)
{
    // Eight bytes lose bytes 2 and 3; fewer than four come back unchanged, as the quarter is then
    // 0.
    const std::size_t quarter = bytes.size() / 4;
    return bytes.substr(0, quarter) + bytes.substr(2 * quarter);
}

const Damage kFileDamages[5] = {
    {"cut in half", CutInHalf},
    {"random bytes", [](const std::string&) { return RandomBytes(4096); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"UTF-16", AsUtf16},
    {"entries missing", WithoutSecondQuarter},
};

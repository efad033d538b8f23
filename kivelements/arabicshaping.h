// arabicshaping.h — joins Arabic letters into their presentation forms and reverses Arabic runs for display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Each Arabic letter becomes its isolated, initial, medial or final form by its neighbours,
// LAM with ALEF becomes one ligature and the name of God becomes U+FDF2; all else is unchanged.
std::u16string ApplyArabicShaping(std::u16string_view text);

// As ApplyArabicShaping; sourceIndex receives for every output character the index of the input
// character it came from (the first one of a ligature), so a selection can follow the characters.
std::u16string ApplyArabicShaping(std::u16string_view text, std::vector<std::size_t>& sourceIndex);

// Shapes a UTF-8 text in place; returns its new byte length.
int ShapeArabicText(std::string& text);

// Longest text ReorderRtlText writes, in bytes; longer results are cut at a character boundary.
inline constexpr std::size_t kReorderedTextBytes = 64;

// Reverses every Arabic run (shaped first when asked) so that a left-to-right renderer shows it
// in reading order. A source of fewer than two characters returns 0 and leaves destination alone;
// otherwise returns the bytes written.
int ReorderRtlText(std::string_view source, std::string& destination, bool shape);

// True for the characters that the reordering treats as Arabic.
bool IsArabicForDisplay(char16_t c);

// Reverses the Arabic runs of a wide text, in place. A single other character between two
// Arabic characters (a blank between words) belongs to the run.
void ReverseArabicRuns(std::u16string& text);

// The display order of ReverseArabicRuns: entry d is the index of the character shown at d.
std::vector<std::size_t> ArabicDisplayOrder(const std::u16string& text);

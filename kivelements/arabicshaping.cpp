// arabicshaping.cpp — joins Arabic letters into their presentation forms and reverses Arabic runs for display.
#include "kivelements/arabicshaping.h"

#include <algorithm>
#include <array>

#include "common/textencoding.h"
#include "common/utf8text.h"

namespace {

// Turns logical-order Arabic text into what a left-to-right renderer can draw. A constexpr table
// maps each base letter to its joining forms; shaping first collapses the name of God, then picks
// each letter's form from its nearest neighbours that are not marks. Reordering is a separate step
// that builds an index permutation with the Arabic runs reversed. When both are wanted, shaping
// has to come first, because it looks for neighbours in reading order.
struct LetterForms {
    // A zero means the letter lacks that form. The joining tests in ApplyArabicShaping read these
    // zeros to decide which sides a letter can connect on.
    char16_t letter, isolated, initial, medial, final;
};

constexpr char16_t kLam = 0x0644;
constexpr char16_t kNameOfGod = 0xFDF2;

// Presentation Forms-B keeps each letter's forms together in the order isolated, final,
// initial, medial; letters that join only to the preceding letter have the first two.
constexpr bool JoinsOnlyBackwards(char16_t c)
{
    return (c >= 0x0622 && c <= 0x0625) || c == 0x0627 || c == 0x0629 || (c >= 0x062F && c <= 0x0632) ||
           c == 0x0648 || c == 0x0649;
}

constexpr auto MakeLetterForms()
{
    std::array<LetterForms, 26 + 11 + 1> table{};
    std::size_t n = 0;
    // Running position in the forms block, shared by the add calls: each letter takes as many
    // codes as it has forms, so skipping or reordering a letter would shift the forms of those
    // after it.
    char16_t form = 0xFE80;
    auto add = [&](char16_t c) {
        if (c == 0x0621) {
            table[n++] = {c, form++, 0, 0, 0};
        } else if (c == 0x0640) {
            // U+0640 stands for itself and takes no code from the block, so form does not advance.
            table[n++] = {c, c, 0, 0, 0};
        } else if (JoinsOnlyBackwards(c)) {
            table[n++] = {c, form, 0, 0, static_cast<char16_t>(form + 1)};
            form += 2;
        } else {
            // The struct order differs from the block order, hence the offsets 2, 3, 1. BEH starts
            // at 0xFE8F: final 0xFE90, initial 0xFE91, medial 0xFE92.
            table[n++] = {c, form, static_cast<char16_t>(form + 2), static_cast<char16_t>(form + 3),
                          static_cast<char16_t>(form + 1)};
            form += 4;
        }
    };
    for (char16_t c = 0x0621; c <= 0x063A; ++c)
        add(c);
    for (char16_t c = 0x0640; c <= 0x064A; ++c)
        add(c);
    // Added last because its code is the highest, which keeps the table sorted. With no forms, it
    // lets neither neighbour join to it.
    table[n++] = {kNameOfGod, 0, 0, 0, 0};
    return table;
}

constexpr auto kLetterForms = MakeLetterForms();
static_assert(kLetterForms[7].letter == 0x0628 && kLetterForms[7].isolated == 0xFE8F);   // BEH
static_assert(kLetterForms[35].letter == 0x0649 && kLetterForms[35].final == 0xFEF0);    // ALEF MAKSURA
// FindForms searches by bisection and would miss letters in an unsorted table.
static_assert(std::ranges::is_sorted(kLetterForms, {}, &LetterForms::letter));

// Two forms are enough: the ligature ends in an ALEF, which never connects to the letter after it.
struct LamAlef {
    char16_t alef, isolated, final;
};

constexpr LamAlef kLamAlef[] = {
    {0x0622, 0xFEF5, 0xFEF6}, {0x0623, 0xFEF7, 0xFEF8}, {0x0625, 0xFEF9, 0xFEFA}, {0x0627, 0xFEFB, 0xFEFC},
};

struct Range {
    char16_t first, last;
};

// Marks that sit on a letter: skipped when a letter looks for its neighbours.
constexpr Range kTransparentMarks[] = {
    {0x0610, 0x0610}, {0x0612, 0x0615}, {0x064B, 0x0658}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED},
};

// The two presentation-form blocks are included so that text still counts as Arabic after shaping.
constexpr Range kArabicForDisplay[] = {
    {0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF},
};

bool InRanges(char16_t c, const auto& ranges)
{
    return std::ranges::any_of(ranges, [c](const Range& r) { return c >= r.first && c <= r.last; });
}

const LetterForms* FindForms(char16_t c)
{
    auto it = std::ranges::lower_bound(kLetterForms, c, {}, &LetterForms::letter);
    return it != kLetterForms.end() && it->letter == c ? &*it : nullptr;
}

const LamAlef* FindLamAlef(char16_t alef)
{
    auto it = std::ranges::find(kLamAlef, alef, &LamAlef::alef);
    return it != std::end(kLamAlef) ? &*it : nullptr;
}

bool IsTransparent(char16_t c) { return InRanges(c, kTransparentMarks); }

// The nearest character in the given direction that is not a transparent mark, or none.
const LetterForms* Partner(const std::u16string& text, std::size_t i, int step, std::size_t* at = nullptr)
{
    // The index is signed so that a backward search can step to -1 and stop. A null result means
    // either the text's edge or a neighbour without table entry, such as a blank; the caller
    // treats both as not joining.
    for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) + step;
         k >= 0 && k < static_cast<std::ptrdiff_t>(text.size()); k += step) {
        if (IsTransparent(text[static_cast<std::size_t>(k)]))
            continue;
        if (at != nullptr)
            *at = static_cast<std::size_t>(k);
        return FindForms(text[static_cast<std::size_t>(k)]);
    }
    return nullptr;
}

std::u16string ReplaceNameOfGod(std::u16string_view text, std::vector<std::size_t>& sourceIndex)
{
    static constexpr std::u16string_view kLetters = u"\u0627\u0644\u0644\u0647";
    std::u16string out;
    out.reserve(text.size());
    sourceIndex.clear();
    for (std::size_t i = 0; i < text.size();) {
        // One entry per output character: for one Latin letter, the four letters of the name and
        // another Latin letter, the entries are 0, 1 and 5.
        sourceIndex.push_back(i);
        if (text.substr(i, kLetters.size()) == kLetters) {
            out += kNameOfGod;
            i += kLetters.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::u16string ApplyArabicShaping(std::u16string_view input)
{
    std::vector<std::size_t> sourceIndex;
    return ApplyArabicShaping(input, sourceIndex);
}

std::u16string ApplyArabicShaping(std::u16string_view input, std::vector<std::size_t>& sourceIndex)
{
    std::vector<std::size_t> replacedFrom;
    const std::u16string text = ReplaceNameOfGod(input, replacedFrom);
    std::u16string out;
    out.reserve(text.size());
    sourceIndex.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Translates back through the first replacement, so the index refers to the input and not
        // to the shortened text.
        sourceIndex.push_back(replacedFrom[i]);
        const LetterForms* forms = FindForms(c);
        if (forms == nullptr || c == kNameOfGod) {
            out += c;
            continue;
        }
        const LetterForms* prev = Partner(text, i, -1);
        std::size_t nextAt = 0;
        const LetterForms* next = Partner(text, i, +1, &nextAt);
        // The previous letter must be able to connect forward and the next one backward. ALEF has
        // only a final form, so it accepts a join from before but gives none to the letter after
        // it.
        const bool prevJoins = prev != nullptr && (prev->initial != 0 || prev->medial != 0);
        const bool nextJoins = next != nullptr && (next->medial != 0 || next->final != 0);
        // The ALEF must follow directly. With a mark between them, the skip below would drop the
        // mark and leave the ALEF to be written again.
        if (c == kLam && next != nullptr && nextAt == i + 1) {
            if (const LamAlef* lig = FindLamAlef(next->letter)) {
                // BEH LAM ALEF gives 0xFE91 and then the final ligature 0xFEFC: two characters,
                // with source indexes 0 and 1.
                out += prevJoins ? lig->final : lig->isolated;
                ++i;   // the ALEF is part of the ligature
                continue;
            }
        }
        // The order matters: a letter joined on both sides but without a medial form falls back to
        // its final one. BEH ALEF BEH becomes 0xFE91, 0xFE8E, 0xFE8F.
        if (prevJoins && nextJoins && forms->medial != 0)
            out += forms->medial;
        else if (prevJoins && forms->final != 0)
            out += forms->final;
        else if (nextJoins && forms->initial != 0)
            out += forms->initial;
        else
            out += forms->isolated;
    }
    return out;
}

int ShapeArabicText(std::string& text)
{
    // The byte length can grow: a basic Arabic letter takes two bytes in UTF-8, its presentation
    // form three.
    text = WideToUtf8(ApplyArabicShaping(Utf8ToWide(text)));
    return static_cast<int>(text.size());
}

bool IsArabicForDisplay(char16_t c) { return InRanges(c, kArabicForDisplay); }

std::vector<std::size_t> ArabicDisplayOrder(const std::u16string& text)
{
    const std::size_t n = text.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    for (std::size_t i = 0; i < n;) {
        if (!IsArabicForDisplay(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        // Looks one character ahead, so a single blank stays inside the run while two in a row end
        // it. For Arabic, blank, Arabic, Latin the run covers 0 to 2 and the order becomes 2, 1,
        // 0, 3.
        while (end < n && (IsArabicForDisplay(text[end]) || (end + 1 < n && IsArabicForDisplay(text[end + 1]))))
            ++end;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    return order;
}

void ReverseArabicRuns(std::u16string& text)
{
    // Built separately because the order's indexes refer to the unchanged text.
    std::u16string shown;
    shown.reserve(text.size());
    for (std::size_t i : ArabicDisplayOrder(text))
        shown += text[i];
    text = std::move(shown);
}

int ReorderRtlText(std::string_view source, std::string& destination, bool shape)
{
    if (CountUtf8Chars(source) < 3)   // the count includes the terminating zero
        return 0;
    // From here on only this copy is used, so destination may be the very string that source
    // views.
    std::u16string wide = Utf8ToWide(source);
    if (shape)
        wide = ApplyArabicShaping(wide);
    ReverseArabicRuns(wide);
    destination = WideToUtf8(wide);
    // The limit counts bytes, not characters: at three bytes each, 21 shaped letters fit into 64.
    CutUtf8(destination, kReorderedTextBytes);
    return static_cast<int>(destination.size());
}

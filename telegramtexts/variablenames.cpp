// variablenames.cpp — names of module variables in their combined, short and long forms.
#include <cstdint>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/nametables.h"

namespace {

// Finds the row for a variable number and lets its form decide how the name is made. Fixed names
// are returned as stored, while the other forms fill a language text with a number or a label. The
// caller's mode chooses between the stored names: -1 is combined, 0 is short and anything else is
// long. A number without a row still gets a general text that contains it.
enum class VariableForm : std::uint8_t {
    Named,        // the three fixed names below
    TextNumber,   // language text textNo as a format of number - offset
    TextLabel,    // language text textNo as a format of the label (short mode: shortLabel)
};

// Fixed names use the three strings, and the other forms use textNo. The defaults let a row name
// only the fields its form needs.
struct VariableRow {
    std::uint8_t code;
    VariableForm form;
    std::string_view combined = {};
    std::string_view longName = {};
    std::string_view shortName = {};
    int textNo = 0;
    int offset = 0;
};

using enum VariableForm;

constexpr std::string_view kOrdinals[] = {"Variable 4", "Variable 5", "Variable 6",  "Variable 7", "Variable 8",
                                          "Variable 9", "Variable 10", "Variable 11", "Variable 12"};

// For names that read the same in every mode.
constexpr VariableRow Plain(std::uint8_t code, std::string_view name) { return {code, Named, name, name, name}; }
// The label is only the argument of the language text, so a short label shortens the argument and
// not the text around it.
constexpr VariableRow Label(std::uint8_t code, std::string_view label, std::string_view shortLabel)
{
    return {code, TextLabel, label, label, shortLabel, Text::kRegister};
}

// Offsets restart the count inside a block: 4 with offset 2 shows 2 in text 546, and 31 with
// offset 30 shows 1 in text 545.
constexpr VariableRow kVariables[] = {
    {0, Named, "Var1/TVar", "Variable 1", "TVar"},
    {1, Named, "Var2/R1Var", "Variable 2", "R1Var"},
    {2, Named, "Var3/R2Var", "Variable 3", "R2Var"},
    {3, TextNumber, {}, {}, {}, 546, 2},
    {4, TextNumber, {}, {}, {}, 546, 2},
    Label(5, "1-1", "1"), Label(6, "1-2", "2"), Label(7, "1-3", "3"), Label(8, "1-4", "4"),
    Label(9, "5", "5"),
    Plain(10, kOrdinals[0]), Plain(11, kOrdinals[1]), Plain(12, kOrdinals[2]),
    Plain(13, kOrdinals[3]), Plain(14, kOrdinals[4]), Plain(15, kOrdinals[5]),
    Plain(16, kOrdinals[6]), Plain(17, kOrdinals[7]), Plain(18, kOrdinals[8]),
    Label(19, "2-1", "2-1"), Label(20, "2-2", "2-2"), Label(21, "2-3", "2-3"), Label(22, "2-4", "2-4"),
    Label(23, "3-1", "3-1"), Label(24, "3-2", "3-2"), Label(25, "3-3", "3-3"), Label(26, "3-4", "3-4"),
    Label(27, "4-1", "4-1"), Label(28, "4-2", "4-2"), Label(29, "4-3", "4-3"), Label(30, "4-4", "4-4"),
    {31, TextNumber, {}, {}, {}, 545, 30},
    {32, TextNumber, {}, {}, {}, 545, 30},
    {33, TextNumber, {}, {}, {}, 545, 30},
    {34, TextNumber, {}, {}, {}, 545, 30},
    Plain(35, "EnOc.meter"), Plain(36, "EnOc.meter(2)"),
    Plain(37, "ZHJF 32bit 1"), Plain(38, "ZHJF 32bit 2"), Plain(39, "ZHJF 32bit 3"), Plain(40, "ZHJF 32bit 4"),
    Plain(41, "ZHJF 32bit(f) 1"), Plain(42, "ZHJF 32bit(f) 2"), Plain(43, "ZHJF 32bit(f) 3"),
    Plain(44, "ZHJF 32bit(f) 4"),
};
// Codes run from 0 to 44 without a gap, so a dropped or doubled row changes the count and stops
// the build.
static_assert(std::size(kVariables) == 45);
static_assert(std::ranges::is_sorted(kVariables, {}, &VariableRow::code));

}  // namespace

std::string GetVariableName(int number, int mode)
{
    const VariableRow* row = FindCode(kVariables, number);
    if (!row)
        return FormatLangText(Text::kVariable_543, number);
    // Modes other than -1 and 0 count as long.
    const bool shortMode = mode == 0;
    switch (row->form) {
    case Named:
        return std::string(mode == -1 ? row->combined : shortMode ? row->shortName : row->longName);
    case TextNumber:
        // The mode plays no part here; these names have one form.
        return FormatLangText(row->textNo, number - row->offset);
    case TextLabel:
        // Combined mode uses the long label: variable 5 fills in "1-1", and in short mode "1".
        return FormatLangText(row->textNo, std::string(shortMode ? row->shortName : row->longName));
    }
    // Each form has returned by now; this only gives the function an end.
    return {};
}

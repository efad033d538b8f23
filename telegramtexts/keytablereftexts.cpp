// keytablereftexts.cpp — texts of the key-table references (8- and 20-byte forms).
#include <string>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// The kind of key-table entry a reference names, by its number; nothing outside the runs.
std::string ReferenceKind(int number)
{
    if (number >= 1 && number <= 4)
        return LangText(Text::kOutputs);
    if (number >= 21 && number <= 28)
        return LangText(Text::kRelay);
    if (number >= 51 && number <= 58)
        return LangText(Text::kBinaryInput);
    if (number >= 81 && number <= 84)
        return LangText(Text::kOutputs_1251);
    return {};
}

}  // namespace

void DecodeKeyTableReferenceText(const CommandInput& in, TextBuffer& out)
{
    if (in.length != 8 && in.length != 20)
        return;
    const bool shortForm = in.length == 8;
    std::string text = LangText(shortForm ? Text::kProgramming : Text::kData_1198) + ' ' + LangText(Text::kCounter_1721) + ": ";
    const int p1 = in.P(1);
    const bool named = shortForm ? (p1 == 0xFE || p1 == 0xFD) : (p1 == 126 || p1 == 125);
    if (named)
        text += ReferenceKind(in.P(2));
    out.Assign(text);
}

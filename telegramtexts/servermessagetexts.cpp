// servermessagetexts.cpp — texts of the messages of the QXW server.
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

// Writes the fixed sender name, then a text chosen by the upper five bits of p1: a scene number
// from p2, no command, or the bits as a number.
void DecodeServerMessageText(const CommandInput& in, TextBuffer& out)
{
    // 0xF3 >> 3 = 30.
    const int kind = in.P(1) >> 3;
    out.Assign("KIV-QXW: ");
    if (kind == 30)
        out.AppendFormat("{}: #{}", LangText(Text::kScene_671), in.P(2) + 1);
    else if (kind == 31)
        out.Append(LangText(Text::kNoCommand));
    else
        out.Append(FormatLangText(Text::kScene_689, kind));
}

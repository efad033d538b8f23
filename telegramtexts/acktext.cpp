// acktext.cpp — the text of an acknowledgement telegram.
#include "common/ackcodetext.h"
#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

// Tries the cases in order: a 6-byte frame, code 0 in p1, a code that has its own text, and last a
// general text showing p1 and p2.
void DecodeAcknowledgementText(const CommandInput& in, TextBuffer& out)
{
    if (in.length == 6)
        return out.Assign(LangText(Text::kStatus_972));
    if (in.P(1) == 0)
        return out.Assign(LangText(Text::kUnprogrammed));
    if (std::optional<std::string> text = GetAckCodeText(in.P(1)))
        return out.Assign(*text);
    // With keepPlaceholder set, a code without a text leaves out as the caller prepared it.
    if (!in.keepPlaceholder)
        out.Assign(FormatLangText(Text::kAcknowledgementOf, in.P(1), in.P(2)));
}

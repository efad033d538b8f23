// acktext.cpp — the text of an acknowledgement telegram.
#include "common/ackcodetext.h"
#include "common/langformat.h"
#include "telegramtexts/commandfamilytexts.h"

void DecodeAcknowledgementText(const CommandInput& in, TextBuffer& out)
{
    if (in.length == 6)
        return out.Assign(LangText(972));
    if (in.P(1) == 0)
        return out.Assign(LangText(1260));
    if (std::optional<std::string> text = GetAckCodeText(in.P(1)))
        return out.Assign(*text);
    if (!in.keepPlaceholder)
        out.Assign(FormatLangText(928, in.P(1), in.P(2)));
}

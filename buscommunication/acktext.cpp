// acktext.cpp — acknowledgement codes of bus answers to language texts, and the text of an acknowledgement telegram.
#include "buscommunication/acktext.h"

#include "common/coderange.h"
#include "buscommunication/commandfamilytexts.h"
#include "common/langformat.h"

namespace {

struct AckRange {
    int firstCode;
    int lastCode;
    int firstText;  // language text of firstCode; the run counts up from it
};

constexpr AckRange kAckTexts[] = {
    {2, 17, 903},
    {20, 22, 919},
    {200, 201, 922},
    {204, 206, 924},
    {240, 240, 927},
};
static_assert(std::ranges::is_sorted(kAckTexts, {}, &AckRange::firstCode));

}  // namespace

std::optional<std::string> GetAckCodeText(int code)
{
    const AckRange* row = FindCodeRange<AckRange>(kAckTexts, code);
    if (!row)
        return std::nullopt;
    return LangText(TextNumberOf(*row, code));
}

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

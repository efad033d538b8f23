// ackcodetext.cpp — acknowledgement codes of bus answers to language texts.
#include "common/ackcodetext.h"

#include "common/coderange.h"
#include "common/commontexts.h"
#include "common/languagetext.h"

namespace {

struct AckRange {
    int firstCode;
    int lastCode;
    int firstText;  // language text of firstCode; the run counts up from it
};

constexpr AckRange kAckTexts[] = {
    {2, 17, Text::kDone},
    {20, 22, Text::kAcknowledged},
    {200, 201, Text::kProgrammingStarted},
    {204, 206, Text::kProgrammingAborted},
    {240, 240, Text::kLoginNeeded},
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

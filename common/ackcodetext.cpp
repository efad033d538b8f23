// ackcodetext.cpp — acknowledgement codes of bus answers to language texts.
#include "common/ackcodetext.h"

#include "common/coderange.h"
#include "common/languagetext.h"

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

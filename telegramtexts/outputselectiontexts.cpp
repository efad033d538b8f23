// outputselectiontexts.cpp — texts of the output selection command.
#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

// Picks the text of the output selection command by its first parameter; only value 1 also uses
// the second, as bit digits whose width and wording depend on whether the target has four outputs.
void DecodeOutputSelectionText(const CommandInput& in, TextBuffer& out)
{
    switch (in.P(1)) {
    case 1:
        if (in.context->targetFourOutputs)
            return out.Assign(FormatLangText(Text::kOutputs_1018, BitDigits(in.P(2), 4)));
        return out.Assign(FormatLangText(Text::kInputs, BitDigits(in.P(2), 3)));
    case 2:
        return out.Assign(LangText(Text::kQueryAll));
    case 253:
        return out.Assign(LangText(Text::kStopAll));
    // Every other value lands here, 0 included.
    default:
        return out.Assign(LangText(Text::kStartAll));
    }
}

// segmentbroadcasttexts.cpp — texts of the segment broadcast and the answers to it.
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

void DecodeSegmentBroadcastText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    if (in.length != 12) {
        out.Clear();
        return out.AppendFormat("CMD 112 {} bytes  {:3d}", in.DataCount(), p1);
    }
    if (in.P(2) == 1)
        return out.Assign(LangText(Text::kOnline_1160));
    // 0xFF stands for the sender itself.
    out.Assign(FormatLangText(Text::kSegment_1161, p1 == 0xFF ? int{in.context->sourceId} : p1));
}

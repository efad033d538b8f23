// usagetext.cpp — placing the lines of a key's usage texts.
#include "common/usagetext.h"

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"

namespace {

// Bytes that still fit beside the terminating zero: size 10 with 4 bytes of text leaves 5. The
// comparison comes before the subtraction because the unsigned difference would wrap for a full
// text or a size of 0.
std::size_t RoomLeft(const std::string& text, std::size_t size)
{
    return size > text.size() + 1 ? size - text.size() - 1 : 0;
}

void AppendCut(std::string& text, std::size_t size, std::string_view more)
{
    std::string piece(more);
    CutUtf8(piece, RoomLeft(text, size));
    text += piece;
}

}  // namespace

UsageLinePlace AppendUsageLine(int count, UsageText& usage)
{
    if (count <= 0) {
        usage.shortText.clear();
        return {&usage.shortText, RoomLeft(usage.shortText, usage.shortSize)};
    }
    // Leaving here keeps the first line in the short text: without a long text to move it to, no
    // summary may replace it.
    if (usage.longSize == 0)
        return {};
    if (count == 1) {
        // The short text has to be copied before it is cleared below, and it is cut again because
        // the long field may be the smaller one.
        usage.longText.clear();
        AppendCut(usage.longText, usage.longSize, usage.shortText);
        AppendCut(usage.longText, usage.longSize, "\n");
        usage.shortText.clear();
        AppendCut(usage.shortText, usage.shortSize, LangText(Text::kUsedSeveralTimes));
    } else {
        AppendCut(usage.longText, usage.longSize, "\n");
    }
    return {&usage.longText, RoomLeft(usage.longText, usage.longSize)};
}

void PutUsageLine(const UsageLinePlace& place, std::string_view line)
{
    if (!place.text)
        return;
    std::string piece(line);
    CutUtf8(piece, place.room);
    *place.text += piece;
}

void WriteUsageLine(int count, UsageText& usage, std::string_view line)
{
    PutUsageLine(AppendUsageLine(count, usage), line);
}

// segmentprefix.cpp — the segment prefix in front of a module's name ("S5 "), empty in a one-segment project.
#include "common/segmentprefix.h"

#include <atomic>

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/ownsegment.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"

namespace {

constexpr std::size_t kMaxPrefix = 29;

std::atomic<const SegmentPrefixModel*> gModel{nullptr};

}  // namespace

const SegmentPrefixModel* SetSegmentPrefixModel(const SegmentPrefixModel* model)
{
    return gModel.exchange(model);
}

bool ProjectHasSeveralSegments(bool countWithoutLock)
{
    const SegmentPrefixModel* model = gModel.load();
    return model != nullptr && model->CountSegments(countWithoutLock) > 1;
}

std::string FormatSegmentPrefix(int segment, bool force, int style, bool countWithoutLock)
{
    const bool several = ProjectHasSeveralSegments(countWithoutLock);
    if (!several && !force)
        return {};
    // The bus addresses the own segment as 0; the user sees it under its id, as the tree shows it.
    if (segment == 0 && OwnSegmentId() != 0)
        segment = OwnSegmentId();
    const bool own = segment == OwnSegmentId();
    std::string text;
    if (style == 1)
        text = fmt::format("Seg {} ", segment);
    else if (style == 2)
        text = own ? LangText(Text::kOwnSegment) + " " : fmt::format("{} {} ", LangText(Text::kSegment), segment);
    else
        text = fmt::format("S{} ", segment);
    CutUtf8(text, kMaxPrefix);   // a long translation of text 281 never loses half a character
    return text;
}

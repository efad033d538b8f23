// arabicshapingtests.cpp — Arabic letter joining and the display order of Arabic runs.
#include <gtest/gtest.h>

#include "kivelements/arabicshaping.h"

namespace {

struct ShapeCase {
    const char* name;
    std::u16string in;
    std::u16string out;
};

const ShapeCase kShapeCases[] = {
    {"single BEH", u"\u0628", u"\uFE8F"},
    {"two BEH", u"\u0628\u0628", u"\uFE91\uFE90"},
    {"three BEH", u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
    {"ALEF does not join forward", u"\u0627\u0628", u"\uFE8D\uFE8F"},
    {"ALEF BEH BEH", u"\u0627\u0628\u0628", u"\uFE8D\uFE91\uFE90"},
    {"mark skipped between partners", u"\u0628\u064E\u0628", u"\uFE91\u064E\uFE90"},
    {"LAM ALEF ligature", u"\u0644\u0627", u"\uFEFB"},
    {"LAM ALEF after a joining letter", u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},
    {"LAM with ALEF MADDA", u"\u0644\u0622", u"\uFEF5"},
    {"name of God inside a word", u"\u0628\u0627\u0644\u0644\u0647\u0628", u"\uFE8F\uFDF2\uFE8F"},
    {"HAMZA never joins", u"\u0628\u0621\u0628", u"\uFE8F\uFE80\uFE8F"},
    {"Latin and Arabic-Indic digits pass", u"ab1\u0660\u0669", u"ab1\u0660\u0669"},
    {"mark between LAM and ALEF keeps plain forms", u"\u0644\u064E\u0627", u"\uFEDF\u064E\uFE8E"},
};

TEST(ArabicShaping, ShapesToPresentationForms)
{
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyArabicShaping(c.in), c.out);
    }
}

TEST(ArabicShaping, ShapesUtf8InPlace)
{
    std::string text = "\xD8\xA8\xD8\xA8\xD8\xA8";   // three BEH
    EXPECT_EQ(ShapeArabicText(text), 9);
    EXPECT_EQ(text, "\xEF\xBA\x91\xEF\xBA\x92\xEF\xBA\x90");
}

struct ReorderCase {
    const char* name;
    const char* in;
    const char* out;
};

// BEH (D8 A8), TEH (D8 AA), THEH (D8 AB): three letters that stay apart without shaping.
const ReorderCase kReorderCases[] = {
    {"Latin prefix stays", "ab\xD8\xA8\xD8\xAA\xD8\xAB", "ab\xD8\xAB\xD8\xAA\xD8\xA8"},
    {"one blank joins two words", "\xD8\xA8\xD8\xAA \xD8\xAB", "\xD8\xAB \xD8\xAA\xD8\xA8"},
    {"comma and blank split the runs", "\xD8\xA8\xD8\xAA, \xD8\xAB\xD8\xA8",
     "\xD8\xAA\xD8\xA8, \xD8\xA8\xD8\xAB"},
};

TEST(ArabicShaping, ReversesArabicRuns)
{
    for (const ReorderCase& c : kReorderCases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(ReorderRtlText(c.in, out, false), static_cast<int>(std::string(c.out).size()));
        EXPECT_EQ(out, c.out);
    }
}

TEST(ArabicShaping, ReorderLimits)
{
    std::string out = "untouched";
    EXPECT_EQ(ReorderRtlText("\xD8\xA8", out, true), 0);
    EXPECT_EQ(out, "untouched");

    // Forty BEH shape to three bytes each: the 64-byte result ends on a whole character.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "\xD8\xA8";
    EXPECT_EQ(ReorderRtlText(many, out, true), 63);
    EXPECT_EQ(out.substr(0, 3), "\xEF\xBA\x90");   // the final form comes first after reversal
}

}  // namespace

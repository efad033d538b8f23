// wkxbeditordraw.cpp — the display page editor's preview: the background, the separator lines
// between the text rows, and line colours that follow the background between light and dark.
#include "ui/displayeditor/wkxbeditor.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include "common/displaycolors.h"
#include "kivelements/colorchooser.h"
#include "kivelements/displayimages.h"
#include "kivelements/kivchoice.h"
#include "ui/displayeditor/wkxbeditorobj.h"

namespace {

constexpr int kNoSeparatorLine = -1;
constexpr int kSeparatorRows = 4;
using SeparatorRowLines = std::array<int, kSeparatorRows>;
constexpr SeparatorRowLines kLayoutThreeLines[] = {
    {kSeparatorC, kNoSeparatorLine, kNoSeparatorLine, kNoSeparatorLine},
    {kSeparatorA, kSeparatorB, kNoSeparatorLine, kNoSeparatorLine},
    {kSeparatorA, kSeparatorA, kSeparatorA, kNoSeparatorLine},
    {kSeparatorB, kNoSeparatorLine, kSeparatorA, kNoSeparatorLine},
};
constexpr SeparatorRowLines kLayoutFourLines[] = {
    {kSeparatorD, kNoSeparatorLine, kNoSeparatorLine, kNoSeparatorLine},
    {kSeparatorA, kSeparatorC, kNoSeparatorLine, kNoSeparatorLine},
    {kSeparatorA, kSeparatorA, kSeparatorB, kNoSeparatorLine},
    {kSeparatorA, kSeparatorA, kSeparatorA, kSeparatorA},
    {kSeparatorA, kSeparatorB, kNoSeparatorLine, kSeparatorA},
    {kSeparatorB, kNoSeparatorLine, kSeparatorB, kNoSeparatorLine},
    {kSeparatorB, kNoSeparatorLine, kSeparatorA, kSeparatorA},
    {kSeparatorC, kNoSeparatorLine, kNoSeparatorLine, kSeparatorA},
};
constexpr double kLightLimit = 0.8;
constexpr double kDarkLimit = 0.2;

// The background of the previous draw, for every editor of the run: a colour is flipped once
// per change of the background, whichever editor draws it.
bool previousDrawnLightBackground = false;

}  // namespace

std::array<int, 4> SeparatorLinesOf(int layout, int style)
{
    const SeparatorRowLines none{kNoSeparatorLine, kNoSeparatorLine, kNoSeparatorLine, kNoSeparatorLine};
    if (style < 0)
        return none;
    const auto index = static_cast<std::size_t>(style);
    if (layout == 4)
        return index < std::size(kLayoutFourLines) ? kLayoutFourLines[index] : none;
    return index < std::size(kLayoutThreeLines) ? kLayoutThreeLines[index] : none;
}

void WKxBEditor::DrawSeparatorLines() const
{
    const SeparatorRowLines lines = SeparatorLinesOf(layout, settings.separators->value());
    const int px = x() + kPreviewOffsetX + rowLeft;
    const int py = y() + kPreviewOffsetY + rowTop;
    for (int k = 0; k < kSeparatorRows; ++k) {
        const int line = lines[static_cast<std::size_t>(k)];
        if (line == kNoSeparatorLine)
            continue;
        Fl_Image* image = SeparatorLineImage(static_cast<SeparatorLine>(line), lightBackground);
        for (int i = 0; i < kRowWidth; ++i)
            image->draw(px + i, py + (kRowHeight + kSpacing) * k);
    }
}

// A colour that would vanish on the new background takes the opposite lightness; the row then
// holds a colour the device does not have yet, so it is stored.
void WKxBEditor::FlipLineColours()
{
    for (WKxBEditorObj* row : pageRows) {
        for (Fl_Button* button : row->row.colour) {
            HslColor hsl = RgbToHsl(ToolkitRgb(button->color()));
            const bool fades = lightBackground ? hsl.lightness > kLightLimit : hsl.lightness < kDarkLimit;
            if (!fades)
                continue;
            hsl.lightness = 1 - hsl.lightness;
            const std::uint32_t rgb = HslToRgb(hsl);
            button->color(rgb == 0 ? FL_BLACK : RgbToToolkit(rgb));
            row->modified = true;
        }
    }
}

void WKxBEditor::draw()
{
    const int px = x() + kPreviewOffsetX;
    const int py = y() + kPreviewOffsetY;
    fl_rectf(px, py, previewW, previewH, lightBackground ? FL_WHITE : FL_BLACK);
    DrawSeparatorLines();
    if (lightBackground != previousDrawnLightBackground) {
        OfferIcons(kFirstOfferedIcon, 146);
        FlipLineColours();
        previousDrawnLightBackground = lightBackground;
    }
    draw_children();
}

// wkxbeditor.cpp — the display page editor: its construction, the two screen layouts, the
// large-text rule across rows and the selection of elements by a click on the preview.
#include "ui/displayeditor/wkxbeditor.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/kivchoice.h"
#include "ui/displayeditor/displayeditortexts.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/displayeditor/displaydeviceview.h"
#include "ui/displayeditor/wkxbeditorobj.h"

namespace {

constexpr int kPropertyAreaX = 180;
constexpr int kPropertyAreaY = 32;
constexpr int kPropertyAreaW = 580;
constexpr int kPropertyAreaH = 240;
constexpr int kPreviewIconSize = 20;
constexpr int kPreviewGaugeWidth = 13;
constexpr int kPreviewKeyWidth = 55;
constexpr int kPreviewKeyHeight = 40;
constexpr int kPreviewKeyGap = 10;
constexpr int kFirstKeyX = 24;
constexpr int kFirstKeyY = 180;
constexpr int kSplitFieldWidth = 64;
// Two rows plus the gap between them, so a large row ends exactly where the next row of the
// preview grid would end.
constexpr int kLargeRowHeight = WKxBEditor::kSpacing + 2 * WKxBEditor::kRowHeight;
// The top of the icon row and of the first text row in layouts 3 and 4.
constexpr int kPreviewIconTop[2] = {43, 33};
constexpr int kPreviewRowTop[2] = {65, 55};
// Split fields of layout 3: two above the rows, two below.
constexpr int kSplitPlace[kDisplaySplitFields][2] = {{19, 13}, {85, 13}, {19, 135}, {85, 135}};
constexpr std::uint8_t kSquareDisplayType = 64;
// The preview of the tall display reaches down to here; it is half as wide as high.
constexpr int kPreviewBottom = 368;

void SetEditorWidgetActive(Fl_Widget& widget, bool on)
{
    if (on)
        widget.activate();
    else
        widget.deactivate();
}

// Switches visibility and activity together. Neither changes the value of a check button, so a
// hidden large-text check still counts when ApplyLargeTextRule reads it.
void SetEditorWidgetShown(Fl_Widget& widget, bool on)
{
    SetEditorWidgetActive(widget, on);
    if (on)
        widget.show();
    else
        widget.hide();
}

std::uint8_t ViewDeviceType(Fl_Widget* start)
{
    const DisplayDeviceView* device = DisplayDeviceViewOf(start);
    // Without a device view the type is 255, which differs from kSquareDisplayType, so the tall
    // preview is used.
    return device != nullptr ? static_cast<std::uint8_t>(device->DeviceType()) : 255;
}

}  // namespace

// Gives null both when no editor is found and when the editor found is of another class.
WKxBEditor* FindWKxBEditor(Fl_Widget* widget) { return dynamic_cast<WKxBEditor*>(FindDisplayEditor(widget)); }

WKxBEditor::WKxBEditor(int x, int y) : DisplayEditorFrame(x, y, kWidth, kHeight)
{
    // No box of its own: the view's page choice lies under the editor's top left corner.
    deviceType = ViewDeviceType(Fl_Group::current());
    previewH = kPreviewBottom - kPreviewOffsetY;
    // The width is taken from the full height before the square type halves that height; the
    // square preview therefore ends up as high as it is wide.
    previewW = previewH / 2;
    if (deviceType == kSquareDisplayType)
        previewH /= 2;
    rowLeft = (previewW - kRowWidth) / 2;
    BuildMenu();
    BuildElements();
    BuildCommandPanel();
    BuildSettingsArea();
    // Wide enough for a two-digit major version.
    versionLabel = new Fl_Box(FL_FLAT_BOX, x + kPreviewOffsetX + previewW - 70, y + kPreviewOffsetY + previewH, 60, 32,
                              "aa.bb");
    end();
    // Has to follow the build steps: SetLayout places the elements, refills the separator choice
    // and updates the menu, and it goes through pageRows without testing for null.
    SetLayout(3);
}

// Creates the elements in index order: status icons, text rows, split fields, gauge, keys. FLTK
// adds each new widget to the open group, so this order is what makes Element(index) work; another
// widget created in elementArea in between would shift the indexes after it.
void WKxBEditor::BuildElements()
{
    elementArea = new Fl_Group(x() + kPropertyAreaX, y() + kPropertyAreaY, kPropertyAreaW, kPropertyAreaH);
    elementArea->box(FL_UP_BOX);
    const int ex = elementArea->x();
    const int ey = elementArea->y();
    for (int i = 0; i < kDisplayElements; ++i) {
        std::string title;
        int kind = kTextRowElement;
        if (i < kFirstDisplayTextRow) {
            kind = kStatusIconElement;
            title = FormatLangText(Text::kStatusIconTitle, i + 1);
        } else if (i < kFirstDisplaySplitField) {
            title = FormatLangText(Text::kTextRowTitle, i - kFirstDisplayTextRow + 1);
        } else if (i < kDisplayGaugeElement) {
            title = FormatLangText(Text::kSplitFieldTitle, i - kFirstDisplaySplitField + 1);
        } else if (i == kDisplayGaugeElement) {
            kind = kGaugeElement;
            title = LangText(Text::kGauge);
        } else {
            kind = kKeyElement;
            title = FormatLangText(Text::kKeyTitle, i - kFirstDisplayKey + 1);
        }
        auto* element = new WKxBEditorObj(ex, ey, kPropertyAreaW, kPropertyAreaH, kind, title.c_str());
        element->hide();
    }
    elementArea->end();
    for (int r = 0; r < kDisplayTextRows; ++r)
        pageRows[static_cast<std::size_t>(r)] = Element(kFirstDisplayTextRow + r);
    for (int s = 0; s < kDisplaySplitFields; ++s)
        Element(kFirstDisplaySplitField + s)->LinkToPage(pageRows[3], s);
    if (deviceType == kSquareDisplayType) {
        for (int k = 0; k < kDisplayKeys; ++k)
            Element(kFirstDisplayKey + k)->deactivate();
    }
    // The bottom row has no row beneath it to grow into, so its large-text check is hidden.
    SetEditorWidgetShown(*pageRows[3]->row.largeText, false);
}

// Returns null for an index out of range or before elementArea exists. The cast is unchecked and
// relies on elementArea holding nothing but WKxBEditorObj children.
WKxBEditorObj* WKxBEditor::Element(int index) const
{
    if (elementArea == nullptr || index < 0 || index >= elementArea->children())
        return nullptr;
    return static_cast<WKxBEditorObj*>(elementArea->child(index));
}

DisplayDeviceView* WKxBEditor::View() const
{
    return DisplayDeviceViewOf(const_cast<WKxBEditor*>(this));
}

// Coordinates count from the preview's top left corner, as in handle(). The index must be valid,
// since the result of Element is used untested.
void WKxBEditor::PlaceElement(int index, int px, int py, int pw, int ph)
{
    WKxBEditorObj& element = *Element(index);
    element.previewX = px;
    element.previewY = py;
    element.previewW = pw;
    element.previewH = ph;
}

// Switches between layouts 3 and 4; a value other than 4 counts as 3. Both the bottom row and the
// split fields are placed each time, and activity decides which of them a click can reach.
void WKxBEditor::SetLayout(int newLayout)
{
    const bool four = newLayout == 4;
    // The bottom row's lines move to the side that is edited now, so no edit is lost.
    if (four && layout == 3)
        CopySplitFieldsIntoRow();
    else if (!four && layout == 4)
        CopyRowIntoSplitFields();
    rowLeft = (previewW - kRowWidth) / 2;
    rowTop = kPreviewRowTop[four ? 1 : 0];
    for (int i = 0; i < kDisplayStatusIcons; ++i)
        PlaceElement(i, rowLeft + (kPreviewIconSize + kSpacing) * i, kPreviewIconTop[four ? 1 : 0], kPreviewIconSize, kPreviewIconSize);
    for (int r = 0; r < kDisplayTextRows; ++r)
        PlaceElement(kFirstDisplayTextRow + r, rowLeft, rowTop + (kRowHeight + kSpacing) * r, kRowWidth, kRowHeight);
    for (int s = 0; s < kDisplaySplitFields; ++s) {
        PlaceElement(kFirstDisplaySplitField + s, kSplitPlace[s][0], kSplitPlace[s][1], kSplitFieldWidth, kRowHeight);
        SetEditorWidgetActive(*Element(kFirstDisplaySplitField + s), !four);
    }
    SetEditorWidgetActive(*pageRows[3], four);
    SetEditorWidgetShown(*pageRows[2]->row.largeText, four);
    layout = four ? 4 : 3;
    // The rows follow their checks again, so no row stays disabled by what the other layout allowed.
    for (int r = 0; r < kDisplayTextRows - 1; ++r)
        SetEditorWidgetActive(*pageRows[static_cast<std::size_t>(r)], true);
    // The rule marks nothing, so an edit made before the switch still reaches the device.
    for (WKxBEditorObj* row : pageRows)
        ApplyLargeTextRule(*row);
    WKxBEditorObj& gauge = *Element(kDisplayGaugeElement);
    gauge.leftX = rowLeft - kSpacing - kPreviewGaugeWidth;
    gauge.rightX = rowLeft + kRowWidth + kSpacing;
    // The gauge spans the full text rows and the gaps between them: three rows with two gaps in
    // layout 3, four rows with three gaps in layout 4.
    const int gaugeHeight = four ? 3 * kSpacing + 4 * kRowHeight : 3 * kRowHeight + 2 * kSpacing;
    PlaceElement(kDisplayGaugeElement, gauge.leftX, rowTop, kPreviewGaugeWidth, gaugeHeight);
    gauge.ApplySide();
    FillSeparatorChoice();
    ShowLayoutInMenu();
    for (int k = 0; k < kDisplayKeys; ++k) {
        // Keys fill two columns row by row: key 3 has column 1 and row 1, so it lies at x = 24 +
        // 65 = 89 and y = 180 + 50 = 230.
        PlaceElement(kFirstDisplayKey + k, kFirstKeyX + (kPreviewKeyWidth + kPreviewKeyGap) * (k % 2),
                     kFirstKeyY + (kPreviewKeyHeight + kPreviewKeyGap) * (k / 2), kPreviewKeyWidth, kPreviewKeyHeight);
    }
    redraw();
}

// Depends on layout, so SetLayout calls it after assigning the new one. Item values equal their
// positions, and the last entry is selected each time: 4 in layout 3, 8 in layout 4. An earlier
// selection is not kept.
void WKxBEditor::FillSeparatorChoice()
{
    static constexpr int kLayoutThreeTexts[] = {Text::kInf, Text::kS0MeterInKWh, Text::kS0MeterInW, Text::kS0MeterInM, Text::kDefaultColour};
    static constexpr int kLayoutFourTexts[] = {Text::kBlack, Text::kWhite_1876, Text::kRed_1877, Text::kGreen_1878, Text::kBlue_1879, Text::kYellow, Text::kOrange, Text::kGrey, Text::kDefaultColour};
    KIVIndexChoice& choice = *settings.separators;
    choice.clear();
    choice.values.clear();
    int items = 0;
    if (layout == 4) {
        for (int text : kLayoutFourTexts)
            choice.AddItem(items++, LangText(text));
    } else {
        for (int text : kLayoutThreeTexts)
            choice.AddItem(items++, LangText(text));
    }
    choice.value(items - 1);
}

// r is the row's place among the rows a large text may take: rows 0-2 in layout 4, 0-1 in
// layout 3, where the rows below count as the third; -1 for a row that has no place.
int WKxBEditor::RowIndexForLargeText(const WKxBEditorObj& row) const
{
    const int searched = layout == 4 ? 3 : 2;
    for (int r = 0; r < searched; ++r) {
        if (pageRows[static_cast<std::size_t>(r)] == &row)
            return r;
    }
    return layout == 4 ? -1 : searched;
}

// Keeps large rows from overlapping: a large row takes the space of the next one, which is
// disabled, and the row above loses its large-text check, as it could no longer grow downwards.
// When row 1 turns large in layout 4, row 2 is disabled and row 0's check is hidden; turning it
// off reverses both.
void WKxBEditor::ApplyLargeTextRule(WKxBEditorObj& row)
{
    const bool large = row.row.largeText->value() != 0;
    row.previewH = large ? kLargeRowHeight : kRowHeight;
    const int r = RowIndexForLargeText(row);
    if (r < 0)
        return;
    if (r > 0)
        SetEditorWidgetShown(*pageRows[static_cast<std::size_t>(r - 1)]->row.largeText, !large);
    // In layout 3 place 2 has no full row after it, because the bottom row is inactive there and
    // must not be activated by this rule.
    if (r + 1 < kDisplayTextRows && !(layout == 3 && r == 2))
        SetEditorWidgetActive(*pageRows[static_cast<std::size_t>(r + 1)], !large);
}

void WKxBEditor::LargeTextChanged(WKxBEditorObj& row)
{
    // Split fields are left out: in layout 3 RowIndexForLargeText would give them place 2, and
    // they would then switch the check of row 1.
    if (row.splitLine < 0)
        ApplyLargeTextRule(row);
}

int WKxBEditor::handle(int event)
{
    if (event == FL_PUSH) {
        const int px = Fl::event_x() - x() - kPreviewOffsetX;
        const int py = Fl::event_y() - y() - kPreviewOffsetY;
        // Clicks outside the preview leave the shown element as it is. The editor's own position
        // and the preview offset are subtracted first, to match the coordinates set by
        // PlaceElement.
        if (px >= 0 && px <= previewW && py >= 0 && py <= previewH) {
            commandPanel->hide();
            for (int i = 0; i < kDisplayElements; ++i) {
                WKxBEditorObj& element = *Element(i);
                // Inactive elements are passed over because they can share space with active ones,
                // such as a row covered by a large row above it.
                if (!element.active())
                    continue;
                if (px >= element.previewX && px <= element.previewX + element.previewW && py >= element.previewY &&
                    py <= element.previewY + element.previewH) {
                    element.show();
                    element.take_focus();
                } else {
                    // The loop goes on after a hit so that the other active elements are hidden; a
                    // click on an empty spot of the preview hides them all.
                    element.hide();
                }
                redraw();
            }
        }
    }
    // The event goes to the base class in every case, so the click still reaches the child
    // widgets.
    return DisplayEditorFrame::handle(event);
}

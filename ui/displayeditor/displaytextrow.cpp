// displaytextrow.cpp — a text row of a display page: nine languages of four lines within one
// budget, their colours and alignment, the split fields of layout 3 and the page record.
#include "ui/displayeditor/wkxbeditorobj.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/fl_draw.H>

#include "common/displaycolors.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "kivelements/arabicshaping.h"
#include "kivelements/colorchooser.h"
#include "kivelements/iconset.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/displayeditor/displayeditortexts.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/displayeditor/displayeditorframe.h"

namespace {

// Edits one text row of a display page and packs it into a page record. The texts array holds the
// languages, while the line fields show only currentLanguage, so SwitchLanguage must save the
// fields before it shows other texts. StorePage uses the same call to collect the latest edits.
// ApplyTextRule records byte lengths and cuts the edited text to what the page budget leaves. A
// linked element edits a single line of another row: it works through its first field, counts in
// that row's length table and copies its text there.
constexpr int kLineFieldBytes = 168;
constexpr std::size_t kTextAreaStart = 92;
// The area from 92 up to here is 500 bytes and holds the texts one after another, each followed by
// a zero.
constexpr std::size_t kTextAreaEnd = 592;     // one past the last byte of the text area
constexpr int kTextRowHeight = 18;
constexpr int kLargeTextRowHeight = 38;
// Alignment takes two bits a line, and 3 is the one code without an item. StorePage writes it when
// nothing is selected, and LoadLineLook then leaves the choice alone.
constexpr int kNoAlignment = 3;
constexpr std::uint32_t kLargeText = 1;
// Items of the alignment choice and their codes: left 0, right 1, centred 2.
constexpr int kAlignmentTexts[] = {Text::kLeftAligned, Text::kRightAligned, Text::kCentred};
constexpr int kPresetAlignment = 2;

// Carries a small number in the callback argument. TextRule casts it back the same way; the value
// is not an address and must not be dereferenced.
void* TextLineData(int line) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(line)); }

Fl_Color LineColourOf(std::uint16_t packed)
{
    return packed == 0 ? FL_BLACK : RgbToToolkit(UnpackRgb565(packed));
}

}  // namespace

// A text without its zero ends with the area.
DisplayPageTexts ReadDisplayPageTexts(const IPortPageRecord& record)
{
    DisplayPageTexts result{};
    std::size_t at = kTextAreaStart;
    for (std::string& text : result) {
        const auto* start = reinterpret_cast<const char*>(record.bytes.data() + at);
        // The search for the zero stops at the end of the area. Once the area is used up, the
        // length is 0, nothing is read and the remaining texts are empty.
        const std::size_t length = at < kTextAreaEnd ? strnlen(start, kTextAreaEnd - at) : 0;
        text = Utf8Prefix(std::string(start, length), kDisplayTextBytes);
        // Advances by the full length found, not by the possibly shorter text that was kept, so
        // the next text starts in the right place. "AB", "" and "C" start at 92, 95 and 96.
        at = std::min(kTextAreaEnd, at + length + 1);
    }
    return result;
}

// Every text with its zero; a text that would pass the area's last byte is cut to fit.
void WriteDisplayPageTexts(IPortPageRecord& record, const DisplayPageTexts& pageTexts)
{
    // Clearing the area first also supplies the zero behind each text, so the loop copies only
    // characters. Bytes before 92 are not touched.
    std::fill(record.bytes.begin() + kTextAreaStart, record.bytes.end(), std::uint8_t{0});
    std::size_t at = kTextAreaStart;
    for (const std::string& text : pageTexts) {
        if (at >= kTextAreaEnd)
            break;
        // One byte is held back for the closing zero. At position 585 there is room for 592 - 585
        // - 1 = 6 bytes, and the next position is then 592, where the loop ends.
        const std::string fitted = Utf8Prefix(text, kTextAreaEnd - at - 1);
        std::memcpy(record.bytes.data() + at, fitted.data(), fitted.size());
        at += fitted.size() + 1;
    }
}

void WKxBEditorObj::BuildTextRow()
{
    const int lx = x() + 10;
    for (std::size_t i = 0; i < 2; ++i) {
        const int dy = 48 * static_cast<int>(i);
        row.source[i] = new KIVIndexChoice(x() + 120, y() + 24 + dy, 180, 20, lx, 110,
                                           FormatLangText(Text::kSymbol, static_cast<int>(i) + 1).c_str());
        if (i == 0) {
            row.source[i]->AddItem(0, LangText(Text::kText));
            FillValueSourceList(*row.source[i]);
            row.source[i]->value(0);
        } else {
            // The second choice starts with a single blank item of value 255, where the first one
            // gets plain text as item 0 and then the value sources.
            row.source[i]->AddItem(255, " ");
        }
        row.source[i]->callback(SourceRule, TextLineData(static_cast<int>(i)));
        row.comment[i] = new KIVLabel(x() + 360, y() + 24 + dy, 180, 20, "");
        row.target[i] = new KIVOutput(x() + 120, y() + 48 + dy, 120, 18, x() + 40, 150, LangText(Text::kTarget).c_str());
        row.target[i]->SetClickCallback(TargetPick, nullptr);
        row.unit[i] = new KIVIndexChoice(x() + 360, y() + 48 + dy, 140, 20, x() + 270, 90, LangText(Text::kUnit_1824).c_str());
        row.formula[i] = new Fl_Button(x() + 500, y() + 48 + dy, 20, 20);
        row.formula[i]->image(GetThemedIcon(kIconFx));
        // The formula button starts hidden and is handed to the unit rule as its callback
        // argument.
        row.formula[i]->hide();
        row.unit[i]->callback(UnitRule, row.formula[i]);
    }
    row.language = new KIVIndexChoice(x() + 120, y() + 128, 140, 20, lx, 110, LangText(Text::kLanguage).c_str());
    // Items are added in language order, so an item's position is the index into texts and the
    // length table.
    for (int language = 0; language < kDisplayLanguages; ++language)
        row.language->AddItem(language, LangText(Text::kDisplayLanguageNames[language]));
    row.language->value(0);
    row.language->callback(LanguageRule);
    row.largeText = new Fl_Check_Button(x() + 270, y() + 128, 140, 18);
    row.largeText->copy_label(LangText(Text::kLargeText).c_str());
    row.largeText->callback(LargeTextRule);
    row.budget = new KIVLabel(x() + 440, y() + 128, 75, 18, fmt::format("{} Byte", kDisplayPageBudget).c_str());
    // Each line has its own field, colour and alignment, which line up under the shared language
    // choice.
    for (int line = 0; line < kDisplayLines; ++line)
        BuildTextLine(line);
}

void WKxBEditorObj::BuildTextLine(int line)
{
    const auto l = static_cast<std::size_t>(line);
    const int ly = y() + 152 + 24 * line;
    row.line[l] = new KIVInput(x() + 120, ly, 230, 18, x() + 10, 110, line == 0 ? "" : LangText(Text::kText).c_str());
    row.line[l]->maxBytes = kLineFieldBytes + 1;
    // The rule runs at each change, so a text that is too long is cut while it is being typed and
    // the remaining bytes are always current.
    row.line[l]->when(FL_WHEN_CHANGED);
    row.line[l]->callback(TextRule, TextLineData(line));
    row.colourLabel[l] = new KIVLabel(x() + 355, ly, 60, 18, LangText(Text::kColour).c_str());
    row.colour[l] = new Fl_Button(x() + 420, ly, 20, 20);
    row.colour[l]->box(FL_BORDER_BOX);
    row.colour[l]->color(FL_WHITE);
    row.colour[l]->callback(ColourPick);
    row.alignment[l] = new KIVIndexChoice(x() + 445, ly, 125, 20);
    for (int item = 0; item < 3; ++item)
        row.alignment[l]->AddItem(item, LangText(kAlignmentTexts[item]));
    row.alignment[l]->value(kPresetAlignment);
    row.alignment[l]->callback(Edited);
}

void WKxBEditorObj::ShowLineWidgets(int line, bool shown)
{
    const auto l = static_cast<std::size_t>(line);
    // The four widgets of a line change together. Hiding them keeps their values, and StorePage
    // still reads colour and alignment from a hidden line.
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(row.line[l]), row.colourLabel[l],
                         static_cast<Fl_Widget*>(row.colour[l]), static_cast<Fl_Widget*>(row.alignment[l])}) {
        if (shown)
            w->show();
        else
            w->hide();
    }
}

std::array<std::array<int, kDisplayLines>, kDisplayLanguages>& WKxBEditorObj::LengthTable()
{
    // A linked element counts in the table of the row it belongs to, so the split fields and the
    // row draw on one budget. The linked row must still exist whenever a length is looked up.
    return linkedRow ? linkedRow->lengths : lengths;
}

// Language 5 counts as the device will hold it: shaped.
int WKxBEditorObj::TextLength(int language, const std::string& text) const
{
    if (language != kRightToLeftLanguage)
        return static_cast<int>(text.size());
    // Shaping works on a copy, because only the length is wanted here and the text in the field
    // has to stay as it was typed.
    std::string shaped = text;
    return ShapeArabicText(shaped);
}

void WKxBEditorObj::ApplyTextRule(int line)
{
    // Remembered because the preview of an unsplit row paints the line edited last.
    lastEditedLine = line;
    // When split, the only field in use is the first one, although line still names the line of
    // the page. The length table is therefore indexed by line and not by field.
    KIVInput& field = *row.line[splitLine >= 0 ? 0 : static_cast<std::size_t>(line)];
    auto& table = LengthTable();
    std::string text = field.value();
    int own = TextLength(currentLanguage, text);
    int others = 0;
    for (int d = 0; d < kDisplayLanguages; ++d) {
        for (int i = 0; i < kDisplayLines; ++i) {
            // The edited text is left out of the sum, since its old length in the table is about
            // to be replaced.
            if (d != currentLanguage || i != line)
                others += table[static_cast<std::size_t>(d)][static_cast<std::size_t>(i)];
        }
    }
    // Past the budget or the text limit the text is cut to what fits, at a whole character.
    const int room = std::min(kDisplayTextBytes, std::max(0, kDisplayPageBudget - others));
    if (own > room) {
        // The length is measured again after each cut, because the shaped length need not shrink
        // in step with the bytes removed. If the others leave 40 bytes, a plain text of 45 loses
        // characters until at most 40 remain; with no room left it ends empty.
        while (!text.empty() && TextLength(currentLanguage, text) > room)
            CutUtf8(text, text.size() - 1);
        own = TextLength(currentLanguage, text);
        field.value(text.c_str());
    }
    // Stored only after the cut, so the table matches what the field holds when the next line is
    // checked.
    table[static_cast<std::size_t>(currentLanguage)][static_cast<std::size_t>(line)] = own;
    row.budget->copy_label(fmt::format("{} Byte", kDisplayPageBudget - others - own).c_str());
    row.budget->redraw();
}

void WKxBEditorObj::TextRule(Fl_Widget* field, void* line)
{
    if (WKxBEditorObj* element = FindDisplayElement(field)) {
        element->ApplyTextRule(static_cast<int>(reinterpret_cast<std::intptr_t>(line)));
        element->MarkModified();
    }
}

void WKxBEditorObj::SaveLanguageFields(int language, int sub)
{
    auto& own = texts[static_cast<std::size_t>(language)];
    // A negative sub means the whole row with its four fields. Otherwise only the first field is
    // in use and belongs to line sub.
    if (sub < 0) {
        for (std::size_t i = 0; i < kDisplayLines; ++i)
            own[i] = Utf8Prefix(row.line[i]->value(), kDisplayTextBytes);
        return;
    }
    own[static_cast<std::size_t>(sub)] = Utf8Prefix(row.line[0]->value(), kDisplayTextBytes);
    // A disabled split field (its row is edited whole) must not put back what it showed before.
    if (linkedRow && active())
        linkedRow->texts[static_cast<std::size_t>(language)][static_cast<std::size_t>(sub)] =
            own[static_cast<std::size_t>(sub)];
}

void WKxBEditorObj::ShowLanguageFields(int language, int sub)
{
    // ApplyTextRule measures under currentLanguage, so that must already be the language shown
    // here. SwitchLanguage sets it before calling.
    const auto& shown = texts[static_cast<std::size_t>(language)];
    if (sub < 0) {
        for (int i = 0; i < kDisplayLines; ++i) {
            row.line[static_cast<std::size_t>(i)]->value(shown[static_cast<std::size_t>(i)].c_str());
            ApplyTextRule(i);
        }
        return;
    }
    row.line[0]->value(shown[static_cast<std::size_t>(sub)].c_str());
    ApplyTextRule(sub);
}

void WKxBEditorObj::SwitchLanguage(int language, int sub)
{
    // A negative sub is let through, since it stands for an unsplit row; the language has to be a
    // valid index.
    if (kind != kTextRowElement || language < 0 || language >= kDisplayLanguages || sub >= kDisplayLines)
        return;
    row.language->value(language);
    for (KIVInput* field : row.line)
        field->rightToLeft = language == kRightToLeftLanguage;
    // The fields still hold the previous language, so they are saved under currentLanguage before
    // that changes. Setting it earlier would file these texts under the new language.
    SaveLanguageFields(currentLanguage, sub);
    currentLanguage = language;
    ShowLanguageFields(language, sub);
    // Showing the fields ran ApplyTextRule line by line and moved this to the last one; the
    // preview is put back to the first line.
    lastEditedLine = 0;
}

// Every text row beside the one whose choice changed follows it.
void WKxBEditorObj::LanguageRule(Fl_Widget* choice, void*)
{
    const int language = static_cast<KIVIndexChoice*>(choice)->value();
    WKxBEditorObj* own = FindDisplayElement(choice);
    // The other text rows are found as children of the same parent. The cast passes over children
    // of other classes, and the check of kind skips gauges, icons and keys.
    Fl_Group* host = own != nullptr ? own->parent() : nullptr;
    if (host == nullptr || language < 0)
        return;
    for (int i = 0; i < host->children(); ++i) {
        auto* element = dynamic_cast<WKxBEditorObj*>(host->child(i));
        if (element != nullptr && element->kind == kTextRowElement)
            element->SwitchLanguage(language, element->splitLine);
    }
    if (PoolGroup* view = FindPoolGroupOf(choice))
        view->SetChanged(true);
}

void WKxBEditorObj::LinkToPage(WKxBEditorObj* textRow, int sub)
{
    if (kind != kTextRowElement || sub < 0 || sub >= kDisplayLines)
        return;
    // From here on the element uses the length table of textRow and copies its texts there. A null
    // textRow leaves it with its own table.
    linkedRow = textRow;
    splitLine = sub;
    // Starts at 1, so child 0 is left alone. What stays visible is the language, the budget and
    // the widgets of the first line.
    for (int i = 1; i < children(); ++i) {
        Fl_Widget* w = child(i);
        const bool kept = w == row.language || w == row.budget || w == row.line[0] || w == row.colourLabel[0] ||
                          w == row.colour[0] || w == row.alignment[0];
        if (!kept)
            w->hide();
    }
    row.line[0]->user_data(TextLineData(sub));
}

// The row's own preview height follows the check; rows above and below belong to the editor.
void WKxBEditorObj::LargeTextRule(Fl_Widget* check, void*)
{
    WKxBEditorObj* element = FindDisplayElement(check);
    if (element == nullptr)
        return;
    // LoadPage sets the same two heights itself, without calling the editor.
    element->previewH = element->row.largeText->value() != 0 ? kLargeTextRowHeight : kTextRowHeight;
    if (element->editor)
        element->editor->LargeTextChanged(*element);
    element->MarkModified();
}

void WKxBEditorObj::LoadLineLook(const IPortPageRecord& record, int line, int widgetLine)
{
    const auto w = static_cast<std::size_t>(widgetLine);
    // The line of the record and the line of widgets differ for a split element, which shows line
    // sub in its first set of widgets.
    const auto packed = record.Get<std::uint16_t>(80 + 2 * static_cast<std::size_t>(line));
    row.colour[w]->color(LineColourOf(packed));
    // The packed colour and the colour shown are kept together, so that StorePage can write an
    // untouched colour back bit for bit.
    loadedLineColour_[w] = packed;
    loadedLineColourShown_[w] = row.colour[w]->color();
    const int alignment = static_cast<int>((record.Get<std::uint32_t>(88) >> (2 * line)) & 3u);
    if (alignment < row.alignment[w]->size() - 1)
        row.alignment[w]->value(alignment);
}

void WKxBEditorObj::LoadPage(const IPortPageRecord& record, int sub)
{
    if (kind != kTextRowElement || sub >= kDisplayLines)
        return;
    const auto pageTexts = ReadDisplayPageTexts(record);
    lastEditedLine = 0;
    // A split element takes its one line in all languages, with that line's colour and alignment.
    // Targets, sources, units and formulas are left to the unsplit row.
    if (sub >= 0) {
        for (std::size_t i = 0; i < kDisplayLanguages; ++i) {
            texts[i][static_cast<std::size_t>(sub)] = pageTexts[4 * i + static_cast<std::size_t>(sub)];
            LengthTable()[i][static_cast<std::size_t>(sub)] = static_cast<int>(texts[i][static_cast<std::size_t>(sub)].size());
        }
        row.line[0]->value(texts[static_cast<std::size_t>(currentLanguage)][static_cast<std::size_t>(sub)].c_str());
        ApplyTextRule(sub);
        LoadLineLook(record, sub, 0);
        return;
    }
    for (std::size_t l = 0; l < kDisplayLines; ++l) {
        for (std::size_t i = 0; i < kDisplayLanguages; ++i) {
            texts[i][l] = pageTexts[4 * i + l];
            lengths[i][l] = static_cast<int>(texts[i][l].size());
        }
        row.line[l]->value(texts[static_cast<std::size_t>(currentLanguage)][l].c_str());
        ApplyTextRule(static_cast<int>(l));
        LoadLineLook(record, static_cast<int>(l), static_cast<int>(l));
    }
    // ApplyTextRule in the loop above left this at the last line; the preview starts with the
    // first one.
    lastEditedLine = 0;
    target = {record[4], record[5], record[6]};
    target2 = {record[9], record[10], record[11]};
    ShowTarget(*row.target[0], target, 50);
    ShowTarget(*row.target[1], target2, 50);
    SelectStoredSource(*row.source[0], record[7]);
    ApplySourceRule(0);
    row.unit[0]->SelectValue(record[8]);
    ApplyUnitRule(0);
    SelectStoredSource(*row.source[1], record[12]);
    ApplySourceRule(1);
    row.unit[1]->SelectValue(record[13]);
    ApplyUnitRule(0);
    ApplyUnitRule(1);
    // Only the value 1 means large text. Any other value, including an unset word, gives the
    // normal height.
    row.largeText->value(record.Get<std::uint32_t>(0) == kLargeText ? 1 : 0);
    previewH = row.largeText->value() != 0 ? kLargeTextRowHeight : kTextRowHeight;
    for (std::size_t i = 0; i < 2; ++i) {
        // The two formulas start at bytes 16 and 48. Each has its switch in the first byte and its
        // three doubles 8, 16 and 24 bytes further on, so the second ends at 79, just before the
        // colours.
        const std::size_t base = 16 + 32 * i;
        formulas[i] = {record[base] != 0, record.Get<double>(base + 8), record.Get<double>(base + 16),
                       record.Get<double>(base + 24)};
    }
    redraw();
}

bool WKxBEditorObj::StorePage(IPortPageRecord& record)
{
    if (kind != kTextRowElement)
        return false;
    // Bytes without a setting are 0 here, unlike the gauge and icon records, which start from
    // 0xFF.
    record.bytes.fill(0);
    // Switching to the language already shown copies the fields into texts, so the last edits are
    // part of the record. It changes members, which is why this method is not const.
    SwitchLanguage(currentLanguage, splitLine);
    std::uint32_t alignment = 0;
    for (std::size_t l = 0; l < kDisplayLines; ++l) {
        const Fl_Color shown = row.colour[l]->color();
        // A colour that still looks as it did after loading keeps its packed value, since packing
        // the shown colour again could change it.
        const std::uint16_t packed = shown == loadedLineColourShown_[l]
                                         ? loadedLineColour_[l]
                                         : PackRgb565(ToolkitRgb(shown));
        record.Put<std::uint16_t>(80 + 2 * l, packed);
        const int item = row.alignment[l]->value();
        alignment |= static_cast<std::uint32_t>(item < 0 ? kNoAlignment : item & 3) << (2 * l);
    }
    record.Put<std::uint32_t>(88, alignment);
    for (std::size_t i = 0; i < 3; ++i) {
        record[4 + i] = target[i];
        record[9 + i] = target2[i];
    }
    record[7] = StoredSourceCode(0);
    const int unit1 = row.unit[0]->GetSelectedValue();
    // 0xFF records that no unit is selected; a plain cast of the negative value would hide that
    // special case.
    record[8] = unit1 < 0 ? 0xFF : static_cast<std::uint8_t>(unit1);
    record[12] = StoredSourceCode(1);
    const int unit2 = row.unit[1]->GetSelectedValue();
    record[13] = unit2 < 0 ? 0xFF : static_cast<std::uint8_t>(unit2);
    record.Put<std::uint32_t>(0, row.largeText->value() != 0 ? kLargeText : 0);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t base = 16 + 32 * i;
        record[base] = formulas[i].on ? 1 : 0;
        record.Put<double>(base + 8, formulas[i].a);
        record.Put<double>(base + 16, formulas[i].b);
        record.Put<double>(base + 24, formulas[i].c);
    }
    DisplayPageTexts pageTexts{};
    for (std::size_t i = 0; i < kDisplayLanguages; ++i) {
        for (std::size_t l = 0; l < kDisplayLines; ++l)
            pageTexts[kDisplayLines * i + l] = texts[i][l];
    }
    // Clears only from byte 92 onwards, so the settings written above, which end with the
    // alignment in bytes 88 to 91, remain.
    WriteDisplayPageTexts(record, pageTexts);
    return true;
}

void WKxBEditorObj::PaintTextRow(int px, int py) const
{
    // A split element has its text, colour and alignment in the first set of widgets, whatever
    // line of the page it edits.
    const std::size_t line = splitLine >= 0 ? 0 : static_cast<std::size_t>(lastEditedLine);
    // Right-to-left texts show as the device will: shaped, their Arabic runs reversed.
    std::string shown = row.line[line]->value();
    if (currentLanguage == kRightToLeftLanguage) {
        std::string reordered;
        // The reordered text is taken only when the call reports a positive result; otherwise the
        // text is drawn as typed.
        if (ReorderRtlText(shown, reordered, true) > 0)
            shown = reordered;
    }
    // Points into shown, which must not change again before the text is drawn.
    const char* text = shown.c_str();
    const int size = row.largeText->value() != 0 ? 24 : 12;
    // The font has to be set before fl_width, which measures with the current font.
    fl_font(kDisplayPreviewFont, size);
    const int textWidth = static_cast<int>(fl_width(text));
    const int rx = px + previewX;
    const int ry = py + previewY;
    // Centred is the starting case and also covers no selection. With a width of 200 and a text of
    // 80 the text starts 62 from the left edge, against 2 for left and 118 for right.
    int tx = rx + (previewW - textWidth) / 2 + 2;
    if (row.alignment[line]->value() == 0)
        tx = rx + 2;
    else if (row.alignment[line]->value() == 1)
        tx = rx + previewW - textWidth - 2;
    // Puts the text in the middle of the row by its font size. A row of 18 with size 12 gives a
    // baseline 14 below the top, a row of 38 with size 24 gives 30.
    const int baseline = ry + size + (previewH - size - 2) / 2;
    // A text wider than the preview is cut off at its edges. The clip and the colour are both
    // restored at the end, so later drawing is not affected.
    fl_push_clip(rx, ry, previewW, previewH);
    const Fl_Color before = fl_color();
    if (*text != '\0') {
        fl_color(row.colour[line]->color());
        fl_draw(text, tx, baseline);
    }
    const bool light = editor != nullptr && editor->lightBackground;
    fl_color(light ? fl_rgb_color(192, 192, 192) : fl_rgb_color(208, 208, 208));
    fl_rect(rx, ry, previewW, previewH + 1);
    fl_color(before);
    fl_pop_clip();
}

// kivinput.cpp — the program's text and number entry field with label box, unit, hint and input checks.
#include "kivelements/kivinput.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "common/langformat.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "kivelements/arabicshaping.h"
#include "kivelements/colortheme.h"
#include "kivelements/inputrules.h"

namespace {

// Extends FLTK's text input with entry rules, a range check on leaving, a label box, unit and
// hint, and a right-to-left rendering of its own. Keyboard and paste events go to Fl_Input first;
// the result is then compared with a snapshot and either reported or rolled back. Mouse events
// take another path, which relies on the text position stored by the last draw. A numeric field is
// clamped before the toolkit handles the loss of focus, and its warning waits in a shared slot for
// a zero timeout.
constexpr int kSelectorWidth = 19;

// The field's text as UTF-16 units, with the byte offset where each unit's character starts.
struct WideText {
    std::u16string units;
    std::vector<int> byteOffset;
};

// Each decoded character becomes one unit with one offset, so both containers keep the same
// length. If the decoder reports 1 and then 2 bytes used, the offsets are 0 and 1, and byte
// position 3 is the end.
WideText ToWideWithOffsets(std::string_view text)
{
    WideText out;
    for (std::size_t i = 0; i < text.size();) {
        std::uint16_t code = 0;
        const int used = DecodeUtf8Char(text.substr(i), code);
        out.units += static_cast<char16_t>(code);
        out.byteOffset.push_back(static_cast<int>(i));
        // Advances by at least one byte, so the loop ends even when the decoder reports nothing
        // used.
        i += static_cast<std::size_t>(std::max(used, 1));
    }
    return out;
}

// The unit index of a byte position of the text.
std::size_t UnitAt(const WideText& text, int bytePos)
{
    // Needs the offsets ascending, as ToWideWithOffsets builds them. With offsets 0, 1, 3, byte 3
    // gives unit 2, and byte 5 lies past every start and gives 3, the end of the text.
    return static_cast<std::size_t>(
        std::ranges::lower_bound(text.byteOffset, bytePos) - text.byteOffset.begin());
}

// One slot shared by all fields: a later message replaces one not yet shown.
std::string pendingRangeMessage;

// Told once the field has let the focus go: a box shown inside the focus change would take the
// focus in the middle of it.
void ShowPendingRangeMessage(void*)
{
    // Emptied before the box is shown, so the same message cannot appear twice.
    const std::string text = std::exchange(pendingRangeMessage, {});
    if (!text.empty())
        Ui().ShowMessageBox(MessageKind::Warning, text, "");
}

}  // namespace

// The label position is kept relative to the field, so it follows when the field moves: x 100 and
// labelX 10 give -93, and draw() puts the label box at 7.
KIVInput::KIVInput(int x, int y, int w, int h, int labelX, int labelWidth, const char* label)
    : Fl_Input(x, y, w, h, nullptr), labelHeight(h), labelOffset(labelX - x - 3), labelWidth(labelWidth)
{
    copy_label(label);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    box(FL_THIN_DOWN_BOX);
}

// labelWidth stays 0, which makes draw() skip the label box and leaves the label to the parent
// group.
KIVInput::KIVInput(int x, int y, int w, int h, const char* label) : Fl_Input(x, y, w, h, nullptr)
{
    copy_label(label);
    box(FL_THIN_DOWN_BOX);
}

void KIVInput::PlaceLabelBox(int labelX, int labelWidthGiven, int labelHeightGiven)
{
    labelOffset = labelX - x() - 3;
    labelWidth = labelWidthGiven;
    labelHeight = labelHeightGiven;
    // An outside alignment would have the group draw the label a second time beside the field.
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

// Width 0 hides the unit even when a text is set, because draw() needs both.
void KIVInput::SetUnit(const char* text, int width)
{
    unitText = text != nullptr ? text : "";
    if (width >= 0)
        unitWidth = width;
}

bool KIVInput::Accepts(const std::string& text) const
{
    // Filled by position: the order must match the members of InputRules, here and in KeepInRange.
    const InputRules rules{maxChars, maxBytes, numeric, allowDecimals, minValue, maxValue, noFileNameChars};
    return TextKeepsRules(text, rules);
}

void KIVInput::KeepInRange()
{
    const InputRules rules{maxChars, maxBytes, numeric, allowDecimals, minValue, maxValue, noFileNameChars};
    if (NumberInRange(value(), rules))
        return;
    // Text that atof cannot read counts as 0. With a range of 1 to 255, "0" becomes 1 and "300"
    // becomes 255.
    const bool below = value()[0] == '-' || std::atof(value()) < minValue;
    value(std::to_string(below ? minValue : maxValue).c_str());
    // Setting the value cleared the changed flag; without it a callback due on leaving would not
    // run.
    set_changed();
    if (when() & FL_WHEN_CHANGED)
        do_callback();
    pendingRangeMessage = FormatLangText(Text::kNumberMustLieBetween, minValue, maxValue);
    // Removing the earlier timeout first leaves at most one waiting for the shared slot.
    Fl::remove_timeout(ShowPendingRangeMessage);
    Fl::add_timeout(0.0, ShowPendingRangeMessage);
}

int KIVInput::handle(int event)
{
    if (event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE)
        return HandleMouse(event);
    // Runs before Fl_Input sees the event, so a callback on leaving already reads the clamped
    // number.
    if (event == FL_UNFOCUS && numeric) {
        Fl_Widget_Tracker tracker(this);
        KeepInRange();
        // KeepInRange may run the callback, and that may delete the field.
        if (tracker.deleted())
            return 1;
    }
    // Pasted and dropped text is checked like typed text: a paste must not break the limits.
    if (event != FL_KEYBOARD && event != FL_PASTE)
        return Fl_Input::handle(event);
    // Text, cursor, mark and changed flag together are what a refused edit has to restore.
    const std::string before(value(), static_cast<std::size_t>(size()));
    const int oldPosition = position();
    const int oldMark = mark();
    const bool wasChanged = changed() != 0;
    // A callback on every change must only ever see accepted text: it runs after the check.
    const Fl_When wanted = when();
    // Only the change bit is masked; a callback on Enter still runs inside Fl_Input::handle.
    when(wanted & ~FL_WHEN_CHANGED);
    Fl_Widget_Tracker tracker(this);
    const int used = Fl_Input::handle(event);
    if (tracker.deleted())   // an Enter callback closed the field's view
        return used;
    when(wanted);
    const std::string after(value(), static_cast<std::size_t>(size()));
    // Cursor movements and edits that leave the same text end here without a callback.
    if (after == before)
        return used;
    if (!Accepts(after)) {
        value(before.data(), static_cast<int>(before.size()));   // also forgets the edit mark
        // Setting the value also moved the cursor, so the old selection is put back afterwards.
        position(oldPosition, oldMark);
        if (wasChanged)
            set_changed();   // an earlier accepted edit still reaches the callback on leaving
        return used;
    }
    // The callback comes last because it may delete the field; after it only a local is read.
    if (wanted & FL_WHEN_CHANGED)
        do_callback();
    return used;
}

// The toolkit maps the mouse onto left-aligned text: right-aligned text is shifted back first.
int KIVInput::HandleMouse(int event)
{
    // With x() 100, a frame of 1 and text drawn at 160 the shift is 59, so a click at 170 reaches
    // Fl_Input as 111. Text filling the field gives 0 and needs no correction.
    const int shift = type() & kRightAlignedInput && !rightToLeft ? textX - (x() + Fl::box_dx(box())) : 0;
    if (shift <= 0)
        return Fl_Input::handle(event);
    Fl::e_x -= shift;
    const int used = Fl_Input::handle(event);   // may delete the field: only the event is restored
    // The event position is global to the toolkit, so other widgets would see the shifted value.
    Fl::e_x += shift;
    return used;
}

void KIVInput::draw()
{
    if (input_type() == FL_HIDDEN_INPUT)
        return;
    const Fl_Boxtype b = box();
    if (damage() & FL_DAMAGE_ALL)
        draw_box(b, color());
    const int bx = x() + Fl::box_dx(b);
    const int by = y() + Fl::box_dy(b);
    // The selector strip is taken off the text area, so text never runs beneath the arrows.
    const int bw = w() - Fl::box_dw(b) - (hasSelectorButton ? kSelectorWidth : 0);
    const int bh = h() - Fl::box_dh(b);
    if (rightToLeft) {
        DrawRightToLeft(bx, by, bw, bh);
    } else if (type() & kRightAlignedInput) {
        fl_font(textfont(), textsize());
        textWidth = static_cast<int>(fl_width(value(), size())) + 2 * Fl::box_dx(b);
        // Text wider than the field starts at the left edge and behaves like left-aligned text.
        textX = std::max(bx, bx + bw - textWidth);
        // drawtext paints only its own rectangle; the strip to its left would keep remains of a
        // longer text.
        if (damage() & FL_DAMAGE_ALL || textX > bx) {
            fl_color(color());
            fl_rectf(bx, by, bw, bh);
        }
        drawtext(textX, by, std::min(textWidth, bw), bh);
    } else {
        drawtext(bx, by, bw, bh);
    }
    if (labelWidth != 0)
        draw_label(x() + labelOffset, y(), labelWidth, labelHeight, align());
    if (hasSelectorButton)
        DrawSelectorButton();
    if (!hint.empty() && size() == 0) {
        fl_font(textfont(), textsize());
        fl_color(LightThemeFlag ? fl_rgb_color(150, 150, 150) : fl_rgb_color(230, 230, 230));
        fl_draw(hint.c_str(), x() + 2, y() + 1, w(), h(), FL_ALIGN_TOP_LEFT);
    }
    // The unit lies outside the field's rectangle, so the field's own box does not erase it.
    if (unitWidth != 0 && !unitText.empty()) {
        fl_font(labelfont(), labelsize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(unitText.c_str(), x() + w() + 5, y(), unitWidth, h(), FL_ALIGN_LEFT);
    }
}

void KIVInput::DrawSelectorButton()
{
    const Fl_Boxtype b = box();
    const int bx = x() + w() - Fl::box_dx(b) - kSelectorWidth;
    const int by = y() + Fl::box_dy(b);
    const int bh = h() - Fl::box_dh(b);
    draw_box(Fl::pushed() == this ? FL_THIN_DOWN_BOX : FL_THIN_UP_BOX, bx, by, kSelectorWidth, bh, color());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    const int left = x() + w() - 13;
    const int middle = y() + h() / 2;
    // Two small triangles around the middle: with y() 0 and h() 24 the upper one runs from 10 up
    // to 7, the lower from 14 down to 17.
    fl_polygon(left, middle - 2, left + 6, middle - 2, left + 3, middle - 5);
    fl_polygon(left, middle + 2, left + 6, middle + 2, left + 3, middle + 5);
}

// Arabic runs are shaped and shown reversed; editing itself stays in logical order.
void KIVInput::DrawRightToLeft(int bx, int by, int bw, int bh)
{
    fl_color(color());
    fl_rectf(bx, by, bw, bh);
    if (size() == 0) {
        rtlScroll = 0;
    } else {
        const WideText text = ToWideWithOffsets(std::string_view(value(), static_cast<std::size_t>(size())));
        std::vector<std::size_t> source;
        // source gives, for each shaped character, the unit it came from; cursor and selection are
        // compared through it, not through display places.
        const std::u16string shaped = ApplyArabicShaping(text.units, source);
        const std::vector<std::size_t> order = ArabicDisplayOrder(shaped);
        const std::size_t cursor = UnitAt(text, position());
        const std::size_t selFirst = UnitAt(text, std::min(position(), mark()));
        const std::size_t selEnd = UnitAt(text, std::max(position(), mark()));

        fl_font(textfont(), textsize());
        // Pixel x of every displayed character and of the cursor, before scrolling.
        std::vector<int> left(order.size() + 1, 0);
        int cursorX = -1;
        for (std::size_t d = 0; d < order.size(); ++d) {
            const std::string glyph = WideToUtf8(std::u16string_view(&shaped[order[d]], 1));
            left[d + 1] = left[d] + static_cast<int>(fl_width(glyph.c_str()));
            // The cursor stands before its character in reading order, which is the right edge of
            // an Arabic one.
            if (source[order[d]] == cursor)
                cursorX = IsArabicForDisplay(shaped[order[d]]) ? left[d + 1] : left[d];
        }
        if (cursorX < 0) {
            // At the end (or inside a ligature) the cursor follows the character before it, on
            // that character's reading side: left of an Arabic one, right of any other.
            std::size_t before = order.size();
            // Finds the displayed character with the highest source unit below the cursor;
            // order.size() means none yet.
            for (std::size_t d = 0; d < order.size(); ++d)
                if (source[order[d]] < cursor && (before == order.size() || source[order[d]] > source[order[before]]))
                    before = d;
            if (before == order.size())
                cursorX = 0;
            else
                cursorX = IsArabicForDisplay(shaped[order[before]]) ? left[before] : left[before + 1];
        }
        // Keeps the cursor 5 pixels inside either edge: with bw 100 and cursorX 130 the scroll
        // becomes 35 and the cursor shows at 95.
        if (cursorX - rtlScroll > bw - 5)
            rtlScroll = cursorX - (bw - 5);
        if (cursorX - rtlScroll < 5)
            rtlScroll = std::max(0, cursorX - 5);

        fl_push_clip(bx, by, bw, bh);
        const int baseline = by + (bh + fl_height()) / 2 - fl_descent();
        for (std::size_t d = 0; d < order.size();) {
            // A selection that is continuous in the text can fall apart on display, so each run of
            // equal state is painted separately.
            const bool selected = source[order[d]] >= selFirst && source[order[d]] < selEnd;
            std::size_t end = d;
            std::u16string run;
            while (end < order.size() &&
                   (source[order[end]] >= selFirst && source[order[end]] < selEnd) == selected)
                run += shaped[order[end++]];
            const int runX = bx + left[d] - rtlScroll;
            if (selected) {
                fl_color(selection_color());
                fl_rectf(runX, by, left[end] - left[d], bh);
                fl_color(fl_contrast(textcolor(), selection_color()));
            } else {
                fl_color(textcolor());
            }
            fl_draw(WideToUtf8(run).c_str(), runX, baseline);
            d = end;
        }
        if (Fl::focus() == this) {
            fl_color(cursor_color());
            fl_rectf(bx + cursorX - rtlScroll, by + 1, 2, bh - 2);
        }
        fl_pop_clip();
    }
    // An empty field has no characters to measure; its cursor stands at the left edge.
    if (Fl::focus() == this && size() == 0) {
        fl_color(cursor_color());
        fl_rectf(bx, by + 1, 2, bh - 2);
    }
}

KIVOutput::KIVOutput(int x, int y, int w, int h, int labelX, int labelWidth, const char* label)
    : KIVInput(x, y, w, h, labelX, labelWidth, label)
{
    type(FL_NORMAL_OUTPUT);
    color(FL_BACKGROUND_COLOR);
    // A cursor in the background colour cannot be seen.
    cursor_color(color());
}

KIVOutput::KIVOutput(int x, int y, int w, int h, const char* label) : KIVInput(x, y, w, h, label)
{
    type(FL_NORMAL_OUTPUT);
    color(FL_BACKGROUND_COLOR);
    cursor_color(color());
}

void KIVOutput::SetClickCallback(Fl_Callback* cb, void* data)
{
    callback(cb, data);
    color(FL_BACKGROUND2_COLOR);
}

KIVIndexedInput::KIVIndexedInput(int x, int y, int w, int h, const char* label) : KIVOutput(x, y, w, h, label)
{
    // Makes draw() reserve the strip at the right and paint the arrows there.
    hasSelectorButton = true;
}

KIVMultilineInput::KIVMultilineInput(int x, int y, int w, int h, const char* label) : KIVInput(x, y, w, h, label)
{
    type(FL_MULTILINE_INPUT);
}

KIVMultilineOutput::KIVMultilineOutput(int x, int y, int w, int h, const char* label)
    : KIVOutput(x, y, w, h, label)
{
    // Replaces the single-line type set by the KIVOutput constructor; the colours set there
    // remain.
    type(FL_MULTILINE_OUTPUT);
}

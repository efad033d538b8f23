// kivchoice.cpp — drop-downs with a label box; KIVIndexChoice items carry integer values.
#include "kivelements/kivchoice.h"

#include <algorithm>

#include <FL/fl_utf8.h>

namespace {

constexpr std::size_t kMaxItemText = 198;
constexpr const char* kNewItemPlaceholder = "\x1f";

}  // namespace

KIVChoice::KIVChoice(int x, int y, int w, int h, int labelX, int labelWidth, const char* label)
    : Fl_Choice(x, y, w, h, nullptr), labelWidth(labelWidth), labelOffset(labelX - x - 3)
{
    copy_label(label);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    visible_focus(1);
}

KIVChoice::KIVChoice(int x, int y, int w, int h, const char* label) : Fl_Choice(x, y, w, h, nullptr)
{
    copy_label(label);
    visible_focus(1);
}

void KIVChoice::draw()
{
    // The label sits inside by its alignment: keep the toolkit from drawing it over the items.
    const Fl_Labeltype type = labeltype();
    labeltype(FL_NO_LABEL);
    Fl_Choice::draw();
    labeltype(type);
    if (labelWidth != 0)
        draw_label(x() + labelOffset, y(), labelWidth, h(), align());
}

void KIVIndexChoice::ReserveValues(int n)
{
    if (n > 0 && values.size() < static_cast<std::size_t>(n))
        values.resize(static_cast<std::size_t>(n), 0);
}

int KIVIndexChoice::AddItem(int value, const std::string& text)
{
    // Whole characters only, so the cut never splits one; a '/' counts as its escape would.
    std::string shown;
    std::size_t escapedSize = 0;
    for (std::size_t i = 0; i < text.size();) {
        const int length = std::max(1, fl_utf8len(text[i]));
        const std::size_t pieceSize = text[i] == '/' ? 2 : static_cast<std::size_t>(length);
        if (escapedSize + pieceSize > kMaxItemText)
            break;
        escapedSize += pieceSize;
        shown += text.substr(i, static_cast<std::size_t>(length));
        i += static_cast<std::size_t>(length);
    }
    // The toolkit's add() reuses an item of the same text; a placeholder no item keeps makes
    // a new one, which then takes the text as it is (no submenu, no escapes).
    const int index = add(kNewItemPlaceholder);
    if (index < 0)
        return 0;
    replace(index, shown.c_str());
    if (static_cast<std::size_t>(index) >= values.size())
        values.resize(static_cast<std::size_t>((index / 10 + 1) * 10), 0);
    values[static_cast<std::size_t>(index)] = value;
    return value;
}

int KIVIndexChoice::GetSelectedValue() const
{
    const int index = value();
    if (index < 0 || static_cast<std::size_t>(index) >= values.size())
        return -1;
    return values[static_cast<std::size_t>(index)];
}

int KIVIndexChoice::SelectValue(int key)
{
    const int items = size() - 1;   // the menu's end marker is not an item
    for (int i = 0; i < items && static_cast<std::size_t>(i) < values.size(); ++i)
        if (values[static_cast<std::size_t>(i)] == key)
            return value(i);
    return 0;
}

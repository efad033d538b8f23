// keyboarddisplay.cpp — the keypad picture: choices, drawing of the panel, jumps to the key and LED views, and the mapping record it builds and matches.
#include "ui/views/keyboarddisplay.h"

#include <algorithm>
#include <string>

#include <FL/Fl_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/views/keymapping.h"
#include "ui/kit/messageboxes.h"
#include "ui/views/modulekey.h"
#include "ui/views/viewstexts.h"

namespace {

// Draws a keypad panel and lets the user choose its layout, key assignment and single elements.
// The choices form a chain: a new layout refills the assignments, a new assignment refills the
// elements, and a refill clears the selection. SetPanel drives the same chain from a stored record
// and searches for the assignment that reproduces it. With a panel set, each draw places the cells
// afresh from the widget's position and scale, then paints group boxes and cells, numbering them
// as it goes. The element choice sets the selection indices that the drawing reads.
constexpr int kPictureOffset = 230;
// From the display's top to the view's row of frame buttons, less a gap.
constexpr int kPictureRoom = 232;
constexpr int kPanelMargin = 16;
constexpr int kPanelGap = 4;
constexpr int kEightKeys = 196;
constexpr int kFourKeys = 200;
// On the kEightKeys panel, cells 6 and 7 are the tall ones in the left column; they carry no LED.
constexpr int kTallCellFirst = 6;
constexpr int kNoExtraTable = 255;
constexpr Fl_Color kPanelHighlight = 88;
constexpr Fl_Color kPanelBlack = 56;
constexpr Fl_Color kPanelPlate = 53;
constexpr const char* kExtraTables[] = {"A", "B", "C", "D"};

// A callback gets only the child widget, and the radio buttons sit one group deeper than the rest,
// so the display is found by climbing the parents.
KeyboardDisplay* DisplayOf(Fl_Widget* widget)
{
    for (Fl_Widget* w = widget; w != nullptr; w = w->parent())
        if (auto* display = dynamic_cast<KeyboardDisplay*>(w))
            return display;
    return nullptr;
}

void cb_panelLayout(Fl_Widget* w, void*)
{
    if (KeyboardDisplay* display = DisplayOf(w))
        display->OnLayoutChosen();
}

void cb_panelAssignment(Fl_Widget* w, void*)
{
    if (KeyboardDisplay* display = DisplayOf(w))
        display->OnAssignmentChosen();
}

void cb_panelRadio(Fl_Widget* w, void*)
{
    if (KeyboardDisplay* display = DisplayOf(w))
        display->FillElementChoice();
}

void cb_panelElement(Fl_Widget* w, void*)
{
    if (KeyboardDisplay* display = DisplayOf(w))
        display->OnElementChosen();
}

void cb_panelElementView(Fl_Widget* w, void*)
{
    if (KeyboardDisplay* display = DisplayOf(w))
        display->OpenElementView();
}

void cb_panelExtraTable(Fl_Widget* w, void*)
{
    if (KeyboardDisplay* display = DisplayOf(w))
        display->OnExtraTableChosen();
}

void cb_panelExtraKey(Fl_Widget* w, void*)
{
    auto* choice = static_cast<Fl_Choice*>(w);
    if (choice->changed() != 0)
        PoolGroupChangedCallback(w, nullptr);
}

void cb_panelExtraView(Fl_Widget* w, void*)
{
    if (KeyboardDisplay* display = DisplayOf(w))
        display->OpenExtraKeyView();
}

// A highlighted box gets a second frame one pixel further out, so its line is two pixels thick
// while the inner frame stays in place.
void OutlineBox(int x, int y, int w, int h, bool highlighted)
{
    if (highlighted) {
        fl_color(kPanelHighlight);
        fl_rect(x - 1, y - 1, w + 2, h + 2);
    }
    fl_color(highlighted ? kPanelHighlight : FL_BLACK);
    fl_rect(x, y, w, h);
}

void NumberInBox(int number, int x, int y, int w, int h)
{
    fl_color(FL_BLACK);
    fl_font(FL_HELVETICA, 10);
    fl_draw(fmt::format("{:d}", number).c_str(), x, y, w, h, FL_ALIGN_CENTER);
}

}  // namespace

// Both scales start equal, 1.5 for a factor of 1. SetPanel later lowers only scale, so fullScale
// keeps the upper limit for the next panel.
KeyboardDisplay::KeyboardDisplay(int x, int y, double factor)
    : Fl_Group(x, y, 350, 272), scale(1.5 * factor), fullScale(1.5 * factor)
{
    // The children's places are given from the display's own corner at (20, 272) of the view.
    const int ox = x - 20;
    const int oy = y - 272;
    layoutChoice = new KIVIndexChoice(ox + 100, oy + 272, 140, 20, ox + 20, 80, nullptr);
    layoutChoice->copy_label(LangText(Text::kMode_2060).c_str());
    layoutChoice->callback(cb_panelLayout);
    assignmentChoice = new KIVChoice(ox + 100, oy + 296, 140, 20);
    assignmentChoice->copy_label(LangText(Text::kKeyTable).c_str());
    assignmentChoice->callback(cb_panelAssignment);
    // FLTK radio buttons switch off their siblings in the same parent, so the two get a group of
    // their own.
    auto* radios = new Fl_Group(ox + 100, oy + 320, 135, 20);
    buttonsRadio = new Fl_Round_Button(ox + 100, oy + 320, 70, 20);
    buttonsRadio->copy_label(LangText(Text::kPanelKey).c_str());
    buttonsRadio->type(FL_RADIO_BUTTON);
    buttonsRadio->callback(cb_panelRadio);
    buttonsRadio->setonly();
    ledsRadio = new Fl_Round_Button(ox + 175, oy + 320, 60, 20);
    ledsRadio->copy_label(LangText(Text::kLED).c_str());
    ledsRadio->type(FL_RADIO_BUTTON);
    ledsRadio->callback(cb_panelRadio);
    radios->end();
    elementChoice = new KIVIndexChoice(ox + 100, oy + 344, 110, 20, ox + 20, 80, nullptr);
    elementChoice->callback(cb_panelElement);
    elementButton = new Fl_Button(ox + 218, oy + 344, 26, 20, ">>");
    elementButton->callback(cb_panelElementView);
    extraLabel = new KIVLabel(ox + 20, oy + 392, 140, 20, nullptr);
    extraLabel->copy_label(LangText(Text::kExtraKeys).c_str());
    extraTable = new KIVIndexChoice(ox + 100, oy + 416, 50, 20);
    extraTable->copy_label(LangText(Text::kKeyTable).c_str());
    extraTable->AddItem(kNoExtraTable, "--");
    for (int t = 0; t < static_cast<int>(std::size(kExtraTables)); ++t)
        extraTable->AddItem(t, kExtraTables[t]);
    extraTable->callback(cb_panelExtraTable);
    extraKey = new KIVChoice(ox + 100, oy + 440, 50, 20);
    extraKey->copy_label(LangText(Text::kPanelKey).c_str());
    for (int k = 1; k <= 8; ++k)
        extraKey->add(fmt::format("{:d}", k).c_str());
    extraKey->callback(cb_panelExtraKey);
    extraKey->when(FL_WHEN_CHANGED);
    extraButton = new Fl_Button(ox + 160, oy + 440, 26, 20, ">>");
    extraButton->callback(cb_panelExtraView);
    end();
    OnLayoutChosen();
    FillElementChoice();
}

// Minus one means none. OnElementChosen clears all three before it sets one, so a key, a
// combination and an LED are never highlighted together.
void KeyboardDisplay::ClearSelections()
{
    selectedCombination = -1;
    selectedButton = -1;
    selectedLed = -1;
    redraw();
}

void KeyboardDisplay::MarkOwnerChanged()
{
    if (PoolGroup* view = FindPoolGroupOf(this))
        view->SetChanged(true);
}

// Sets up the picture first, then the choices. The stored record gives the layout directly, but
// its assignment is found by trial: each candidate is built into a record and compared with the
// stored one.
void KeyboardDisplay::SetPanel(int panelType, const TPortMapping& mapping)
{
    layout.InitForPanelType(panelType, mapping);
    ClearSelections();
    const std::optional<PanelPicture> picture = PanelPictureOf(panelType, layout.keyCount);
    if (!picture) {
        hide();
        return;
    }
    show();
    // Shrinks a tall picture to the room available but never enlarges it. With fullScale 1.5, a
    // height of 200 gives 232 / 200 = 1.16, while a height of 100 would give 2.32 and stays at
    // 1.5.
    scale = std::min(fullScale, static_cast<double>(kPictureRoom) / picture->height);
    cellWidth = picture->cellWidth;
    cellHeight = picture->cellHeight;
    tallWidth = picture->tallWidth;
    tallHeight = picture->tallHeight;
    pictureWidth = static_cast<int>(picture->width * scale);
    pictureHeight = static_cast<int>(picture->height * scale);
    ClearIndexChoice(*layoutChoice);
    for (const PanelLayoutItem& item : PanelLayoutItems(panelType))
        layoutChoice->AddItem(item.layout, item.text);
    // An FLTK menu's size counts its closing entry, so one item makes a size of 2, and a size of 1
    // or less means an empty list.
    layoutChoice->value(layoutChoice->size() > 1 ? 0 : -1);
    OnLayoutChosen();
    const int base = PanelLayoutBase(panelType);
    // A record for another panel type, one whose first layout byte is 0xFF, or a type with no
    // layout base leaves the first layout selected.
    if (mapping.byte2 != panelType || mapping.bytes34[0] == 0xFF || base < 0)
        return;
    // The record stores the layout relative to the panel type's base: base 10 and byte 2 select
    // the item with value 12.
    layoutChoice->SelectValue(base + mapping.bytes34[0]);
    // Selecting by code runs no callback, so the assignments of this layout must be refilled here
    // before they are searched.
    OnLayoutChosen();
    if (assignmentChoice->size() - 1 <= 1)
        return;
    // Size 4 means three items, so the search starts at index 2 and runs down. When nothing
    // matches, it ends with the first assignment selected.
    for (int a = assignmentChoice->size() - 2; a >= 0; --a) {
        assignmentChoice->value(a);
        OnAssignmentChosen();
        // Starting from a copy makes any field the builder leaves alone compare equal.
        TPortMapping built = mapping;
        BuildMapping(built);
        if (MappingMatches(mapping, built))
            return;
    }
    ShowMessageBox(kErrorBox, LangText(Text::kNoAssignmentMatches));
}

bool KeyboardDisplay::BuildMapping(TPortMapping& mapping) const
{
    return BuildTPortMapping(layout, mapping);
}

void KeyboardDisplay::OnLayoutChosen()
{
    // A negative value keeps the layout as it is; the assignment list is still rebuilt from it.
    const int chosen = layoutChoice->GetSelectedValue();
    if (chosen >= 0)
        layout.SelectLayout(chosen);
    assignmentChoice->clear();
    for (const std::string& assignment : layout.layoutStrings)
        assignmentChoice->add(AssignmentItemText(assignment).c_str());
    assignmentChoice->value(assignmentChoice->size() > 1 ? 0 : -1);
    OnAssignmentChosen();
    redraw();
}

// SetPanel and the constructor come through here too, so filling the panel marks an owning view as
// changed just as a user's choice does.
void KeyboardDisplay::OnAssignmentChosen()
{
    FillElementChoice();
    MarkOwnerChanged();
}

void KeyboardDisplay::FillElementChoice()
{
    ClearSelections();
    ClearIndexChoice(*elementChoice);
    // This entry takes index 0, so element n stands at index n + 1; OnElementChosen counts on that
    // shift.
    elementChoice->AddItem(-1, "---");
    if (buttonsRadio->value() != 0) {
        // ButtonElementItems is given only the layout, so the chosen assignment has to be stored
        // there first.
        layout.selectedIndex = assignmentChoice->value();
        for (const PanelElementItem& item : ButtonElementItems(layout))
            elementChoice->AddItem(item.value, item.text);
    } else {
        for (const PanelElementItem& item : LedElementItems(layout))
            elementChoice->AddItem(item.value, item.text);
    }
    elementChoice->value(0);
}

void KeyboardDisplay::OnElementChosen()
{
    ClearSelections();
    const int c = elementChoice->value();
    if (c <= 0)
        return;
    if (ledsRadio->value() != 0) {
        selectedLed = c - 1;
        return;
    }
    // The list holds the positions first and the combinations after them. With 8 positions, index
    // 3 is button 2, index 9 is combination 0 and index 11 is combination 2. The bound on
    // pairMasks ignores an index past the last combination.
    const int buttons = layout.CountPositions();
    if (c <= buttons)
        selectedButton = c - 1;
    else if (c - buttons - 1 < static_cast<int>(layout.pairMasks.size()))
        selectedCombination = c - buttons - 1;
}

void KeyboardDisplay::OpenElementView()
{
    PoolGroup* view = FindPoolGroupOf(this);
    if (view == nullptr)
        return;
    // The lamps view opens for the whole module, whichever LED is chosen; only the key view is
    // opened at a particular element.
    if (ledsRadio->value() != 0) {
        OpenAllocPoolGroup(view->segment, view->module, kLampsViewKind, 0, 0, ModuleArea(), 0);
        return;
    }
    const int element = elementChoice->GetSelectedValue();
    // The "---" entry has the value -1 and opens nothing.
    if (element >= 0)
        OpenKeyViewAtKey(this, element);
}

void KeyboardDisplay::OnExtraTableChosen()
{
    const bool set = extraTable->GetSelectedValue() != kNoExtraTable;
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(extraKey), static_cast<Fl_Widget*>(extraButton)})
        set ? widget->activate() : widget->deactivate();
    MarkOwnerChanged();
}

void KeyboardDisplay::OpenExtraKeyView()
{
    const int table = extraTable->GetSelectedValue();
    // Each table takes 16 numbers, and the key index starts at 0: table C (2) with key 4 (index 3)
    // gives 2 * 16 + 3 = 35.
    if (table >= 0 && table != kNoExtraTable && extraKey->value() >= 0)
        OpenKeyViewAtKey(this, table * 16 + extraKey->value());
}

// Fills cellX and cellY with the upper left corners in window coordinates. The row step is cut to
// whole pixels before it is multiplied, so rows stay evenly spaced: a cell height of 30 at scale
// 1.5 gives a step of 51 and rows at 0, 51 and 102 below the top.
void KeyboardDisplay::PlaceKeys()
{
    const double s = scale;
    const int X = x() + kPictureOffset;
    const int Y = y();
    const int W = pictureWidth;
    const int top = Y + static_cast<int>((kPanelGap + kPanelMargin) * s);
    const int positions = std::min(layout.keyCount, kPanelPositionsMax);
    // Cells 0 to 5 form three rows of two, moved right to make room for the column of tall cells 6
    // and 7.
    if (layout.panelType == kEightKeys) {
        for (int r = 0; r < 3; ++r) {
            const int y = top + r * static_cast<int>((cellHeight + kPanelGap) * s);
            cellY[static_cast<std::size_t>(2 * r)] = cellY[static_cast<std::size_t>(2 * r + 1)] = y;
            cellX[static_cast<std::size_t>(2 * r)] =
                W / 2 + static_cast<int>((cellWidth + 2) * -s) + tallWidth + kPanelGap + X;
            cellX[static_cast<std::size_t>(2 * r + 1)] = W / 2 + static_cast<int>(2 * s) + tallWidth + kPanelGap + X;
        }
        for (int t = 0; t < 2; ++t) {
            cellX[static_cast<std::size_t>(kTallCellFirst + t)] = static_cast<int>((kPanelGap + kPanelMargin) * s) + X;
            cellY[static_cast<std::size_t>(kTallCellFirst + t)] =
                top + t * static_cast<int>((tallHeight + kPanelGap) * s);
        }
        return;
    }
    const int shift = layout.panelType == kFourKeys ? static_cast<int>(kPanelGap * s) : 0;
    for (int r = 0; r < positions / 2; ++r) {
        const auto left = static_cast<std::size_t>(2 * r);
        cellY[left] = cellY[left + 1] = top + r * static_cast<int>((cellHeight + kPanelGap) * s);
        // The two columns stand evenly about the middle. With a cell width of 40 and scale 1.5,
        // the left cell starts 66 before the middle and is 60 wide, the right one starts 6 after
        // it, leaving 12 pixels between them.
        cellX[left] = W / 2 + static_cast<int>((cellWidth + kPanelGap) * -s) + X + shift;
        cellX[left + 1] = W / 2 + static_cast<int>(kPanelGap * s) + X + shift;
    }
}

void KeyboardDisplay::draw()
{
    if (layout.panelType == PanelKeyLayout::kNoPanel) {
        draw_children();
        return;
    }
    // The corners must be current before any box is drawn, as the code below and DrawCell read
    // them.
    PlaceKeys();
    const int X = x() + kPictureOffset;
    const int inset = static_cast<int>(kPanelMargin * scale);
    fl_rectf(X, y(), pictureWidth, pictureHeight, kPanelBlack);
    fl_rectf(X + inset, y() + inset, pictureWidth - 2 * inset, pictureHeight - 2 * inset, kPanelPlate);
    // Counts the boxes numbered so far. It is compared with the zero-based selectedButton before
    // it is raised, and printed afterwards, so button 0 shows as 1.
    int number = 0;
    std::size_t group = 0;
    unsigned covered = 0;
    const int positions = std::min(layout.keyCount, kPanelPositionsMax);
    const int w = static_cast<int>(cellWidth * scale);
    const int h = static_cast<int>(cellHeight * scale);
    for (int k = 0; k < positions; ++k) {
        const unsigned bit = 1U << k;
        // Only the next group is tested, and it is boxed at the first of its keys reached, so the
        // masks must be ordered by their lowest key. With masks 0011 and 1100, key 0 draws box 1,
        // key 1 draws nothing of its own and key 2 draws box 2.
        if (group < layout.groupMasks.size() && (layout.groupMasks[group] & bit) != 0 && (covered & bit) == 0) {
            const unsigned mask = layout.groupMasks[group];
            covered |= mask;
            int left = cellX[static_cast<std::size_t>(k)], top = cellY[static_cast<std::size_t>(k)];
            int right = left, bottom = top;
            // Finds the smallest rectangle around the group's cells. Only corners are compared, so
            // one cell's size is added when it is drawn: corners at 100 and 166 with a width of 60
            // make a box 126 wide.
            for (int u = 0; u < positions; ++u) {
                if ((mask >> u & 1U) == 0)
                    continue;
                left = std::min(left, cellX[static_cast<std::size_t>(u)]);
                right = std::max(right, cellX[static_cast<std::size_t>(u)]);
                top = std::min(top, cellY[static_cast<std::size_t>(u)]);
                bottom = std::max(bottom, cellY[static_cast<std::size_t>(u)]);
            }
            OutlineBox(left, top, right - left + w, bottom - top + h, number == selectedButton);
            ++number;
            NumberInBox(number, left, top, right - left + w, bottom - top + h);
            ++group;
        }
        // Runs after the group's box, so a highlighted combination key is painted over it.
        DrawCell(k, number, covered);
    }
    draw_children();
}

// Draws one cell with its LED. The number is raised only when the cell gets a number of its own,
// which keeps the count in step with the group boxes.
void KeyboardDisplay::DrawCell(int k, int& number, unsigned covered)
{
    const auto slot = static_cast<std::size_t>(k);
    const bool tall = layout.panelType == kEightKeys && k >= kTallCellFirst;
    const int w = static_cast<int>((tall ? tallWidth : cellWidth) * scale);
    const int h = static_cast<int>((tall ? tallHeight : cellHeight) * scale);
    if (!tall) {
        const int size = static_cast<int>(2 * scale);
        // Moves the LED a third of the width outward from the centre, to the left for even cells
        // and to the right for odd ones. With a width of 60 and an LED of 3, it lands at 8 or at
        // 48.
        const int ledX = cellX[slot] + (w - size) / 2 + w / 3 * (k % 2 == 0 ? -1 : 1);
        const int ledY = cellY[slot] + h * 3 / 4;
        const bool lit = k == selectedLed;
        if (lit) {
            fl_color(kPanelHighlight);
            fl_rectf(ledX - 1, ledY - 1, size + 2, size + 2);
        }
        fl_rectf(ledX, ledY, size, size, lit ? kPanelHighlight : FL_BLACK);
    }
    const bool inCombination = selectedCombination >= 0 &&
                               selectedCombination < static_cast<int>(layout.pairMasks.size()) &&
                               (layout.pairMasks[static_cast<std::size_t>(selectedCombination)] >> k & 1U) != 0;
    const bool isCovered = (covered >> k & 1U) != 0;
    // The group's box already stands for this key, so it gets neither an outline nor a number.
    if (!layout.groupMasks.empty() && !inCombination && isCovered)
        return;
    OutlineBox(cellX[slot], cellY[slot], w, h, inCombination || number == selectedButton);
    // A grouped key of the chosen combination is highlighted, but its group's box has already been
    // numbered.
    if (isCovered && inCombination)
        return;
    ++number;
    NumberInBox(number, cellX[slot], cellY[slot], w, h);
}

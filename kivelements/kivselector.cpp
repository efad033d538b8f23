// kivselector.cpp — the pick-list popup: placement, picks, outside clicks and type-ahead.
#include "kivelements/kivselector.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <FL/Fl.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/fl_draw.H>

#include "common/logging.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivinput.h"
#include "kivelements/screenplace.h"

namespace {

// Runs a pick-list popup that is filled line by line, opened beside an anchor widget and closed by
// a pick, an outside click or Escape. Each browser line has its number in a parallel table, and a
// pick writes that number or the line's text into the anchor. While open, the window holds the
// toolkit's event grab, which every way of closing must give back. Mouse picks and Enter both end
// in Choose, so the result is handled in one place.
constexpr int kNoValue = 255;
constexpr std::size_t kComparedChars = 80;
constexpr double kTypeAheadPause = 0.5;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // tolower is defined only for unsigned char values and EOF, so a negative char must not reach
    // it.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Stands for "no callback": the window system may still call a window's callback.
void NoCallback(Fl_Widget*, void*) {}

void RedrawMainWindow()
{
    if (Fl_Window* main = DialogMainWindow())
        main->redraw();
}

}  // namespace

void (*KIVSelector::markViewChanged)(Fl_Widget*) = nullptr;

// The size is a placeholder that Open replaces. end() closes the group, so widgets created later
// do not become its children.
KIVSelector::KIVSelector() : Fl_Menu_Window(10, 10, 20, 20)
{
    browser = new Fl_Select_Browser(0, 0, 20, 20);
    browser->box(FL_THIN_DOWN_BOX);
    browser->callback(Choose);
    end();
    callback(NoCallback);
    clear_border();
}

KIVSelector::~KIVSelector()
{
    // The timeout holds a pointer to this object and must not outlive it.
    Fl::remove_timeout(EndTypeAhead, this);
    Release();
}

KIVSelector& Selector()
{
    static KIVSelector* selector = new KIVSelector;   // lives as long as the program
    return *selector;
}

// Only grows the table; values already entered keep their places.
void KIVSelector::ReserveValues(int n)
{
    if (static_cast<int>(values.size()) < n)
        values.resize(static_cast<std::size_t>(n), 0);
}

int KIVSelector::AddItem(int value, const char* text)
{
    const int index = browser->size();
    // The first item of an empty list starts the width measurement afresh, so an earlier list does
    // not widen this one.
    if (index == 0)
        widestText = 0;
    fl_font(browser->textfont(), browser->textsize());
    widestText = std::max(widestText, static_cast<int>(fl_width(text)));
    browser->add(text);
    // Grows in steps of ten: index 10 makes room for 20 entries.
    if (index >= static_cast<int>(values.size()))
        values.resize(static_cast<std::size_t>((index / 10 + 1) * 10), 0);
    // Browser lines count from 1 and the table from 0, so line n belongs to entry n - 1, as Choose
    // reads it.
    values[static_cast<std::size_t>(index)] = value;
    return value;
}

void KIVSelector::ReplaceMarkChar(char from, char to)
{
    for (int line = 1; line <= browser->size(); ++line) {
        const char* text = browser->text(line);
        // Only the fifth character is compared; shorter lines have none and are skipped.
        if (!text || std::strlen(text) < 5 || text[4] != from)
            continue;
        // Changed in a copy, because the text returned belongs to the browser.
        std::string changed(text);
        changed[4] = to;
        browser->text(line, changed.c_str());
    }
}

void KIVSelector::Open(Fl_Widget* anchor, Fl_Widget* toggle, int disableValue, Fl_Callback* callback)
{
    // The anchor is kept on the browser as well, because Choose clears the window's user data
    // before running the callback.
    browser->user_data(anchor);
    int anchorX = 0;
    int anchorY = 0;
    ScreenPosition(*anchor, anchorX, anchorY);
    const int width = widestText + 26;
    const int height = std::min(browser->size(), kVisibleRows) * kRowHeight + 6;
    int y = anchorY + anchor->h();
    int screenX = 0;
    int screenY = 0;
    int screenW = 0;
    int screenH = 0;
    Fl::screen_xywh(screenX, screenY, screenW, screenH, anchorX, anchorY);
    // Without room below, the list opens above the anchor instead.
    if (y + height > screenY + screenH)
        y = anchorY - height;
    // Lines the right edges up: an anchor at 200, 100 wide, puts a list of 150 at 150. A negative
    // result falls back to the anchor's left edge.
    int x = anchorX + anchor->w() - width;
    if (x < 0)
        x = anchorX;
    browser->resize(0, 0, width, height);
    resize(x, y, width, height);
    toggleWidget = toggle;
    disableValue1 = disableValue;
    disableValue2 = disableValue;
    user_data(anchor);
    when(0);
    this->callback(callback ? callback : NoCallback);
    set_modal();
    show();
    // Outside clicks arrive here through the grab; the window system shows no frame presses.
    Fl::grab(this);
    take_focus();
    browser->take_focus();
}

void KIVSelector::Release()
{
    // Leaves the grab alone when another window holds it.
    if (Fl::grab() == this)
        Fl::grab(nullptr);
}

bool KIVSelector::MouseOver(const Fl_Widget* widget) const
{
    if (!widget)
        return false;
    int wx = 0;
    int wy = 0;
    ScreenPosition(*widget, wx, wy);
    // Both positions are in screen coordinates, so widgets of other windows can be tested too. The
    // right and bottom edges are exclusive.
    const int mx = Fl::event_x_root();
    const int my = Fl::event_y_root();
    return mx >= wx && mx < wx + widget->w() && my >= wy && my < wy + widget->h();
}

int KIVSelector::handle(int event)
{
    const auto* anchor = static_cast<Fl_Widget*>(browser->user_data());
    switch (event) {
    case FL_PUSH:
        if (!MouseOver(this)) {
            // A press on the anchor, or with another button, is swallowed but leaves the list
            // open.
            if (Fl::event_button() == FL_LEFT_MOUSE && !MouseOver(anchor))
                Close();
            return 1;   // swallowed: the press was outside the list
        }
        break;
    case FL_FOCUS:
        return 1;
    case FL_UNFOCUS:
        if (shown() && !MouseOver(this) && !MouseOver(anchor))
            Close();
        return 1;
    case FL_KEYBOARD:
        if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) {
            // Enter takes the same path as a click, with the highlighted line as the pick.
            browser->do_callback();
            return 1;
        }
        if (Fl::event_key() == FL_Escape) {
            Close();
            return 1;
        }
        // The arrow keys are left to the browser, which moves the highlight.
        if (Fl::event_length() > 0 && Fl::event_key() != FL_Up && Fl::event_key() != FL_Down) {
            TypeAhead(Fl::event_text());
            return 1;
        }
        break;
    case FL_KEYUP:
        return 1;
    default:
        break;
    }
    return Fl_Menu_Window::handle(event);
}

void KIVSelector::TypeAhead(const char* keyText)
{
    bool armTimer = false;
    if (!typeAheadActive) {
        typeAheadActive = true;
        typeAheadText.clear();
    } else {
        Fl::remove_timeout(EndTypeAhead, this);
        armTimer = true;
    }
    typeAheadText += keyText;
    static auto log = FileLogger("kivselector");
    log->debug("Searchstring: {}", typeAheadText);
    const std::string wanted = Lower(typeAheadText);
    for (int line = 1; line <= browser->size(); ++line) {
        const char* text = browser->text(line);
        // Compares beginnings without regard to case, within the first 80 bytes of a line.
        const std::string compared = Lower(std::string_view(text ? text : "").substr(0, kComparedChars));
        // The first matching line wins; without a match the highlight stays where it was.
        if (compared.starts_with(wanted)) {
            browser->value(line);
            break;
        }
    }
    if (typeAheadText.size() >= kTypeAheadMax)
        typeAheadText.clear();
    else if (armTimer)
        Fl::add_timeout(kTypeAheadPause, EndTypeAhead, this);
}

void KIVSelector::EndTypeAhead(void* self)
{
    static_cast<KIVSelector*>(self)->typeAheadActive = false;
}

void KIVSelector::Choose(Fl_Widget* widget, void*)
{
    auto* selector = static_cast<KIVSelector*>(widget->parent());
    Fl_Select_Browser* browser = selector->browser;
    // Grab and window go first, so a callback below can open windows that receive events.
    selector->Release();
    selector->hide();
    RedrawMainWindow();
    const int line = browser->value();
    // With no line chosen the list just closes, and the anchor keeps its content.
    if (line == 0)
        return;
    auto* anchor = static_cast<Fl_Widget*>(browser->user_data());
    const bool inTable = line - 1 < static_cast<int>(selector->values.size());
    const int value = inTable ? selector->values[static_cast<std::size_t>(line - 1)] : 0;
    // Must be tested before Fl_Input, its base class, which would match as well and show the
    // number instead of the line's text.
    if (auto* indexed = dynamic_cast<KIVIndexedInput*>(anchor)) {
        indexed->selectedValue = value;
        indexed->value(inTable ? browser->text(line) : "");
    } else if (auto* input = dynamic_cast<Fl_Input*>(anchor)) {
        // 255 stands for no value here and empties the field.
        input->value(value == kNoValue ? "" : std::to_string(value).c_str());
    }
    if (Fl_Widget* toggle = selector->toggleWidget) {
        // Open sets both values alike; picking that value disables the toggle, any other enables
        // it.
        if (value == selector->disableValue1 || value == selector->disableValue2)
            toggle->deactivate();
        else
            toggle->activate();
    }
    if (selector->callback() != NoCallback && selector->user_data()) {
        Fl_Callback* callback = selector->callback();
        // Cleared before the call, so a callback that opens the list again keeps the new callback
        // and anchor it sets.
        selector->callback(NoCallback);
        selector->user_data(nullptr);
        callback(anchor, nullptr);
    }
    if (markViewChanged && anchor)
        markViewChanged(anchor);
    if (anchor && anchor->parent())
        anchor->parent()->redraw();
}

// Closes without a pick: neither the anchor nor the toggle changes, and the callback does not run.
void KIVSelector::Close()
{
    Release();
    hide();
    const auto* anchor = static_cast<Fl_Widget*>(browser->user_data());
    if (anchor && anchor->parent())
        anchor->parent()->redraw();
    RedrawMainWindow();
}

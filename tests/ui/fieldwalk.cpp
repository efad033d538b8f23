// fieldwalk.cpp — filling and reading every field a window shows.
#include "tests/ui/fieldwalk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include <FL/Fl_Browser_.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Valuator.H>

#include "kivelements/kivinput.h"

namespace {

// Walks the widgets of an FLTK window, sets its editable fields and reads them back as text for
// comparison. EditableFields finds the fields in child order; FillFields takes the next one not
// yet visited, sets it by its kind or by a caller's rule, runs its callback and collects again.
// ShownFields takes a snapshot of names and values, and FieldDifferences lists where two snapshots
// part. No state is kept between calls: the visited fields are local to FillFields, and the rest
// is read from the widgets.
constexpr int kPlainTextLength = 12;   // the longest text typed into a field without a limit
constexpr int kUnboundedSpan = 99;     // numbers typed into a field without a range: from its lower end

bool IsChoiceItem(const Fl_Menu_Item& item) { return item.label() != nullptr && item.active() && !item.submenu(); }

// FLTK counts the terminating entry in size(), hence the - 1; a choice without a menu has size 0.
int ChoiceItems(const Fl_Choice& choice) { return choice.size() > 0 ? choice.size() - 1 : 0; }

// The item `from` steps forward (or back) to, skipping dividers, inactive items and submenus.
int ChoiceItem(const Fl_Choice& choice, int from, int step)
{
    const int n = ChoiceItems(choice);
    for (int k = 0; k < n; ++k) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: with n = 3, from 0 and step -1, k = 1 gives -1, then 2, the last item. A start past
        // the end wraps the same way.
        const int i = ((from + step * k) % n + n) % n;
        if (IsChoiceItem(choice.menu()[i]))
            return i;
    }
    // Reached when the menu is empty or holds nothing selectable; the choice then keeps its value.
    return choice.value();
}

bool IsRadio(const Fl_Widget& w) { return w.type() == FL_RADIO_BUTTON; }

bool FirstRadioOfItsGroup(const Fl_Widget& w)
{
    const Fl_Group* parent = w.parent();
    for (int i = 0; parent != nullptr && i < parent->children(); ++i)
        if (IsRadio(*parent->child(i)))
            return parent->child(i) == &w;
    return true;
}

bool EditableInput(const Fl_Input_& input)
{
    return !input.readonly() && (input.type() & FL_INPUT_READONLY) == 0;
}

// The order of the tests matters. A scroll bar is itself an Fl_Valuator and has to go first; a
// spinner is a group and would otherwise be entered and its inner input taken as the field. Push
// buttons are left out, since running their callback would start an action, and a choice needs at
// least two entries to offer another value.
void CollectFields(Fl_Group& group, std::vector<Fl_Widget*>& found)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* w = group.child(i);
        // Scroll bars move the view, not a value.
        if (!w->visible_r() || !w->active_r() || dynamic_cast<Fl_Scrollbar*>(w) != nullptr)
            continue;
        if (dynamic_cast<Fl_Spinner*>(w) != nullptr || dynamic_cast<Fl_Valuator*>(w) != nullptr) {
            found.push_back(w);
        } else if (auto* input = dynamic_cast<Fl_Input_*>(w)) {
            if (EditableInput(*input))
                found.push_back(w);
        } else if (auto* choice = dynamic_cast<Fl_Choice*>(w)) {
            if (ChoiceItems(*choice) > 1)
                found.push_back(w);
        } else if (auto* button = dynamic_cast<Fl_Button*>(w);
                   button != nullptr && (button->type() == FL_TOGGLE_BUTTON || IsRadio(*button))) {
            found.push_back(w);
        } else if (Fl_Group* inner = w->as_group()) {
            CollectFields(*inner, found);
        }
    }
}

// A number between lo and hi other than the one shown, varied by the field's place.
long OtherNumber(long lo, long hi, long shown, int place)
{
    const long span = hi - lo + 1;
    // With more than two numbers the pick lies strictly between lo and hi: for 0 to 99 and place 0
    // it is 1 + 3 % 98 = 4, or 5 if 4 is already shown. With two numbers it is the one not shown;
    // with a single number that one comes back, shown or not.
    long v = lo + (span > 2 ? 1 + (place * 7 + 3) % (span - 2) : (shown == lo ? hi - lo : 0));
    if (v == shown)
        v = v < hi ? v + 1 : lo;
    return v;
}

std::string NumberText(const KIVInput* field, Fill fill, const std::string& shown, int place)
{
    // INT_MIN and INT_MAX mark a missing limit. A minimum of 1 without a maximum gives 1 to 100,
    // and a plain FLTK input without a KIVInput gives 0 to 99.
    const long lo = field != nullptr && field->minValue != INT_MIN ? field->minValue : 0;
    const long hi = field != nullptr && field->maxValue != INT_MAX ? field->maxValue : lo + kUnboundedSpan;
    switch (fill) {
    case Fill::Lowest:
        return std::to_string(lo);
    case Fill::Highest:
        return std::to_string(hi);
    default:
        // LONG_MIN stands for an empty field, so that no number in the range counts as already
        // shown.
        return std::to_string(OtherNumber(lo, hi, shown.empty() ? LONG_MIN : std::atol(shown.c_str()), place));
    }
}

std::string PlainText(const KIVInput* field, Fill fill, const std::string& shown, int place)
{
    int longest = kPlainTextLength;
    if (field != nullptr && field->maxChars > 0)
        longest = field->maxChars;
    // The tighter limit wins, and one byte of maxBytes stays free: maxChars 20 with maxBytes 16
    // gives 15.
    if (field != nullptr && field->maxBytes > 0)
        longest = std::min(longest, field->maxBytes - 1);
    switch (fill) {
    case Fill::Lowest:
        return std::string(static_cast<std::size_t>(std::min(longest, 1)), 'A');
    case Fill::Highest:
        return std::string(static_cast<std::size_t>(longest), 'W');
    default: {
        std::string text = "R" + std::to_string(place);
        if (text == shown)
            text += "x";
        return text.substr(0, static_cast<std::size_t>(longest));
    }
    }
}

bool TakesNumbersOnly(const Fl_Input_& input, const KIVInput* field)
{
    // The mask drops flag bits such as read-only, which would spoil the comparison with the plain
    // input types.
    const int kind = input.type() & FL_INPUT_TYPE;
    return (field != nullptr && field->numeric) || kind == FL_INT_INPUT || kind == FL_FLOAT_INPUT;
}

void FillInput(Fl_Input_& input, Fill fill, int place)
{
    // Null for an input that is not a KIVInput; the helpers below then fall back on their
    // defaults.
    const auto* field = dynamic_cast<const KIVInput*>(&input);
    const std::string shown = input.value();
    std::string text = TakesNumbersOnly(input, field) ? NumberText(field, fill, shown, place) : PlainText(field, fill, shown, place);
    // A field with rules of its own (hours, hex, addresses) takes digits where it refuses letters.
    if (field != nullptr && !field->Accepts(text))
        text = NumberText(field, fill, shown, place);
    input.value(text.c_str());
}

void FillValuator(Fl_Widget& w, Fill fill, int place)
{
    double lo = 0;
    double hi = 0;
    double step = 1;
    double shown = 0;
    if (auto* spinner = dynamic_cast<Fl_Spinner*>(&w)) {
        lo = spinner->minimum();
        hi = spinner->maximum();
        step = spinner->step();
        shown = spinner->value();
    } else {
        auto& valuator = static_cast<Fl_Valuator&>(w);
        // FLTK allows a valuator whose minimum is above its maximum, and a step of 0 for no
        // rounding; both are evened out here so that the step count below stays positive.
        lo = std::min(valuator.minimum(), valuator.maximum());
        hi = std::max(valuator.minimum(), valuator.maximum());
        step = valuator.step() > 0 ? valuator.step() : 1;
        shown = valuator.value();
    }
    // Counting in steps keeps the new value on the field's grid. From 0 to 10 by 0.5 there are 20
    // steps; place 0 picks step 4, so 2.0, or step 5, so 2.5, if 2.0 is shown.
    const long steps = std::lround((hi - lo) / (step > 0 ? step : 1));
    double v = fill == Fill::Lowest ? lo : fill == Fill::Highest ? hi
                                          : lo + step * static_cast<double>(OtherNumber(0, steps, std::lround((shown - lo) / step), place));
    if (auto* spinner = dynamic_cast<Fl_Spinner*>(&w))
        spinner->value(v);
    else
        static_cast<Fl_Valuator&>(w).value(v);
}

void FillOne(Fl_Widget& w, Fill fill, int place)
{
    // The tests follow those of CollectFields. The last branch casts to Fl_Button unchecked, so w
    // has to be a widget that EditableFields returned.
    if (dynamic_cast<Fl_Spinner*>(&w) != nullptr || dynamic_cast<Fl_Valuator*>(&w) != nullptr) {
        FillValuator(w, fill, place);
    } else if (auto* input = dynamic_cast<Fl_Input_*>(&w)) {
        FillInput(*input, fill, place);
    } else if (auto* choice = dynamic_cast<Fl_Choice*>(&w)) {
        const int last = ChoiceItems(*choice) - 1;
        // The default case starts one or two items past the current one: with three items, item 2
        // chosen and an odd place, it starts at 4, which wraps to item 1.
        choice->value(fill == Fill::Lowest    ? ChoiceItem(*choice, 0, 1)
                      : fill == Fill::Highest ? ChoiceItem(*choice, last, -1)
                                              : ChoiceItem(*choice, choice->value() + 1 + place % 2, 1));
    } else {
        auto& button = static_cast<Fl_Button&>(w);
        if (IsRadio(button)) {
            // setonly() clears the other radios of the group, so each radio filled takes over from
            // the one before and the last one stays set. For Lowest only the first may act, or the
            // walk would end on the last here too.
            if (fill != Fill::Lowest || FirstRadioOfItsGroup(button))
                button.setonly();
        } else {
            button.value(fill == Fill::Lowest ? 0 : fill == Fill::Highest ? 1 : !button.value());
        }
    }
    // Setting a value from code runs no callback in FLTK, so the window would not notice the edit
    // without these two calls.
    w.set_changed();
    w.do_callback();
}

std::string FieldName(const Fl_Widget& w, std::size_t place)
{
    // The number comes first so that fields with the same label, or with neither label nor
    // tooltip, can still be told apart.
    std::string name = std::to_string(place);
    if (w.label() != nullptr && *w.label() != 0)
        name += std::string(" \"") + w.label() + "\"";
    else if (w.tooltip() != nullptr)
        name += std::string(" (") + w.tooltip() + ")";
    return name;
}

std::string FieldValue(Fl_Widget& w)
{
    if (auto* spinner = dynamic_cast<Fl_Spinner*>(&w))
        return std::to_string(spinner->value());
    if (auto* valuator = dynamic_cast<Fl_Valuator*>(&w))
        return std::to_string(valuator->value());
    if (auto* input = dynamic_cast<Fl_Input_*>(&w))
        return input->value();
    if (auto* choice = dynamic_cast<Fl_Choice*>(&w))
        return choice->text() != nullptr ? choice->text() : std::to_string(choice->value());
    return std::to_string(static_cast<Fl_Button&>(w).value());
}

// Which lists of the window take entries now; a list gets them through its own dialog, not typed.
void CollectListStates(Fl_Group& group, std::vector<bool>& states)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* w = group.child(i);
        // Hidden and inactive lists are recorded as false instead of being skipped, so an entry
        // keeps its position and two results can be compared. A browser is a group too and must be
        // caught before the descent.
        if (dynamic_cast<Fl_Browser_*>(w) != nullptr)
            states.push_back(w->visible_r() && w->active_r());
        else if (Fl_Group* inner = w->as_group())
            CollectListStates(*inner, states);
    }
}

std::vector<bool> ListStates(Fl_Group& group)
{
    std::vector<bool> states;
    CollectListStates(group, states);
    return states;
}

// Types the rule's text: into an input as it stands, in a choice the item of that text.
void FillByRule(Fl_Widget& w, const std::string& text)
{
    if (auto* choice = dynamic_cast<Fl_Choice*>(&w)) {
        // Negative when no item has that text: the choice then stays as it is, but its callback
        // still runs.
        const int item = choice->find_index(text.c_str());
        if (item >= 0)
            choice->value(item);
    } else if (auto* input = dynamic_cast<Fl_Input_*>(&w)) {
        input->value(text.c_str());
    }
    w.set_changed();
    w.do_callback();
}

// Fills one field; a choice that only opens or closes a list shows whether the list holds
// entries, which the walk cannot add, so it is put back as it stood.
bool FillOneOf(Fl_Group& group, Fl_Widget& w, Fill fill, int place, std::span<const FieldRule> rules)
{
    // Rules are matched by the widget's address and go before the fill mode. A rule without a text
    // leaves the field untouched and uncounted.
    const auto rule = std::ranges::find(rules, &w, &FieldRule::field);
    if (rule != rules.end()) {
        const std::optional<std::string> text = rule->text(place);
        if (text.has_value())
            FillByRule(w, *text);
        return text.has_value();
    }
    auto* choice = dynamic_cast<Fl_Choice*>(&w);
    const int before = choice != nullptr ? choice->value() : 0;
    const std::vector<bool> lists = ListStates(group);
    FillOne(w, fill, place);
    if (choice == nullptr || ListStates(group) == lists)
        return true;
    choice->value(before);
    // The second callback lets the window bring its lists back in line with the restored choice;
    // false keeps the field out of the count.
    choice->do_callback();
    return false;
}

}  // namespace

// The pointers hold only until an edit makes the window rebuild its fields, which is why
// FillFields asks anew each turn.
std::vector<Fl_Widget*> EditableFields(Fl_Group& group)
{
    std::vector<Fl_Widget*> found;
    CollectFields(group, found);
    return found;
}

int FillFields(Fl_Group& group, Fill fill, std::span<const FieldRule> rules)
{
    constexpr int kMostFields = 600;   // bounds a window whose edits keep showing new fields
    std::vector<const Fl_Widget*> done;
    int filled = 0;
    for (int turn = 0; turn < kMostFields; ++turn) {
        // Collected again after every edit: an edit may show, hide or rebuild fields.
        const std::vector<Fl_Widget*> fields = EditableFields(group);
        // Visited widgets are compared by address and not dereferenced, as a callback may have
        // deleted them since.
        const auto next = std::ranges::find_if(fields, [&](const Fl_Widget* w) { return std::ranges::find(done, w) == done.end(); });
        if (next == fields.end())
            break;
        done.push_back(*next);
        // The field just visited is already in done, so of five fields the first, third and fifth
        // are filled. A skipped field uses up a turn as well.
        if (fill == Fill::Half && done.size() % 2 == 0)
            continue;
        // The place handed on is the number of fields filled so far, so a field that was put back
        // or left alone passes its place to the next.
        if (FillOneOf(group, **next, fill, filled, rules))
            ++filled;
    }
    return filled;
}

std::vector<ShownField> ShownFields(Fl_Group& group)
{
    std::vector<ShownField> shown;
    for (Fl_Widget* w : EditableFields(group))
        shown.push_back({FieldName(*w, shown.size()), FieldValue(*w)});
    return shown;
}

std::string FieldDifferences(const std::vector<ShownField>& want, const std::vector<ShownField>& got)
{
    std::ostringstream out;
    // Runs to the end of the longer list, so a field present on one side only is reported against
    // "(none)". An empty result means the two snapshots match.
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const ShownField none{"(none)", ""};
        const ShownField& w = i < want.size() ? want[i] : none;
        const ShownField& g = i < got.size() ? got[i] : none;
        if (!(w == g))
            out << w.name << ": \"" << w.value << "\" came back as " << g.name << ": \"" << g.value << "\"\n";
    }
    return out.str();
}

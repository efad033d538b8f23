// fieldbindings.h — a view's fields bound once to the record values they show: each binding keeps
// its load and its store side by side, and the view's Load and SaveContent run them all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>

#include "common/variablevalues.h"
#include "kivelements/kivchoice.h"

// Records: what the view's fields show, one record or a struct of several.
template <typename Records>
class FieldBindings {
public:
    // load(widget, records) shows the value in the widget; store(widget, records) takes it back.
    template <typename Widget>
    void Bind(Widget* widget, std::type_identity_t<std::function<void(Widget&, const Records&)>> load,
              std::type_identity_t<std::function<void(const Widget&, Records&)>> store)
    {
        bindings_.push_back({[widget, load](const Records& records) { load(*widget, records); },
                             [widget, store](Records& records) { store(*widget, records); }});
    }

    void Load(const Records& records) const
    {
        for (const Binding& binding : bindings_)
            binding.load(records);
    }
    void Store(Records& records) const
    {
        for (const Binding& binding : bindings_)
            binding.store(records);
    }

    // Fields that count only while applies(records) holds: load and store both pass them by
    // otherwise, so the widgets keep what they showed and the records what they held. Fields
    // store in the order they were bound, so `applies` may read what an earlier field stored.
    void BindWhile(std::function<bool(const Records&)> applies, FieldBindings inner)
    {
        bindings_.push_back({[applies, inner](const Records& records) {
                                 if (applies(records))
                                     inner.Load(records);
                             },
                             [applies, inner](Records& records) {
                                 if (applies(records))
                                     inner.Store(records);
                             }});
    }

private:
    struct Binding {
        std::function<void(const Records&)> load;
        std::function<void(Records&)> store;
    };
    std::vector<Binding> bindings_;
};

// `at` names the value in the records for both ways: [](auto& r) -> auto& { return r.flags[7]; }.

// A text field that shows the text as it is and stores what it holds.
template <typename Records, typename At>
void BindText(FieldBindings<Records>& fields, Fl_Input* field, At at)
{
    fields.template Bind<Fl_Input>(
        field, [at](Fl_Input& w, const Records& r) { w.value(at(r).c_str()); },
        [at](const Fl_Input& w, Records& r) { at(r) = w.value(); });
}

// A check box that is on while the byte is not 0 and stores 1 or 0; `inverted` turns both around.
template <typename Records, typename At>
void BindCheck(FieldBindings<Records>& fields, Fl_Button* check, At at, bool inverted = false)
{
    fields.template Bind<Fl_Button>(
        check, [at, inverted](Fl_Button& w, const Records& r) { w.value((at(r) != 0) != inverted ? 1 : 0); },
        [at, inverted](const Fl_Button& w, Records& r) { at(r) = (w.value() != 0) != inverted ? 1 : 0; });
}

// A check box that is on while the bits are set in the value and sets or clears them.
template <typename Records, typename At>
void BindBits(FieldBindings<Records>& fields, Fl_Button* check, At at, std::uint32_t bits, bool inverted = false)
{
    fields.template Bind<Fl_Button>(
        check,
        [at, bits, inverted](Fl_Button& w, const Records& r) { w.value(((at(r) & bits) != 0) != inverted ? 1 : 0); },
        [at, bits, inverted](const Fl_Button& w, Records& r) {
            using Value = std::remove_reference_t<decltype(at(r))>;
            at(r) = (w.value() != 0) != inverted ? static_cast<Value>(at(r) | bits) : static_cast<Value>(at(r) & ~bits);
        });
}

// A choice whose items stand for the values first, first + 1, ...: a value it has no item for
// shows nothing chosen, and nothing chosen stores `none`.
template <typename Records, typename At>
void BindChoiceIndex(FieldBindings<Records>& fields, Fl_Choice* choice, At at, int none, int first = 0)
{
    fields.template Bind<Fl_Choice>(
        choice,
        [at, first](Fl_Choice& w, const Records& r) {
            const int index = static_cast<int>(at(r)) - first;
            w.value(index >= 0 && index < w.size() - 1 ? index : -1);
        },
        [at, none, first](const Fl_Choice& w, Records& r) {
            using Value = std::remove_reference_t<decltype(at(r))>;
            at(r) = static_cast<Value>(w.value() >= 0 ? w.value() + first : none);
        });
}

// What a choice whose items carry their values shows for a value it has no item for.
enum class UnknownChoiceValue { ShowsNone, KeepsSelection };

// A choice whose items carry their values: a value it has no item for shows nothing chosen (or
// leaves the choice as it was, where the view keeps the user's last pick), and nothing chosen
// stores `none`.
template <typename Records, typename At>
void BindChoiceValue(FieldBindings<Records>& fields, KIVIndexChoice* choice, At at, int none,
                     UnknownChoiceValue unknown = UnknownChoiceValue::ShowsNone)
{
    fields.template Bind<KIVIndexChoice>(
        choice,
        [at, unknown](KIVIndexChoice& w, const Records& r) {
            if (unknown == UnknownChoiceValue::ShowsNone)
                w.value(-1);
            w.SelectValue(static_cast<int>(at(r)));
        },
        [at, none](const KIVIndexChoice& w, Records& r) {
            using Value = std::remove_reference_t<decltype(at(r))>;
            const int selected = w.GetSelectedValue();
            at(r) = static_cast<Value>(selected >= 0 ? selected : none);
        });
}

// A choice whose items carry their values, over a value that may hold more than the items offer
// (a device's record read from the bus): such a value shows nothing chosen, and nothing chosen
// stores the value as it was, so an untouched store keeps what no item shows.
template <typename Records, typename At>
void BindChoiceValueKept(FieldBindings<Records>& fields, KIVIndexChoice* choice, At at)
{
    fields.template Bind<KIVIndexChoice>(
        choice,
        [at](KIVIndexChoice& w, const Records& r) {
            w.value(-1);
            w.SelectValue(static_cast<int>(at(r)));
        },
        [at](const KIVIndexChoice& w, Records& r) {
            using Value = std::remove_reference_t<decltype(at(r))>;
            if (w.value() >= 0)
                at(r) = static_cast<Value>(w.GetSelectedValue());
        });
}

// How a field reads a variable's raw value: in the unit of a value kind, as an absolute value
// (with the kind's offset) or a difference, halved in the half-step mode.
struct ValueUnit {
    int kind = 0;
    bool absolute = true;
    bool halving = false;
};

// A field that shows a raw value in the unit `unit()` gives at the moment it loads or stores, since
// the user may pick another unit in between: the unset value shows empty, and an empty text or one
// that does not fit the raw value stores it unset.
template <typename Records, typename At>
void BindValueInUnit(FieldBindings<Records>& fields, Fl_Input* field, At at, std::function<ValueUnit()> unit)
{
    fields.template Bind<Fl_Input>(
        field,
        [at, unit](Fl_Input& w, const Records& r) {
            const ValueUnit u = unit();
            w.value(FormatVariableValue(at(r), u.absolute, u.kind, u.halving).c_str());
        },
        [at, unit](const Fl_Input& w, Records& r) {
            const ValueUnit u = unit();
            at(r) = ParseVariableValue(w.value(), u.absolute, u.kind, u.halving).value_or(kNoVariableValue);
        });
}

// fieldbindings.h — a view's fields bound once to the record values they show: each binding keeps
// its load and its store side by side, and the view's Load and SaveContent run them all.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include <FL/Fl_Button.H>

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

private:
    struct Binding {
        std::function<void(const Records&)> load;
        std::function<void(Records&)> store;
    };
    std::vector<Binding> bindings_;
};

// `at` names the value in the records for both ways: [](auto& r) -> auto& { return r.flags[7]; }.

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

// iportpagewidgets.h — building the device view's pages and moving values between their widgets and the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <FL/Fl_Check_Button.H>

#include "kivelements/buildinto.h"
#include "ui/viewframe/fieldbindings.h"

class KIVIndexChoice;
class KIVIndexedInput;
class KIVInput;
class KIVOutput;
class KIVSelector;
class Fl_Widget;

// Adds widgets into a page group, leaving the group being built elsewhere as it was.
class PageBuilder {
public:
    explicit PageBuilder(Fl_Group& group) : building_(group) {}
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    // A choice with its label in a box labelWidth wide at labelX; it marks the view changed.
    KIVIndexChoice* Choice(int x, int y, int w, int labelX, int labelWidth, const std::string& label);
    // A check box 18 high that marks the view changed.
    Fl_Check_Button* Check(int x, int y, int w, const std::string& label);
    KIVOutput* Output(int x, int y, int w, int labelX, int labelWidth, const std::string& label);
    // A field 18 high showing a value picked from the pick list.
    KIVIndexedInput* Indexed(int x, int y, int w, const std::string& label);
    // A number field 18 high.
    KIVInput* Number(int x, int y, int w, int labelX, int labelWidth, const std::string& label);

private:
    BuildInto building_;
};

// The program's pick list, emptied for new lines.
KIVSelector& EmptySelector();
// Opens the pick list at the field and runs the event loop until it has closed. False when the
// field went meanwhile (its view or dialog was closed): the list is closed then, and the caller
// must not touch the field or what holds it.
[[nodiscard]] bool OpenSelectorAndWait(Fl_Widget& anchor);

// Removes the items and their values.
void ClearIndexChoice(KIVIndexChoice& choice);
// Selects the item of the value, or none when no item has it.
void SelectChoiceValue(KIVIndexChoice& choice, int value);
// The same, and shows the choice.
void ShowChoiceValue(KIVIndexChoice& choice, int value);

// Shows the widgets whenever the fields load: a device's page holds the widgets of every type and
// shows only those its type binds.
template <typename Records>
void ShowOnLoad(FieldBindings<Records>& fields, std::initializer_list<Fl_Widget*> widgets)
{
    for (Fl_Widget* widget : widgets)
        fields.template Bind<Fl_Widget>(
            widget, [](Fl_Widget& w, const Records&) { w.show(); }, [](const Fl_Widget&, Records&) {});
}

// The field of a record's member, for both ways: Member<&Record::flag0>().
template <auto Field>
auto Member()
{
    return [](auto& record) -> auto& { return record.*Field; };
}

// The byte of a device's byte record, for both ways.
inline auto RecordByte(std::size_t i)
{
    return [i](auto& record) -> auto& { return record.bytes[i]; };
}

// A device page's choice over a value of the device, shown on load.
template <typename Records, typename At>
void BindShownChoice(FieldBindings<Records>& fields, KIVIndexChoice* choice, At at)
{
    BindChoiceValueKept(fields, choice, at);
    ShowOnLoad(fields, {choice});
}

// A device page's check box over a byte of the device, shown on load.
template <typename Records, typename At>
void BindShownCheck(FieldBindings<Records>& fields, Fl_Check_Button* check, At at)
{
    BindCheck(fields, check, at);
    ShowOnLoad(fields, {check});
}

// iportpagewidgets.h — building the device view's pages and moving values between their widgets and the records.
#pragma once

#include <cstdint>
#include <string>

#include "kivelements/buildinto.h"

class Fl_Check_Button;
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
void ShowCheck(Fl_Check_Button& check, int value);
std::uint8_t CheckByte(const Fl_Check_Button& check);

// The selected value into the field; a choice without a selection leaves the field as it was,
// so a stored value no item shows survives an untouched store.
template <typename Field>
void TakeChoiceValue(const KIVIndexChoice& choice, Field& field);
int SelectedChoiceValue(const KIVIndexChoice& choice, bool& selected);

template <typename Field>
void TakeChoiceValue(const KIVIndexChoice& choice, Field& field)
{
    bool selected = false;
    const int value = SelectedChoiceValue(choice, selected);
    if (selected)
        field = static_cast<Field>(value);
}

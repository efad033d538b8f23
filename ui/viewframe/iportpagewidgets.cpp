// iportpagewidgets.cpp — the widgets of the device view's pages and the moves between widgets and records.
#include "ui/viewframe/iportpagewidgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Select_Browser.H>

#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "ui/viewframe/poolgroup.h"

// Creates the labelled widgets of the device view's pages and drives their choices and the pick
// list. Choice and Check register PoolGroupChangedCallback with the widget itself as data; being
// non-null, it makes the callback mark the enclosing view changed without relying on the widget's
// changed flag. A pick starts with EmptySelector, the caller fills in lines, and
// OpenSelectorAndWait keeps the event loop turning until the list closes.
KIVIndexChoice* PageBuilder::Choice(int x, int y, int w, int labelX, int labelWidth, const std::string& label)
{
    auto* choice = new KIVIndexChoice(x, y, w, 20, labelX, labelWidth, nullptr);
    choice->copy_label(label.c_str());
    choice->callback(PoolGroupChangedCallback, choice);
    return choice;
}

Fl_Check_Button* PageBuilder::Check(int x, int y, int w, const std::string& label)
{
    auto* check = new Fl_Check_Button(x, y, w, 18);
    check->copy_label(label.c_str());
    check->callback(PoolGroupChangedCallback, check);
    return check;
}

KIVOutput* PageBuilder::Output(int x, int y, int w, int labelX, int labelWidth, const std::string& label)
{
    auto* output = new KIVOutput(x, y, w, 18, labelX, labelWidth, nullptr);
    output->copy_label(label.c_str());
    return output;
}

KIVIndexedInput* PageBuilder::Indexed(int x, int y, int w, const std::string& label)
{
    auto* field = new KIVIndexedInput(x, y, w, 18);
    field->copy_label(label.c_str());
    return field;
}

KIVInput* PageBuilder::Number(int x, int y, int w, int labelX, int labelWidth, const std::string& label)
{
    auto* field = new KIVInput(x, y, w, 18, labelX, labelWidth, nullptr);
    field->copy_label(label.c_str());
    field->numeric = true;
    return field;
}

KIVSelector& EmptySelector()
{
    KIVSelector& selector = Selector();
    selector.browser->clear();
    // The values belong to the browser's lines, so both are emptied together; leftovers would be
    // matched to the wrong lines.
    selector.values.clear();
    return selector;
}

bool OpenSelectorAndWait(Fl_Widget& anchor)
{
    KIVSelector& selector = Selector();
    // Events handled in the loop below can delete the field, so a tracker is asked instead of the
    // bare reference.
    Fl_Widget_Tracker anchorLives(&anchor);
    selector.Open(&anchor, nullptr, -1, nullptr);
    while (selector.shown()) {
        if (anchorLives.deleted()) {
            selector.hide();
            return false;
        }
        Fl::wait(0.05);
    }
    // The field may go in the same round that closes the list; the loop then ends before its own
    // test runs again.
    return !anchorLives.deleted();
}

void ClearIndexChoice(KIVIndexChoice& choice)
{
    choice.clear();
    choice.values.clear();
}

void SelectChoiceValue(KIVIndexChoice& choice, int value)
{
    // Deselected first, so a value without an item does not leave the previous item showing.
    choice.value(-1);
    choice.SelectValue(value);
}

void ShowChoiceValue(KIVIndexChoice& choice, int value)
{
    SelectChoiceValue(choice, value);
    choice.show();
}


// kivchoice.h — drop-downs with a label box; KIVIndexChoice items carry integer values.
#pragma once

#include <string>
#include <vector>

#include <FL/Fl_Choice.H>

class KIVChoice : public Fl_Choice {
public:
    KIVChoice(int x, int y, int w, int h, int labelX, int labelWidth, const char* label);
    KIVChoice(int x, int y, int w, int h, const char* label = nullptr);
    void draw() override;

    int labelWidth = 0;
    int labelOffset = 0;
};

class KIVIndexChoice : public KIVChoice {
public:
    using KIVChoice::KIVChoice;

    // Grows the value table to n entries (new ones 0), keeping the held values.
    void ReserveValues(int n);
    // Adds one item showing text ("/" is no submenu separator here) with the value; returns the value.
    int AddItem(int value, const std::string& text);
    // The selected item's value; -1 when none is selected.
    int GetSelectedValue() const;
    // Selects the first item with the value; 1 when the selection changed, 0 when no item has it.
    int SelectValue(int key);

    std::vector<int> values;
};

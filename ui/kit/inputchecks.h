// inputchecks.h — the typed ramp-time check and the radio-group helpers the views share.
#pragma once

class Fl_Group;
class Fl_Input;

// A typed ramp time is replaced by the time of the ramp code that will be used; text that is
// no time opens a warning and stays. An empty field is left alone.
void CheckRampTimeInput(Fl_Input& field);

// Index among all children of the first set radio round button; -1 when none is set.
int GetCheckedRadioIndex(const Fl_Group& group);

// Makes child n the group's only set radio button and runs its callback; false, with nothing
// changed, when child n is missing or no radio round button.
bool CheckRadioButton(Fl_Group& group, int n);

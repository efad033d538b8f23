// keypanelparts.h — what the key-sending and lock panels share: rows of numbered check buttons, the delay count with its unit, the key-table names and the rebuilding of a panel's lower part.
#pragma once

#include <cstdint>
#include <string>

#include "database/codecs/keydevicecodec.h"

class Fl_Group;
class Fl_Input;
class Fl_Widget;
class KIVIndexChoice;

// Removes and deletes every child of the group from position `keep` on.
void DeleteChildrenFrom(Fl_Group& group, int keep);

// A framed group of `count` check buttons "1".."n" at (100, firstY + 24i), its toggle-all button
// at (160, toggleY, toggleWidth, 18) and a caption left of the toggle button.
struct CheckRowGroup {
    int x, y, w, h;
    int firstY;
    int count;
    int toggleY;
    int toggleWidth;
    std::string caption;
};
Fl_Group* AddCheckRowGroup(const CheckRowGroup& layout);
// Bit i for every set check button i among the group's check buttons (the first sixteen).
std::uint16_t CheckedMask(const Fl_Group& group);
void SetCheckedMask(Fl_Group& group, std::uint16_t mask);
// The mask of a group of eight keys (or fewer outputs).
std::uint8_t KeyMask(const Fl_Group& group);

// The name of key table k ("A" + k within its language text).
std::string KeyTableName(int table);

// The count field and its unit choice of a delay (count label text, field and choice places).
struct DelayFields {
    Fl_Input* count = nullptr;
    KIVIndexChoice* unit = nullptr;
};
DelayFields AddDelayFields(int labelText, int fieldX, int y, int fieldWidth, int labelWidth, int unitX,
                           int unitWidth);
// Enter in a count field: the count goes within its unit (user data: the unit choice).
void OnDelayInput(Fl_Widget* countField, void* unitChoice);
// Runs the field's check, then reads count and unit.
DelayCount ReadDelayFields(const DelayFields& fields);
// Shows a decoded delay as it is, not limited; an empty field for 0.
void ShowDelayFields(const DelayFields& fields, const DelayCount& delay);
// The whole-number part of a field; 0 when empty.
int WholeNumberOf(const Fl_Input& field);

// fieldwalk.h — every field a window shows, filled as a user would and read back, for the tests
// that send what was typed through a store and compare it with what comes back.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

// What each field gets: a value other than the shown one, the lowest or the highest it can
// hold, or every second field another value while the rest stay as they are (a half-filled row).
enum class Fill { Other, Lowest, Highest, Half };

// A field as a user reads it: where it stands (its label, else its place) and what it shows.
struct ShownField {
    std::string name;
    std::string value;
    bool operator==(const ShownField&) const = default;
};

// The fields a user edits: writable inputs, spinners, choices with a choice to make, check and
// radio buttons, shown and active.
std::vector<Fl_Widget*> EditableFields(Fl_Group& group);

// A field whose values have a shape of their own (a code of so many hex digits, a time): what a
// user types into it at its place, or nothing for a field the walk leaves as it stands (a choice
// that shows the others in another unit and keeps nothing itself). For a choice the text is the
// item to pick.
struct FieldRule {
    const Fl_Widget* field;
    std::function<std::optional<std::string>(int place)> text;
};

// Fills every field, each with its change mark and callback as an edit would; fields that an
// edit shows are filled in turn; a choice that only opens or closes a list stays as it stood (the
// list's entries come from a dialog of their own). A field a rule applies to takes the rule's
// text. Returns how many fields were filled.
int FillFields(Fl_Group& group, Fill fill, std::span<const FieldRule> rules = {});

// What the editable fields show, in their order.
std::vector<ShownField> ShownFields(Fl_Group& group);

// The fields whose value differs between the two, one a line; empty when both agree.
std::string FieldDifferences(const std::vector<ShownField>& want, const std::vector<ShownField>& got);

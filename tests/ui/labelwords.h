// labelwords.h — finds the words a window shows that no reader should meet.
#pragma once

#include <set>
#include <string>
#include <vector>

class Fl_Window;

// The texts of one shipped language that the other one does not hold: a label made of one of
// them was taken from the wrong language.
std::set<std::string> TextsOnlyIn(const char* language, const char* other);

// One line per shown title, label, tooltip or choice item that is blank where a word belongs
// (a button, a tab, a choice item), holds a raw format ("%d", "{}"), a developer's string (a tag
// like "(Dev)", an identifier such as "kommentVar1") or one of `foreign`:
// "<where>: \"<text>\" <fault>". Hidden widgets do not count.
std::vector<std::string> LabelWordFaults(Fl_Window& window, const std::set<std::string>& foreign);

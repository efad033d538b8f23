// programsettingsdialog.h — the program-wide settings without a menu entry of their own.
#pragma once

#include <string>

class Fl_Input;

// Edits the settings and writes the settings file when the window is closed (there is no cancel).
void ProgramSettingsDialog();

// Takes a projects folder typed or chosen: an existing folder is stored and written at once, an
// empty one goes back to the default (the field shows the documents folder), a missing one is
// refused with a notice. A path that names no folder counts by its folder part.
void SetProjectDirField(Fl_Input& field, std::string path);

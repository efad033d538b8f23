// commandeditorsend.h — the command editor's buttons that act at once: send from the program, test-send a slot's record, and the family's help page.
#pragma once

class Fl_Widget;

// The editor's own page, which describes the target dialog too.
inline constexpr const char* kCommandEditorHelpPage = "Kommandoeditor.htm";

// The program as source: sends the edited record, or with the programming commands chosen the
// raw bytes typed in the field that panel gave the button as user data. The dialog stays open.
void SendEditedCommand(Fl_Widget* button, void*);
// Slot mode: sends the slot's edited record to its target as a test. The dialog stays open.
void TestSendEditedCommand(Fl_Widget*, void*);
// F1: the help page of the chosen category, the editor's own page without one; user data is
// the category choice.
void ShowCommandHelp(Fl_Widget*, void* categoryChoice);

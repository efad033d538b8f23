// commandpanelkit.h — what every command panel builds with: the layout cursor, the "not complete" note, the shared ramp and percentage values, time-code snapping and two button callbacks.
#pragma once

#include <cstdint>

class Fl_Group;
class Fl_Input;
class Fl_Widget;

// The layout cursor of the panel being built: the left edge of its widgets, the top of the next
// row and the height of the next section group.
extern int PanelX;
extern int PanelY;
extern int PanelSectionHeight;

// Starts a panel: a group at the editor's panel area (85, 56, 430, 416) with an engraved frame,
// open for its children; the cursor goes back to (90, 64). The builder ends it.
Fl_Group* BeginCommandPanel(int sectionHeight);

// The red "not complete" note. While it shows, OK and the send buttons refuse with a message.
void HideUnavailableNote();
// Moves the hidden note to (x, y) and shows it; a shown note stays where it is.
void ShowUnavailableNote(int x, int y);
bool UnavailableNoteShown();

// The last values typed into ramp-time, percentage and plain number inputs; they outlive panel
// rebuilds and uses of the editor, and the family decoders write them too.
struct EditorInputValues {
    float rampSeconds = 0;
    float percentage = 0;   // snapped to the target's dimming steps
    float plainValue = 0;
};
EditorInputValues& EditorInputs();

inline constexpr int kRampTimeInput = 0;
inline constexpr int kPercentInput = 1;
inline constexpr int kPlainValueInput = 2;
// Stores the input's number as the value of its kind; the input's text stays as typed.
void StoreEditorInputValue(const Fl_Input& input, int kind);
void OnRampTimeInput(Fl_Widget* input, void*);
void OnPercentInput(Fl_Widget* input, void*);

// False, with the field showing the nearest time a ramp code holds and a message saying so, when
// the typed ramp time is none of those times. An empty field, or one that reads no time, is left
// to the encoder.
bool HoldsRampTime(Fl_Input& field);

// Below any step a command's numbers take: a typed number this near is the one held.
inline constexpr double kTypedNumberTolerance = 1e-6;

// False, with the field showing `held` (the nearest number its command holds) in the format and a
// message saying so, when the typed number is another, one at least `tolerance` away; an empty
// field reads as 0.
bool HoldsTypedNumber(Fl_Input& field, double held, const char* format, double tolerance = kTypedNumberTolerance);

// The value (milliseconds) becomes that of its nearest time code; range = code / 32 and
// steps = code % 32 of that code.
bool SnapToTimeCode(std::int64_t& value, int& range, int& steps);

// A button beside a row of check buttons in the same group: all set, or all clear when the
// group's first check button is set. The check buttons' callbacks do not run.
void ToggleAllCheckButtons(Fl_Widget* button, void*);
// Asks the editor's source module into programming mode.
void EnterProgModeOfSource(Fl_Widget*, void*);
// Widens a round or check button to its mark and its words, never below its width now.
void FitButtonToLabel(Fl_Widget& button);

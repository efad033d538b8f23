// uievents.h — drives FLTK in-process for the UI tests: bounded pumping, key presses, pastes and clicks.
#pragma once

#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;

// Opens the display once and applies the theme twice, as the program does at start.
void StartUi(int theme);

// Runs the event loop for at most the given time.
void Pump(double seconds = 0.05);
// Runs the event loop until the long job under way has ended, for at most 10 s; false when it
// still runs.
bool WaitForLongJob();

// A key press as the window system delivers it: the key, its text and the modifier state.
int PressKey(Fl_Window* window, int key, const std::string& text, int state = 0);
// A key release.
int ReleaseKey(Fl_Window* window, int key);

// Types the UTF-8 text character by character into the focused widget.
void TypeText(Fl_Window* window, const std::string& text);

// Sets the input's whole text and runs its callback, as a typed edit ends.
void SetInputText(Fl_Widget& input, const char* text);

// Puts the text on the clipboard and presses Ctrl+V.
void PasteText(Fl_Window* window, const std::string& text);

// A mouse event at window coordinates.
int Mouse(Fl_Window* window, int event, int x, int y);

// The window drawn offscreen, as RGB bytes of the rectangle. Reading the screen instead would
// race the X server's expose handling on a loaded machine.
std::vector<unsigned char> WindowPixels(Fl_Window& window, int x, int y, int w, int h);

// messageboxes.h — the short modal exchanges: notices, questions, a line of text, a module id.
#pragma once

#include <cstddef>
#include <string>

class Fl_Image;

// Kinds of ShowMessageBox: they pick the title and the icon.
inline constexpr int kInformationBox = 1;
inline constexpr int kWarningBox = 2;
inline constexpr int kErrorBox = 3;
inline constexpr int kFatalBox = 4;

// The toolkit's own boxes (fl_message and its kin) take their button labels and their title from
// the language texts; called once the texts are loaded.
void UseLanguageForToolkitBoxes();

// A notice with one OK button; details, when given, are shown scrolled below the text.
void ShowMessageBox(int kind, const std::string& text, const char* details = nullptr);

// Buttons in argument order; b2 may be null for two buttons. Returns the pressed button's
// index, -1 when the box was closed without one. The default button answers Enter, a button
// labelled with the language's "Cancel" answers Escape.
int ShowQuestion(const char* title, const std::string& text, const char* b0, const char* b1, const char* b2,
                 int defaultButton, Fl_Image* icon);
// The width of a question button for the label: its text width + 10, at least 80; 0 for none.
int QuestionButtonWidth(const char* label);
// ShowQuestion with the question icon.
int AskQuestion(const char* title, const std::string& text, const char* b0, const char* b1, const char* b2,
                int defaultButton);
// Two buttons, the warning title and icon, button 1 the default.
int AskWarningQuestion(const std::string& text, const char* b0, const char* b1);

// A line of text widthChars x 10 pixels wide. text is the start text and the result; the
// result holds at most bufferSize - 1 bytes, cut at a whole UTF-8 character. ESC gives "".
// With maxChars the field takes at most that many characters and shows, while the user types,
// how many of them are used.
void InputTextDialog(int widthChars, const char* title, std::string& text, std::size_t bufferSize, int maxChars = 0);

// A module id 5..255 for the segment named in the heading; 0 when cancelled.
int InputModuleIdDialog(int segment);

// kivinput.h — the program's text and number entry field with label box, unit, hint and input checks.
#pragma once

#include <climits>
#include <string>

#include <FL/Fl_Input.H>

// Input type bit of the program's own: the text is drawn right-aligned.
inline constexpr int kRightAlignedInput = 0x20;

class KIVInput : public Fl_Input {
public:
    // Label drawn in a box at labelX, labelWidth wide, left of the field.
    KIVInput(int x, int y, int w, int h, int labelX, int labelWidth, const char* label);
    // FLTK's own outside label (copied) and alignment; no label box.
    KIVInput(int x, int y, int w, int h, const char* label = nullptr);

    // Gives the field a label box at labelX, labelWidth wide and labelHeight high from the
    // field's top, left of it; the field alone draws the label there.
    void PlaceLabelBox(int labelX, int labelWidth, int labelHeight);
    // Unit text drawn 5 pixels right of the field; none when text is null or empty.
    // A negative width keeps the reserved width.
    void SetUnit(const char* text, int width);

    // Checks every change by typing or pasting; a change that breaks a rule is undone.
    bool Accepts(const std::string& text) const;
    // A number field whose value lies outside its range takes the nearer end of the range and
    // says which range holds; the field does so itself when it is left, a store asks it first.
    void KeepInRange();

    int handle(int event) override;
    void draw() override;

    int labelHeight = 0;
    int labelOffset = 0;
    int labelWidth = 0;
    int textX = 0;
    int textWidth = 0;
    std::string unitText;
    int unitWidth = 0;
    bool hasSelectorButton = false;
    bool numeric = false;
    bool noFileNameChars = false;
    bool allowDecimals = false;
    int minValue = INT_MIN;
    int maxValue = INT_MAX;
    int rtlScroll = 0;
    bool rightToLeft = false;
    std::string hint;
    int maxChars = 0;   // UTF-8 characters; 0: no limit
    int maxBytes = 0;   // counts a terminating zero: 16 allows 15 bytes; 0: no limit

private:
    int HandleMouse(int event);
    void DrawRightToLeft(int x, int y, int w, int h);
    void DrawSelectorButton();
};

// Read-only field on the window background without a visible cursor.
class KIVOutput : public KIVInput {
public:
    KIVOutput(int x, int y, int w, int h, int labelX, int labelWidth, const char* label);
    KIVOutput(int x, int y, int w, int h, const char* label = nullptr);

    // For fields whose click opens a chooser: sets the callback and makes the field white.
    void SetClickCallback(Fl_Callback* callback, void* data);
};

// Shows a value picked from the selector popup, which writes selectedValue and the text.
class KIVIndexedInput : public KIVOutput {
public:
    KIVIndexedInput(int x, int y, int w, int h, const char* label = nullptr);
    int selectedValue = 0;
};

class KIVMultilineInput : public KIVInput {
public:
    KIVMultilineInput(int x, int y, int w, int h, const char* label = nullptr);
};

class KIVMultilineOutput : public KIVOutput {
public:
    KIVMultilineOutput(int x, int y, int w, int h, const char* label = nullptr);
};

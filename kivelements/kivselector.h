// kivselector.h — the one pick-list popup: lines with values, opened at an anchor field.
#pragma once

#include <string>
#include <vector>

#include <FL/Fl_Menu_Window.H>

class Fl_Select_Browser;

class KIVSelector : public Fl_Menu_Window {
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kVisibleRows = 10;
    static constexpr int kTypeAheadMax = 20;

    KIVSelector();
    ~KIVSelector() override;
    int handle(int event) override;

    // Grows the value table to n entries (new ones 0), keeping the held values.
    void ReserveValues(int n);
    // Adds a line (browser format characters apply) carrying the value; returns the value.
    int AddItem(int value, const char* text);
    // In every line whose fifth character is `from`, that character becomes `to`.
    void ReplaceMarkChar(char from, char to);
    // Opens below the anchor (above it near the screen's bottom), right edges aligned. A pick
    // disables the toggle widget when its value is `disableValue`, else enables it, and calls
    // the callback once with the anchor.
    void Open(Fl_Widget* anchor, Fl_Widget* toggle, int disableValue, Fl_Callback* callback);
    // The browser's callback: a pick.
    static void Choose(Fl_Widget* browser, void*);
    void Close();

    // Marks the view around the anchor changed after a pick; the view frame installs it.
    static void (*markViewChanged)(Fl_Widget* anchor);

    int widestText = 0;
    Fl_Select_Browser* browser = nullptr;
    std::vector<int> values;
    Fl_Widget* toggleWidget = nullptr;
    int disableValue1 = 0;
    int disableValue2 = 0;
    bool typeAheadActive = false;
    std::string typeAheadText;

private:
    void TypeAhead(const char* keyText);
    static void EndTypeAhead(void* self);
    bool MouseOver(const Fl_Widget* widget) const;
    void Release();
};

// The program's one selector, built on first use.
KIVSelector& Selector();

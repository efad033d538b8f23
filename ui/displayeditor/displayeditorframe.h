// displayeditorframe.h — what the elements of a display page need from the editor that holds them:
// the preview's place, its background and the three image pickers.
#pragma once

#include <FL/Fl_Group.H>

class ImageSelector;
class WKxBEditorObj;

class DisplayEditorFrame : public Fl_Group {
public:
    // Where the preview starts inside the editor.
    static constexpr int kPreviewOffsetX = 5;
    static constexpr int kPreviewOffsetY = 32;
    // The icon picker offers display icons 4-170 at first.
    static constexpr int kFirstOfferedIcon = 4;
    static constexpr int kLastOfferedIcon = 170;

    DisplayEditorFrame(int x, int y, int w, int h);
    ~DisplayEditorFrame() override;
    DisplayEditorFrame(const DisplayEditorFrame&) = delete;
    DisplayEditorFrame& operator=(const DisplayEditorFrame&) = delete;

    // Refills the icon picker with icons first-last of the background variant, the no-icon image first.
    void OfferIcons(int first, int last) { OfferIcons(first, last, lightBackground); }
    void OfferIcons(int first, int last, bool lightVariant);
    // A text row's large-text check changed: the rows around it follow in an editor that knows its rows.
    virtual void LargeTextChanged(WKxBEditorObj& row) { static_cast<void>(row); }
    void HidePickers();

    bool lightBackground = false;
    ImageSelector* iconPicker = nullptr;
    ImageSelector* scalePicker = nullptr;
    ImageSelector* pointerPicker = nullptr;
};

// The first editor frame among the widget's parents, or null.
DisplayEditorFrame* FindDisplayEditor(Fl_Widget* widget);

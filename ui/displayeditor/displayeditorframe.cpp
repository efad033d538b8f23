// displayeditorframe.cpp — the pickers of a display editor, built once and refilled on demand.
#include "ui/displayeditor/displayeditorframe.h"

#include <FL/Fl_Scroll.H>

#include "common/languagetext.h"
#include "kivelements/displayimages.h"
#include "kivelements/imageselector.h"
#include "ui/displayeditor/displayeditortexts.h"

// Builds the three image pickers of a display editor, refills the icon picker on request and finds
// the editor around a widget. The pickers are made while no group is current, so no group owns
// them and the destructor deletes them. Afterwards the former group is current again, and widgets
// made next land where they would have without the pickers.
DisplayEditorFrame::DisplayEditorFrame(int x, int y, int w, int h)
    : Fl_Group(x, y, w, h)
{
    Fl_Group* before = Fl_Group::current();
    Fl_Group::current(nullptr);
    iconPicker = new ImageSelector(36, 200, Fl_Scroll::VERTICAL, "Images");
    scalePicker = new ImageSelector(130, 145, Fl_Scroll::HORIZONTAL, nullptr);
    scalePicker->copy_label(LangText(Text::kGauge).c_str());
    pointerPicker = new ImageSelector(130, 35, Fl_Scroll::HORIZONTAL, "Pointer");
    Fl_Group::current(before);
    OfferIcons(kFirstOfferedIcon, kLastOfferedIcon);
    scalePicker->Fill(GaugeScaleImages().data(), 0, kGaugeScales, nullptr);
    pointerPicker->Fill(GaugePointerImages().data(), 0, kGaugePointers, nullptr);
}

DisplayEditorFrame::~DisplayEditorFrame()
{
    delete iconPicker;
    delete scalePicker;
    delete pointerPicker;
}

void DisplayEditorFrame::OfferIcons(int first, int last, bool lightVariant)
{
    // Without clearing, the icons of the earlier range would stay in the picker.
    iconPicker->scroll->clear();
    // Both ends count: 4 to 170 makes 167 icons.
    iconPicker->Fill(DisplayIcons(lightVariant).data(), first, last - first + 1, NoIconImage(lightVariant));
}

void DisplayEditorFrame::HidePickers()
{
    iconPicker->hide();
    scalePicker->hide();
    pointerPicker->hide();
}

DisplayEditorFrame* FindDisplayEditor(Fl_Widget* widget)
{
    // Starts at the widget itself, so an editor passed in finds itself.
    for (Fl_Widget* w = widget; w != nullptr; w = w->parent()) {
        if (auto* editor = dynamic_cast<DisplayEditorFrame*>(w))
            return editor;
    }
    return nullptr;
}

// wkxbeditorobj.cpp — what every display element shares: building, selection, painting and the
// handlers of its property widgets.
#include "ui/displayeditor/wkxbeditorobj.h"

#include <optional>

#include <fmt/format.h>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "kivelements/colorchooser.h"
#include "kivelements/displayimages.h"
#include "kivelements/imageselector.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/displayeditor/displayeditortexts.h"
#include "ui/viewframe/poolgroup.h"
#include "kivelements/screenplace.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/displayeditor/displayeditorframe.h"
#include "ui/displayeditor/displaydeviceview.h"

namespace {

// Holds what the display elements have in common, from building to painting and editing. An active
// element draws its picture in the editor's preview, and its property widgets only while it is
// selected. The constructor builds the widgets for the kind and then applies the rules that
// enable, disable or relabel them. User edits arrive in static handlers, which find the element
// from the widget, update it and end in MarkModified, which flags element and view and repaints.
// The pickers belong to the editor and are shared by its elements.
constexpr int kElementTitleWidth = 250;
constexpr int kPickerGap = 2;
constexpr int kDefaultParameterCount = 4;
constexpr int kStateParameterCount = 8;

}  // namespace

WKxBEditorObj* FindDisplayElement(Fl_Widget* widget)
{
    for (Fl_Widget* w = widget; w != nullptr; w = w->parent()) {
        if (auto* element = dynamic_cast<WKxBEditorObj*>(w))
            return element;
    }
    return nullptr;
}

WKxBEditorObj::WKxBEditorObj(int x, int y, int w, int h, int elementKind, const char* title)
    : Fl_Group(x, y, w, h), kind(elementKind), title_(title ? title : "")
{
    // Fl_Group's constructor opened this group, so the widgets made from here to end() become its
    // children. The title must be the first of them, because the active rules start at child 1 to
    // leave it alone.
    editor = FindDisplayEditor(parent());
    titleBox = new Fl_Box(x + 10, y, kElementTitleWidth, 18);
    titleBox->copy_label(title_.c_str());
    titleBox->labelfont(FL_BOLD);
    titleBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    switch (kind) {
    case kStatusIconElement: BuildStatusIcon(); break;
    case kGaugeElement: BuildGauge(); break;
    case kKeyElement: BuildKey(); break;
    default: BuildTextRow(); break;
    }
    end();
    if (kind == kStatusIconElement || kind == kKeyElement)
        ApplyTypeRule();
    if (kind == kGaugeElement)
        gauge.secondGroup->hide();
    // For a key the order counts: the active rule runs first, then the alternative rule, which has
    // the last word on the children.
    if (activeCheck)
        ApplyActiveRule(*activeCheck, kind == kKeyElement ? alternative : nullptr);
    if (kind == kKeyElement)
        ApplyAlternativeRule();
    if (kind == kTextRowElement)
        ApplySourceRule(0);
    modified = false;
}

// Selection uses a flag of its own, and FLTK's show and hide are not called. The element thus
// stays visible to FLTK, and draw() still runs to paint its picture in the preview while it is
// deselected.
void WKxBEditorObj::show() { deselected = false; }

void WKxBEditorObj::hide() { deselected = true; }

int WKxBEditorObj::handle(int event)
{
    if (event == FL_FOCUS)
        return 1;
    // Returning 0 lets FLTK offer the event to the next widget, so a deselected element cannot
    // catch clicks meant for another one that overlaps it.
    if (deselected)
        return 0;
    return Fl_Group::handle(event);
}

void WKxBEditorObj::draw()
{
    if (!active())
        return;
    // The preview place is counted from the editor's corner, not from the element's own, which
    // belongs to the property widgets.
    const int px = (editor ? editor->x() : 0) + DisplayEditorFrame::kPreviewOffsetX;
    const int py = (editor ? editor->y() : 0) + DisplayEditorFrame::kPreviewOffsetY;
    switch (kind) {
    case kStatusIconElement: PaintStatusIcon(px, py); break;
    case kGaugeElement: PaintGauge(px, py); break;
    case kKeyElement: PaintKey(px, py); break;
    default: PaintTextRow(px, py); break;
    }
    if (deselected)
        return;
    fl_rect(px + previewX, py + previewY, previewW, previewH, FL_RED);
    Fl_Group::draw();
}

bool WKxBEditorObj::LightBackground() const { return editor != nullptr && editor->lightBackground; }

void WKxBEditorObj::PaintStatusIcon(int px, int py) const
{
    Fl_Image* image = nullptr;
    if (activeCheck->value() == 0)
        image = InactiveIconImage(LightBackground());
    else
        image = DisplayIcon(LightBackground(), icons[0]);
    image->draw(px + previewX, py + previewY);
}

void WKxBEditorObj::PaintGauge(int px, int py) const
{
    // The range test stands before the lookup, so an index at or past kGaugeScales shows the
    // placeholder and does not read beyond the table.
    Fl_Image* image = activeCheck->value() == 0 || scaleIndex >= kGaugeScales ? GaugePlaceholder()
                                                                          : GaugePreviewImages()[scaleIndex];
    // The pictures are drawn for the tall panel; on the square one the gauge stands beside fewer
    // rows, and its picture stays within the gauge's place.
    fl_push_clip(px + previewX, py + previewY, previewW, previewH);
    image->draw(px + previewX, py + previewY);
    fl_pop_clip();
}

void WKxBEditorObj::PaintKey(int px, int py) const
{
    const Fl_Color ink = LightBackground() ? FL_BLACK : FL_WHITE;
    const int rx = px + previewX;
    const int ry = py + previewY;
    fl_font(kDisplayPreviewFont, 12);
    fl_color(ink);
    // fl_width measures in the current font, so fl_font has to come first. With a key 60 wide and
    // a text of 40, the text starts 2 + 10 = 12 from the key's left edge.
    const int textWidth = static_cast<int>(fl_width(titleBox->label()));
    fl_draw(titleBox->label(), rx + 2 + (previewW - textWidth) / 2, ry + 17);
    fl_rect(rx, ry, previewW, previewH, ink);
    fl_rect(rx + 1, ry + 1, previewW - 2, previewH - 2, ink);
    fl_rectf(rx + (previewW - kMarkerSize) / 2, ry + previewH - 14, kMarkerSize, kMarkerSize, FL_RED);
}

void WKxBEditorObj::MarkModified()
{
    modified = true;
    if (PoolGroup* view = FindPoolGroupOf(this))
        view->SetChanged(true);
    redraw();
    if (editor)
        editor->redraw();
}

int WKxBEditorObj::ViewSegment() const
{
    const PoolGroup* view = FindPoolGroupOf(const_cast<WKxBEditorObj*>(this));
    return view ? view->segment : 0;
}

int WKxBEditorObj::ViewModule() const
{
    const PoolGroup* view = FindPoolGroupOf(const_cast<WKxBEditorObj*>(this));
    return view ? view->module : 0;
}

void WKxBEditorObj::ShowTarget(KIVOutput& field, const CommandTargetBytes& bytes, std::size_t chars)
{
    const CommandTarget shown{bytes[0], bytes[1], bytes[2]};
    field.value(FormatTargetAddressText(ViewSegment(), ViewModule(), shown, chars + 1).c_str());
}

// Gauges and text rows have two targets, status icons and keys one.
static const CommandTargetBytes* DisplayTargetOf(const WKxBEditorObj& element, int i)
{
    const bool twoTargets = element.kind == kGaugeElement || element.kind == kTextRowElement;
    if (i == 0 && (twoTargets || element.kind == kStatusIconElement || element.kind == kKeyElement))
        return &element.target;
    if (i == 1 && twoTargets)
        return &element.target2;
    return nullptr;
}

std::uint8_t WKxBEditorObj::TargetSegment(int i) const
{
    const CommandTargetBytes* bytes = DisplayTargetOf(*this, i);
    // An element without target i answers 0, just as a target whose byte is 0 does.
    return bytes ? (*bytes)[1] : 0;
}

std::uint8_t WKxBEditorObj::TargetModule(int i) const
{
    const CommandTargetBytes* bytes = DisplayTargetOf(*this, i);
    return bytes ? (*bytes)[2] : 0;
}

// Every child from the first after the title on follows the check, except the check itself.
void WKxBEditorObj::ApplyActiveRule(Fl_Check_Button& check, Fl_Check_Button* partner)
{
    const bool on = check.value() != 0;
    for (int i = 1; i < children(); ++i) {
        Fl_Widget* w = child(i);
        if (w == &check)
            continue;
        if (on)
            w->activate();
        else
            w->deactivate();
    }
    // Where the partner is a child, the loop has just switched it with the rest, so its own state
    // must be set afterwards. With the check on it is unticked and disabled; with the check off it
    // comes back, so the user can tick it instead.
    if (partner == nullptr)
        return;
    if (on) {
        partner->value(0);
        partner->deactivate();
    } else {
        partner->activate();
    }
}

void WKxBEditorObj::ApplyAlternativeRule()
{
    // The two checks exclude each other. When the alternative is off, only the active check is
    // freed and the other widgets stay as the active rule left them. When it is on, every child
    // after the title except the alternative check is disabled.
    if (alternative->value() == 0) {
        activeCheck->activate();
        return;
    }
    activeCheck->value(0);
    for (int i = 1; i < children(); ++i) {
        if (child(i) != alternative)
            child(i)->deactivate();
    }
}

Fl_Widget* WKxBEditorObj::RowThreeWidget() const
{
    return kind == kKeyElement ? static_cast<Fl_Widget*>(keyModes[2]) : iconButtons[2];
}

int WKxBEditorObj::TypeParameterCount(int typeItem) const
{
    if (typeItem == 1 || typeItem == 2)
        return kStateParameterCount;
    if (typeItem != 3)
        return kDefaultParameterCount;
    // Type 3 takes its count from the identity of the view's own module, so the list can differ
    // between devices. With no view or no identity it falls back to 4.
    const DisplayDeviceView* device = DisplayDeviceViewOf(const_cast<WKxBEditorObj*>(this));
    if (device == nullptr)
        return kDefaultParameterCount;
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), device->segment, device->module);
    return identity ? identity->GetSumCount() : kDefaultParameterCount;
}

void WKxBEditorObj::ApplyTypeRule()
{
    // Each line belongs to one type item. A 0 means the type has no third row; its label keeps the
    // old text, which does not matter because the row is hidden below.
    static constexpr int kRowTexts[4][3] = {{Text::kRow1, Text::kRow2, Text::kRow3}, {Text::kLeft, Text::kRight, 0}, {Text::kTop, Text::kBottom, 0}, {Text::kSmall, Text::kMedium, Text::kLarge}};
    const int typeItem = typeChoice->value();
    // The items and their values are emptied together so that they stay in step. A type outside 0
    // to 3, such as -1 for nothing chosen, leaves the list empty.
    parameterChoice->clear();
    parameterChoice->values.clear();
    if (typeItem >= 0 && typeItem <= 3) {
        for (int row = 0; row < 3; ++row) {
            if (const int text = kRowTexts[typeItem][row]; text != 0)
                rowLabels[static_cast<std::size_t>(row)]->copy_label(LangText(text).c_str());
        }
        const int n = TypeParameterCount(typeItem);
        for (int p = 1; p <= n; ++p)
            parameterChoice->AddItem(p, fmt::format("{}", p));
        // A new type starts over at the first entry, since the old parameter may lie beyond the
        // new list: 8 does not exist in a list of 4.
        parameterChoice->value(0);
    }
    const bool rowThree = typeItem == 0 || typeItem == 3;
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(rowLabels[2]), RowThreeWidget()}) {
        if (rowThree)
            w->show();
        else
            w->hide();
    }
    redraw();
}

void WKxBEditorObj::Edited(Fl_Widget* widget, void*)
{
    if (WKxBEditorObj* element = FindDisplayElement(widget))
        element->MarkModified();
}

void WKxBEditorObj::EditedWithEditorRedraw(Fl_Widget* widget, void* frame)
{
    // The view is marked here as well, so that an edit still counts when the widget's direct
    // parent is not an element and the branch below is skipped.
    if (PoolGroup* view = FindPoolGroupOf(widget))
        view->SetChanged(true);
    if (auto* element = dynamic_cast<WKxBEditorObj*>(widget->parent()))
        element->MarkModified();
    if (frame)
        static_cast<Fl_Widget*>(frame)->redraw();
}

void WKxBEditorObj::ActiveRule(Fl_Widget* check, void* partner)
{
    WKxBEditorObj* element = FindDisplayElement(check);
    if (element == nullptr)
        return;
    if (element->editor)
        element->editor->HidePickers();
    element->ApplyActiveRule(*static_cast<Fl_Check_Button*>(check), static_cast<Fl_Check_Button*>(partner));
    element->MarkModified();
}

void WKxBEditorObj::AlternativeRule(Fl_Widget* check, void*)
{
    if (WKxBEditorObj* element = FindDisplayElement(check)) {
        element->ApplyAlternativeRule();
        element->MarkModified();
    }
}

void WKxBEditorObj::TargetPick(Fl_Widget* field, void*)
{
    WKxBEditorObj* element = FindDisplayElement(field);
    if (element == nullptr)
        return;
    // The field clicked decides which target is edited. Status icons and keys have one target, so
    // theirs lands in the first.
    const bool second = field == element->gauge.target[1] || field == element->row.target[1];
    CommandTargetBytes& bytes = second ? element->target2 : element->target;
    if (SelectCommandTarget(element->ViewSegment(), element->ViewModule(), bytes, element->title_,
                            TargetMode::ModuleOrGroup))
        element->ShowTarget(*static_cast<KIVOutput*>(field), bytes, 100);
    element->MarkModified();
}

void WKxBEditorObj::TypeRule(Fl_Widget* choice, void*)
{
    if (WKxBEditorObj* element = FindDisplayElement(choice)) {
        element->ApplyTypeRule();
        element->MarkModified();
    }
}

// Opens the picker at the screen place of (dx, dy) from the button's corner and waits for it.
void WKxBEditorObj::OpenPickerBeside(ImageSelector& picker, const Fl_Widget& button, int dx, int dy)
{
    int x = 0;
    int y = 0;
    ScreenPosition(button, x, y);
    picker.OpenAt(x + dx, y + dy);
}

void WKxBEditorObj::IconPick(Fl_Widget* button, void* slot)
{
    WKxBEditorObj* element = FindDisplayElement(button);
    if (element == nullptr || element->editor == nullptr)
        return;
    ImageSelector& picker = *element->editor->iconPicker;
    // The picker is shared, so the result of an earlier pick is cleared first. Closing it without
    // a choice then leaves kNothingPicked, and the element keeps its icon and is not marked.
    picker.result = ImageSelector::kNothingPicked;
    OpenPickerBeside(picker, *button, 0, button->h() + kPickerGap);
    if (picker.result == ImageSelector::kNothingPicked)
        return;
    const auto index = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(slot));
    element->icons[index] = picker.result;
    element->ShowIcon(static_cast<int>(index));
    element->MarkModified();
}

void WKxBEditorObj::ScalePick(Fl_Widget* button, void*)
{
    WKxBEditorObj* element = FindDisplayElement(button);
    if (element == nullptr || element->editor == nullptr)
        return;
    ImageSelector& picker = *element->editor->scalePicker;
    // This picker opens to the right of the button and not below it: a button 40 wide puts it 42
    // to the right of the button's corner.
    OpenPickerBeside(picker, *button, button->w() + kPickerGap, 0);
    element->scaleIndex = static_cast<std::uint8_t>(picker.result);
    element->ShowScale();
    element->MarkModified();
}

void WKxBEditorObj::PointerPick(Fl_Widget* button, void* which)
{
    WKxBEditorObj* element = FindDisplayElement(button);
    if (element == nullptr || element->editor == nullptr)
        return;
    ImageSelector& picker = *element->editor->pointerPicker;
    OpenPickerBeside(picker, *button, button->w() + kPickerGap, 0);
    const auto index = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(which));
    element->pointers[index] = picker.result;
    element->ShowPointer(static_cast<int>(index));
    element->MarkModified();
}

void WKxBEditorObj::ColourPick(Fl_Widget* button, void*)
{
    // The button's own colour holds the picked value, and FlipLineColours reads it back from there
    // for the text rows, so no separate field is updated here.
    button->color(PickColourBelow(*button));
    if (WKxBEditorObj* element = FindDisplayElement(button))
        element->MarkModified();
}

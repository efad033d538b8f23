// poolgroup.cpp — the base of every module view: one function of one module, driven by the view frame through a fixed contract.
#include "ui/viewframe/poolgroup.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/templatetreeitems.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelflags.h"
#include "database/segmentdata.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/previewview.h"
#include "ui/viewframe/treeselection.h"
#include "ui/viewframe/viewframetexts.h"
#include "ui/viewframe/viewpool.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace {

// Gives module views their common behaviour: address, title, clipboard commands, keys, context
// menu, focus and the picture drawn while they are inactive. A focus event makes a view the
// current one and records its address in remembered, while the destructor removes the pointers
// kept elsewhere. Copy, Cut, Paste and Delete are built from SaveContent and Load, whose mode says
// where the data comes from. Edits reach the view through PoolGroupChangedCallback, which climbs
// from the widget to its PoolGroup.
constexpr std::size_t kDeleteTextLimit = 299;

// Not owned. It keeps the last view that received FL_FOCUS, even when focus moves on to something
// else, until that view is destroyed.
PoolGroup* currentView = nullptr;
RememberedView remembered;
// Indexed by view kind. NoteCopied sets an entry after a copy or cut, and the paste shortcut does
// nothing for a kind whose entry is still false.
std::array<bool, kLastViewKind + 1> copiedKinds{};

bool TakesClipboard(int kind) { return kind >= kFirstClipboardKind; }

// Escape alone closes a view in a tab; a detached view's window closes on the key's release, and
// Shift+Escape is the main menu's close-all.
bool IsEscapeAlone() { return Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META) == 0; }

void NoteCopied(const PoolGroup& view, int result)
{
    // A result of 0 leaves the kind unmarked, and the bound keeps the index inside copiedKinds.
    if (result != 0 && view.kind <= kLastViewKind) {
        copiedKinds[view.kind] = true;
        ShowWaitCursor();
    }
}

void EndWaitCursor(void*)
{
    // The first window is looked up again because the one that got the wait cursor may have closed
    // in the meantime.
    if (Fl_Window* first = Fl::first_window())
        first->cursor(FL_CURSOR_DEFAULT);
}

// The gabled front with three openings, in sevenths of the symbol's size.
void SymbolPath(double left, double top, double d)
{
    // The points are fractions of d measured from the top left. With d = 70 the first opening runs
    // from x 10 to 20 and reaches from the bottom, 70, up to about 30.
    static constexpr double kPoints[][2] = {
        {0, 1}, {1.0 / 7, 1}, {1.0 / 7, 0.43}, {2.0 / 7, 0.43}, {2.0 / 7, 1}, {3.0 / 7, 1},
        {3.0 / 7, 0.29}, {4.0 / 7, 0.29}, {4.0 / 7, 1}, {5.0 / 7, 1}, {5.0 / 7, 0.43}, {6.0 / 7, 0.43},
        {6.0 / 7, 1}, {1, 1}, {1, 0.29}, {0.5, 0}, {0, 0.29}, {0, 1}};
    // The outline is concave, which FLTK's plain polygon does not fill properly; the complex form
    // does.
    fl_begin_complex_polygon();
    for (const auto& p : kPoints)
        fl_vertex(left + p[0] * d, top + p[1] * d);
    fl_end_complex_polygon();
}

}  // namespace

RememberedView& RememberedViewState() { return remembered; }

PoolGroup* CurrentView() { return currentView; }

std::array<bool, kLastViewKind + 1>& CopiedKinds() { return copiedKinds; }

PoolGroup::PoolGroup(int x, int y, int w, int h, const char* label) : Fl_Group(x, y, w, h, label) {}

// The current view, the preview and the view pool all refer to views by pointer, so each is
// cleared of this one; otherwise they would go on pointing at a destroyed object.
PoolGroup::~PoolGroup()
{
    if (currentView == this)
        currentView = nullptr;
    if (PreviewView() == this)
        ForgetPreview();
    ViewPool().remove_if([this](const PoolEntry& entry) { return entry.view == this; });
}

std::uint32_t PoolGroup::PoolKey() const { return MakePoolKey(segment, module, kind, subIndex); }

// The base takes over the address only; sub index and load mode have no effect here.
void PoolGroup::Load(int newSegment, int newModule, int, int)
{
    segment = newSegment;
    module = newModule;
}

// Module 12 titled "Clock" in segment 6 gives "S6 M12 - Clock", with "*" at the end once changed.
// The first segment with a placeholder coupler drops the segment part.
std::string PoolGroup::GetTitle() const
{
    const bool singleSegment =
        segment == kFirstSegmentId && QuerySegmentFlags(segment, SegmentFlag::kPlaceholderCoupler) != 0;
    std::string text = singleSegment ? fmt::format("M{} - {}", module, title)
                                     : fmt::format("S{} M{} - {}", segment, module, title);
    if (changed)
        text += '*';
    return text;
}

int PoolGroup::Copy()
{
    SaveContent(true);
    SetClipboardKind(LiveModel(), ClipboardKindOfView(kind));
    return 1;
}

int PoolGroup::Paste()
{
    Load(kPseudoSegmentId, kViewClipboardModuleId, subIndex, kViewLoadClipboard);
    SetChanged(true);
    return 1;
}

int PoolGroup::Cut()
{
    // Has to come before Load, which replaces the content with the defaults.
    SaveContent(true);
    Load(segment, module, subIndex, kViewLoadDefaults);
    SetClipboardKind(LiveModel(), ClipboardKindOfView(kind));
    SetChanged(true);
    return 1;
}

int PoolGroup::Delete()
{
    // The title can be of any length, so the finished question is cut to the limit at a whole
    // UTF-8 character.
    std::string text = title + LangText(Text::kDiscardChanges);
    CutUtf8(text, kDeleteTextLimit);
    // The answer is the position in the list, so 0 is Yes. Any other answer leaves the content
    // alone, yet the view still comes to the front.
    if (Ui().ShowQuestion(LangText(Text::kDelete), text, {LangText(Text::kYes), LangText(Text::kNo)}, 1) == 0) {
        Load(segment, module, subIndex, kViewLoadDefaults);
        if (DeleteMarksChanged())
            SetChanged(true);
    }
    BringToFront();
    return 1;
}

int PoolGroup::handle(int event)
{
    switch (event) {
    case FL_SHORTCUT:
        if (Fl::event_state(FL_CTRL)) {
            switch (Fl::event_key()) {
            case 'c':
                // A kind without clipboard support still consumes the key, so the shortcut does
                // not travel on to other widgets. The other clipboard keys behave alike.
                if (TakesClipboard(kind))
                    NoteCopied(*this, Copy());
                return 1;
            case 's':
                Save();
                return 1;
            case 'v':
                if (TakesClipboard(kind) && copiedKinds[kind])
                    Paste();
                return 1;
            case 'x':
                if (TakesClipboard(kind))
                    NoteCopied(*this, Cut());
                return 1;
            default:
                break;
            }
        } else if (Fl::event_key() == FL_Delete) {
            if (TakesClipboard(kind))
                Delete();
            return 1;
        } else if (Fl::event_key() == FL_Escape && IsEscapeAlone() && InTabArea()) {
            // A widget of the view that uses Escape (a cell editor) keeps it.
            if (Fl_Group::handle(event) == 0)
                Close(1, 0);
            return 1;
        }
        break;
    case FL_FOCUS:
        currentView = this;
        // Kinds 0 and 2 leave the remembered kind and sub index as they were, while the module is
        // remembered for all kinds.
        if (kind != 0 && kind != 2) {
            remembered.kind = kind;
            remembered.subIndex = static_cast<std::uint8_t>(subIndex);
        }
        remembered.segment = static_cast<std::uint8_t>(segment);
        remembered.module = static_cast<std::uint8_t>(module);
        SelectModuleInTree(segment, module);
        return 1;
    case FL_PUSH:
        // Comes first because it delivers FL_FOCUS to this view, making it current before a menu
        // opens or a child handles the click.
        take_focus();
        if (Fl::event_button() == FL_RIGHT_MOUSE && TakesClipboard(kind)) {
            const std::string copy = LangText(Text::kCopy);
            const std::string paste = LangText(Text::kPaste);
            const std::string cut = LangText(Text::kCut);
            const std::string remove = LangText(Text::kPrint);
            const int pasteFlags = ClipboardHasKind(LiveModel(), ClipboardKindOfView(kind)) ? 0 : FL_MENU_INACTIVE;
            // The items keep bare pointers into the strings above, so those have to live until
            // popup returns. The numbers 1 to 4 are carried as user data, and the entry without
            // text ends the menu.
            const Fl_Menu_Item items[] = {
                {copy.c_str(), 0, nullptr, reinterpret_cast<void*>(1), 0, 0, 0, 0, 0},
                {paste.c_str(), 0, nullptr, reinterpret_cast<void*>(2), pasteFlags, 0, 0, 0, 0},
                {cut.c_str(), 0, nullptr, reinterpret_cast<void*>(3), 0, 0, 0, 0, 0},
                {remove.c_str(), 0, nullptr, reinterpret_cast<void*>(4), 0, 0, 0, 0, 0},
                {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}};
            // popup returns null when the menu is dismissed, and then nothing runs; the click
            // counts as handled either way.
            if (const Fl_Menu_Item* chosen = items->popup(Fl::event_x(), Fl::event_y())) {
                switch (reinterpret_cast<std::intptr_t>(chosen->user_data())) {
                case 1: Copy(); break;
                case 2: Paste(); break;
                case 3: Cut(); break;
                case 4: Delete(); break;
                default: break;
                }
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return Fl_Group::handle(event);
}

namespace {

// A KIV field draws its label in a box beside itself. A partial redraw (a closed pick list laid
// a strip of the view bare) paints the background of the strip but draws only the widgets whose
// own box reaches into it: a label box in the strip would stay cut ("uten" for "Minuten").
void DrawLabelBoxesLaidBare(Fl_Group& group)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (!child->visible())
            continue;
        // Nested groups are searched in turn, but not windows, which draw themselves. A widget
        // that is neither a KIVInput nor a KIVChoice keeps width 0 and is skipped below.
        if (Fl_Group* inner = child->as_group(); inner != nullptr && inner->as_window() == nullptr) {
            DrawLabelBoxesLaidBare(*inner);
            continue;
        }
        int offset = 0;
        int width = 0;
        int height = child->h();
        if (const auto* input = dynamic_cast<const KIVInput*>(child)) {
            offset = input->labelOffset;
            width = input->labelWidth;
            height = input->labelHeight;
        } else if (const auto* choice = dynamic_cast<const KIVChoice*>(child)) {
            offset = choice->labelOffset;
            width = choice->labelWidth;
        }
        // A field whose own box reaches into the clip was already drawn by the group, and a label
        // box wholly outside needs nothing. Only a field outside with its label inside is left to
        // do.
        if (width == 0 || fl_not_clipped(child->x(), child->y(), child->w(), child->h()) != 0 ||
            fl_not_clipped(child->x() + offset, child->y(), width, height) == 0)
            continue;
        child->draw_label(child->x() + offset, child->y(), width, height, child->align());
    }
}

}  // namespace

void PoolGroup::draw()
{
    Fl_Group::draw();
    // With child damage alone the group does not repaint its background, so no label box has been
    // laid bare.
    if ((damage() & ~FL_DAMAGE_CHILD) != 0)
        DrawLabelBoxesLaidBare(*this);
    // An active view is finished here; the progress symbol belongs to one that is deactivated,
    // itself or through a parent.
    if (active_r())
        return;
    // Half the shorter side, at most 300: a view of 800 by 500 gets a symbol of 250. At 14 or less
    // it is left out.
    const int d = std::min(std::min(w(), h()) / 2, 300);
    if (d <= 14)
        return;
    const int left = x() + w() / 2 - d / 2;
    const int top = y() + h() / 2 - d / 2;
    fl_color(FL_WHITE);
    SymbolPath(left, top, d);
    const int percent = std::clamp(QueryProgressPercent(segment, module), 0, 100);
    // The white symbol is painted over in yellow from the left, the clip setting how far: at 40
    // percent of 250 it is 100 wide. Clamping keeps the clip within the symbol.
    fl_push_clip(left, top, d * percent / 100, d + 1);
    fl_color(fl_rgb_color(255, 217, 0));
    SymbolPath(left, top, d);
    fl_pop_clip();
}

// Turns a load mode into the address to read: the clipboard has a module of its own in the pseudo
// segment, defaults are module 0 of the same segment, and any other mode reads the module itself.
ViewModuleAddress ViewLoadSource(int segment, int module, int mode)
{
    if (mode == kViewLoadClipboard)
        return {kPseudoSegmentId, kViewClipboardModuleId};
    if (mode == kViewLoadDefaults)
        return {segment, 0};
    return {segment, module};
}

PoolGroup* FindPoolGroupOf(Fl_Widget* widget)
{
    for (Fl_Widget* w = widget; w != nullptr; w = w->parent())
        if (auto* view = dynamic_cast<PoolGroup*>(w))
            return view;
    return nullptr;
}

void PoolGroupChangedCallback(Fl_Widget* widget, void* data)
{
    PoolGroup* view = FindPoolGroupOf(widget);
    // Non-null data marks the view changed whatever the widget's flag says; with null data the
    // flag decides. A widget outside a PoolGroup has no effect.
    if (view != nullptr && (widget->changed() || data != nullptr))
        view->SetChanged(true);
}

void PoolGroupClipboardCommand(int command)
{
    // Works on the view holding the keyboard focus, not on CurrentView. The commands are numbered
    // as in the context menu: 1 copy, 2 paste, 3 cut, 4 delete.
    PoolGroup* view = FindPoolGroupOf(Fl::focus());
    if (view == nullptr) {
        const bool copying = command == 1 || command == 3;
        Ui().ShowMessageBox(MessageKind::Information, LangText(copying ? Text::kNothingToCopyNoViewIs : Text::kNoViewIsOpen),
                            "");
        return;
    }
    if (!TakesClipboard(view->kind))
        return;
    switch (command) {
    case 1: NoteCopied(*view, view->Copy()); break;
    case 2:
        if (copiedKinds[view->kind])
            view->Paste();
        break;
    case 3: NoteCopied(*view, view->Cut()); break;
    case 4: view->Delete(); break;
    default: break;
    }
}

void ShowWaitCursor()
{
    if (Fl_Window* first = Fl::first_window()) {
        first->cursor(FL_CURSOR_WAIT);
        // Removing a pending timeout first restarts the half second, so an earlier call cannot end
        // the cursor of a later one too soon.
        Fl::remove_timeout(EndWaitCursor);
        Fl::add_timeout(0.5, EndWaitCursor);
    }
}

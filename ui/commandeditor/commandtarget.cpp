// commandtarget.cpp — picking a command's target: segment, module or group, with the pick lists of the project.
#include "ui/commandeditor/commandtarget.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "ui/commandeditor/commandeditorsend.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/modulecaption.h"

namespace {

// Lets the user pick where a command goes and turns the pick into three bytes: group flag, segment
// and id. SelectCommandTarget fills a TargetDialog from the stored bytes, runs the window modally
// and has ReadResult translate the fields back. The callbacks work on that same TargetDialog,
// which they get as user data, and note in it how the window was closed. The pick lists come from
// the live project model and are shown in one shared selector popup, which has to be closed before
// OK, Cancel or Delete take effect.
constexpr int kNone = 255;
constexpr int kAllSegments = 3;
constexpr int kAllGroup = 3;
constexpr int kQxw = 2;
constexpr int kVrtk = 4;
constexpr int kFirstId = 5;
constexpr int kLastId = 254;
constexpr std::size_t kEntryChars = 79;

// How the window was closed, which decides what ReadResult does: read the fields, change nothing,
// or write the empty target.
enum Closing { kClosedOk = 0, kClosedEsc = 1, kClosedDel = 2 };

// Called with segment, module and group when the group name is clicked; true makes the dialog show
// the name anew. While it is empty, a click on the name does nothing.
std::function<bool(int, int, int)> groupCommentEditor;

// The row needs a real choice: more than one segment in the project, and a mode in which the
// target may lie outside the owner's segment.
bool ShowsSegmentRow(int segmentCount, TargetMode mode)
{
    return segmentCount > 1 &&
           (mode == TargetMode::ModuleOrGroup || mode == TargetMode::ModuleOnly || mode == TargetMode::AnyModule);
}

std::vector<int> SegmentIds()
{
    std::array<std::uint8_t, 128> ids{};
    const int count = GetSegmentIdsLocked(LiveModel(), 0, ids);
    // The count is capped at the buffer's size, so a larger one cannot make the range run past the
    // 128 ids.
    return {ids.begin(), ids.begin() + std::min<int>(count, static_cast<int>(ids.size()))};
}

std::string Entry(std::string text)
{
    return Utf8Prefix(std::move(text), kEntryChars);
}

// "(Own …)" behind a number and a name, a blank apart whatever the name ends with.
std::string OwnMark(const std::string& entry, int text)
{
    return (entry.ends_with(' ') ? "(" : " (") + LangText(text) + ")";
}

std::string SegmentEntry(int segment, int ownerSegment)
{
    if (segment == kNone || segment < 0)
        return {};
    std::string name;
    GetSegmentName(LiveModel(), segment, name);
    std::string text = std::to_string(ShownSegmentNumber(LiveModel(), segment)) + " " + name;
    if (segment == ownerSegment)
        text += OwnMark(text, Text::kOwnSegment);
    return Entry(text);
}

// The two pseudo-modules are answered before the project is asked for a name. Callers pass -1 as
// owner for a module of another segment; negative modules have returned by then, so -1 never
// matches and no own mark appears.
std::string ModuleEntry(int segment, int module, int ownerModule)
{
    if (module == kQxw)
        return "QXW ";
    if (module == kVrtk)
        return "VRTK ";
    if (module == kNone || module < 0)
        return {};
    std::string name;
    GetModuleName(LiveModel(), segment, module, name);
    std::string text = std::to_string(module) + " " + name;
    if (module == ownerModule)
        text += OwnMark(text, Text::kOwnModule);
    return Entry(text);
}

std::string SegmentFieldText(int value, int ownerSegment)
{
    if (value < 0)
        return {};
    // A target stored as segment 0 lies in the owner's segment: shown as the list shows that one.
    if (value == 0)
        return SegmentEntry(ownerSegment, ownerSegment);
    // Segment 3 stands for all segments and is shown with a fixed text instead of a name from the
    // project.
    if (value == kAllSegments)
        return LangText(Text::kPseudoSegment);
    return SegmentEntry(value, ownerSegment);
}

// The state that the dialog's callbacks share. The widgets belong to the window, so the pointers
// are good until it is deleted. A selectedValue of -1 means nothing chosen and kNone the blank
// line; OK accepts neither as segment or id, except that segment 3 passes with any id.
struct TargetDialog {
    int ownerSegment = 0;
    int ownerModule = -1;
    TargetMode mode = TargetMode::ModuleOrGroup;
    Closing closing = kClosedEsc;   // hidden by anything but OK or the close box: nothing changes
    Fl_Window* window = nullptr;
    KIVIndexedInput* segmentField = nullptr;
    KIVIndexChoice* choice = nullptr;
    KIVIndexedInput* moduleField = nullptr;
    KIVInput* groupField = nullptr;
    Fl_Button* groupListButton = nullptr;
    KIVOutput* groupName = nullptr;

    // Any value but 0 counts as group, even the negative one of an empty selection.
    // SelectCommandTarget therefore makes sure that an item is selected before this is asked.
    bool GroupChosen() const { return choice->GetSelectedValue() != 0; }
    // An empty field gives kNone, so that it is told apart from a typed 0.
    int GroupNumber() const
    {
        const char* text = groupField->value();
        return text[0] ? std::atoi(text) : kNone;
    }
    // The segment whose modules and names are looked up. A stored 0 means the owner's segment, and
    // in the mode bound to that segment the field is not asked at all.
    int SegmentOfLists() const
    {
        const int value = segmentField->selectedValue;
        return value == 0 || mode == TargetMode::OwnSegmentModule ? ownerSegment : value;
    }
};

// The module field and the group field lie on the same spot, so one must be hidden whenever the
// other is shown. Has to run after each change of the choice, also one made by code, as in
// SegmentPressed.
void ApplyChoice(TargetDialog& d)
{
    if (!d.GroupChosen()) {
        d.moduleField->show();
        d.groupField->hide();
        d.groupListButton->hide();
        d.groupName->hide();
    } else {
        d.moduleField->hide();
        d.groupField->show();
        d.groupListButton->show();
        d.groupName->show();
    }
}

// The name shown for the typed group number; anything not a group empties both fields.
void ApplyGroupNumber(TargetDialog& d)
{
    const char* text = d.groupField->value();
    const int group = text[0] ? std::atoi(text) : -1;
    if (group == kAllGroup) {
        d.groupName->value(LangText(Text::kAllGroups).c_str());
    } else if (group >= kFirstId && group <= kLastId) {
        std::string name;
        if (GetGroupName(LiveModel(), d.ownerSegment, group, name) && !name.empty())
            d.groupName->value((std::to_string(group) + " " + name).c_str());
    } else {
        d.groupName->value("");
    }
}

// Accepts 3 for all groups and 5 to 254; 0 to 2, 4 and 255 are no groups.
bool IsGroupNumber(int group) { return group == kAllGroup || (group >= kFirstId && group <= kLastId); }

// Fills both group fields from a stored number when the dialog opens; kNone leaves them empty. A
// group without a name still shows its number.
void ShowGroup(TargetDialog& d, int group)
{
    d.groupField->value(group == kNone ? "" : std::to_string(group).c_str());
    if (group == kAllGroup) {
        d.groupName->value(LangText(Text::kAllGroups).c_str());
    } else if (group != kNone) {
        std::string name;
        GetGroupName(LiveModel(), d.SegmentOfLists(), group, name);
        d.groupName->value((std::to_string(group) + " " + name).c_str());
    } else {
        d.groupName->value("");
    }
}

// The selector is shared by the pick fields, so lines and values of the previous list have to go
// before the new ones are added.
void FillSelector(const std::vector<TargetLine>& lines)
{
    KIVSelector& selector = Selector();
    selector.browser->clear();
    selector.values.clear();
    for (const TargetLine& line : lines)
        selector.AddItem(line.value, line.text.c_str());
}

// Runs a nested event loop until the popup is gone, so that callers can read the chosen value
// right after the call. Other callbacks of the dialog can run meanwhile, which is why OkPressed
// and CloseWith do nothing while the selector is shown. The wait ends after 0.05 s at the latest,
// and shown() is then checked again.
void OpenAndWait(Fl_Widget* anchor)
{
    KIVSelector& selector = Selector();
    selector.Open(anchor, nullptr, -1, nullptr);
    while (selector.shown())
        Fl::wait(0.05);
}

void SegmentPressed(Fl_Widget*, void* data)
{
    auto& d = *static_cast<TargetDialog*>(data);
    // Remembered to tell a real change from a popup that was closed without one or on the same
    // segment.
    const int before = d.segmentField->selectedValue;
    FillSelector(SegmentTargetLines(d.ownerSegment, d.mode));
    OpenAndWait(d.segmentField);
    const int chosen = d.segmentField->selectedValue;
    // All segments can be addressed by group alone, so the choice switches to group and the number
    // becomes 3, all groups.
    if (chosen == kAllSegments) {
        d.choice->SelectValue(1);
        ApplyChoice(d);
        d.groupField->value("3");
        d.groupName->value(LangText(Text::kAllGroups).c_str());
    } else if (chosen != before) {
        // The module was picked from the former segment's list and means nothing in the new one.
        // With -1 in its place, OK does not close until a module is picked again.
        d.moduleField->value("");
        d.moduleField->selectedValue = -1;
    }
}

void ModulePressed(Fl_Widget*, void* data)
{
    auto& d = *static_cast<TargetDialog*>(data);
    FillSelector(ModuleTargetLines(d.SegmentOfLists(), d.ownerSegment, d.ownerModule, d.mode));
    OpenAndWait(d.moduleField);
}

void GroupListPressed(Fl_Widget*, void* data)
{
    auto& d = *static_cast<TargetDialog*>(data);
    const int segment = d.segmentField->selectedValue;
    // The blank line and all groups are offered even when the segment has no groups of its own.
    std::vector<TargetLine> lines{{kNone, ""}, {kAllGroup, LangText(Text::kAllGroups)}};
    for (const std::uint8_t group : GetSegmentGroups(LiveModel(), segment)) {
        std::string name;
        GetGroupName(LiveModel(), segment, group, name);
        lines.push_back({group, Entry(std::to_string(group) + " " + name)});
    }
    FillSelector(lines);
    OpenAndWait(d.groupField);
    // Shows the name that belongs to the number now in the field, whether or not the popup changed
    // it.
    ApplyGroupNumber(d);
}

void GroupTyped(Fl_Widget*, void* data)
{
    ApplyGroupNumber(*static_cast<TargetDialog*>(data));
}

void GroupNamePressed(Fl_Widget*, void* data)
{
    auto& d = *static_cast<TargetDialog*>(data);
    const int group = d.GroupNumber();
    // All groups (3) has no comment of its own to edit, and an empty field, read as 255, is
    // stopped by the upper bound.
    if (group < kFirstId || group > kLastId || !groupCommentEditor)
        return;
    if (groupCommentEditor(d.ownerSegment, d.ownerModule, group))
        ApplyGroupNumber(d);
}

void ChoiceChanged(Fl_Widget*, void* data)
{
    ApplyChoice(*static_cast<TargetDialog*>(data));
}

void OkPressed(Fl_Widget*, void* data)
{
    auto& d = *static_cast<TargetDialog*>(data);
    // The pick is not finished while the popup is open, and OpenAndWait is still using the dialog
    // further up the call stack.
    if (Selector().shown())
        return;
    const int t = d.GroupChosen() ? d.GroupNumber() : d.moduleField->selectedValue;
    // Names the permitted range for a typed number such as 2 or 300. An empty field gets no
    // message; it reads as kNone and fails the check below.
    if (d.GroupChosen() && d.groupField->size() > 0 && !IsGroupNumber(t)) {
        ShowMessageBox(kErrorBox, FormatLangText(Text::kThereIsNoGroupTypeGroup, t, kFirstId, kLastId));
        return;
    }
    const int segment = d.segmentField->selectedValue;
    const bool valid = segment != -1 && segment != kNone && t != -1 && t != kNone;
    // Incomplete fields leave the dialog open without a message. Segment 3 closes it whatever the
    // module field holds, because ReadResult then takes the id from the group field.
    if (valid || segment == kAllSegments) {
        d.closing = kClosedOk;
        d.window->hide();
    }
}

void CloseWith(TargetDialog& d, Closing closing)
{
    if (Selector().shown())
        return;
    d.closing = closing;
    d.window->hide();
}

void EscPressed(Fl_Widget*, void* data)
{
    CloseWith(*static_cast<TargetDialog*>(data), kClosedEsc);
}

void DelPressed(Fl_Widget*, void* data)
{
    CloseWith(*static_cast<TargetDialog*>(data), kClosedDel);
}

// The close box applies the fields as OK does, without OK's check.
void WindowClosed(Fl_Widget* window, void* data)
{
    static_cast<TargetDialog*>(data)->closing = kClosedOk;
    window->hide();
}

// Translates the fields into group flag, segment and id; on false the target is left as it was.
// With owner segment 10, module 20 there becomes 0, 0, 20, module 20 in segment 12 becomes 0, 12,
// 20, and group 30 in the owner's segment becomes 1, 0, 30.
bool ReadResult(const TargetDialog& d, CommandTargetBytes& target)
{
    if (d.closing == kClosedEsc)
        return false;
    if (d.closing == kClosedDel) {
        // The empty target. SelectCommandTarget reads these bytes as the owner's segment with id 0
        // when it is opened on them again.
        target = {0, kNone, kNone};
        return true;
    }
    const int segment = d.segmentField->selectedValue;
    int t = 0;
    // Segment 3 reads the group field even if the choice was set back to module afterwards.
    if (segment == kAllSegments || d.GroupChosen()) {
        if (d.groupField->size() == 0)
            return false;
        t = d.GroupNumber();
    } else {
        t = d.moduleField->selectedValue;
    }
    // A segment without a chosen module (-1) is no target either.
    if (t == kNone || t < 0 || t > kNone || segment < 0 || segment == kNone)
        return false;
    target[0] = 0;
    // The owner's segment is stored as 0; SegmentFieldText and SegmentOfLists read it back that
    // way.
    target[1] = static_cast<std::uint8_t>(segment == d.ownerSegment ? 0 : segment);
    target[2] = static_cast<std::uint8_t>(t);
    // All segments or all groups make a group target in every mode, whatever the choice says;
    // otherwise the choice counts, in the modes that offer groups.
    if (target[1] == kAllSegments || target[2] == kAllGroup)
        target[0] = 1;
    else if ((d.mode == TargetMode::ModuleOrGroup || d.mode == TargetMode::GroupOnly) && d.GroupChosen())
        target[0] = 1;
    return true;
}

KIVIndexedInput* PickField(int x, int y, Fl_Callback* callback, TargetDialog& d)
{
    // The field joins the window under construction as FLTK's current group, so this must be
    // called before window->end(). The callback keeps the address of d, which must therefore
    // outlive the window's use.
    auto* field = new KIVIndexedInput(x, y, 170, 20);
    field->SetClickCallback(callback, &d);
    field->color(FL_WHITE);
    return field;
}

}  // namespace

// Replaces the editor set before; an empty function switches the click on the group name off.
void SetGroupCommentEditor(std::function<bool(int, int, int)> editor)
{
    groupCommentEditor = std::move(editor);
}

std::vector<TargetLine> SegmentTargetLines(int ownerSegment, TargetMode mode)
{
    const std::vector<int> segments = SegmentIds();
    std::vector<TargetLine> lines;
    // With one segment or none there is nothing to choose, so there is not even a blank line.
    if (segments.size() <= 1)
        return lines;
    lines.push_back({kNone, ""});
    // All segments implies a group target, so of the modes this one offers it.
    if (mode == TargetMode::ModuleOrGroup)
        lines.push_back({kAllSegments, LangText(Text::kPseudoSegment)});
    for (const int segment : segments)
        lines.push_back({segment, SegmentEntry(segment, ownerSegment)});
    return lines;
}

// Builds the module list in the order blank line, own module as 0, the segment's modules,
// pseudo-modules. ModulePressed shows the result as it is, so the values here are what ends up as
// the third target byte.
std::vector<TargetLine> ModuleTargetLines(int segment, int ownerSegment, int ownerModule, TargetMode mode)
{
    AllModuleData& model = LiveModel();
    std::array<std::uint8_t, 256> ids{};
    const int count = std::min<int>(GetModuleIdsLocked(model, segment, 0, 0, ids), static_cast<int>(ids.size()));
    std::vector<TargetLine> lines;
    // A segment without modules gives an empty list, without the pseudo-modules as well; all
    // segments goes on and can still offer those.
    if (count == 0 && segment != kAllSegments)
        return lines;
    // The line with 0 means the module that holds the command, so it needs a real module as owner
    // and the owner's own segment. Owners unknown to the project or with firmware older than
    // kFirstWithOwnerLine do not get it.
    bool ownerLine = ownerModule >= kFirstId && segment == ownerSegment;
    if (ownerLine) {
        const std::optional<ModuleIdentity> owner = GetModuleIdentity(model, ownerSegment, ownerModule);
        ownerLine = owner && owner->firmwareDate >= kFirstWithOwnerLine;
    }
    lines.push_back({kNone, ""});
    if (ownerLine)
        lines.push_back({0, "0 " + LangText(Text::kOwnModule)});
    for (int i = 0; i < count; ++i) {
        const int id = ids[static_cast<std::size_t>(i)];
        // Couplers and interfaces are left out here if either their stored or their effective
        // hardware type says so. A module without an identity stays in the list.
        if (mode == TargetMode::ModuleOnly) {
            const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, id);
            if (identity && (IsCouplerOrInterfaceType(identity->hardwareType) || IsCouplerOrInterfaceType(identity->GetEffectiveHardwareType())))
                continue;
        }
        // The same id can exist in another segment, so the owner is passed on just for its own
        // segment; elsewhere the module would be marked as own by mistake.
        lines.push_back({id, ModuleEntry(segment, id, segment == ownerSegment ? ownerModule : -1)});
    }
    if (mode != TargetMode::ModuleOnly) {
        lines.push_back({kQxw, "QXW"});
        lines.push_back({kVrtk, "VRTK"});
    }
    return lines;
}

bool SelectCommandTarget(int ownerSegment, int ownerModule, CommandTargetBytes& target, const std::string& heading,
                         TargetMode mode)
{
    ClosePopupMenus();
    // Lives on the heap at a fixed address, since the callbacks are given a pointer to it.
    auto d = std::make_unique<TargetDialog>();
    d->ownerSegment = ownerSegment;
    d->ownerModule = ownerModule;
    d->mode = mode;
    const bool spansSegments = mode == TargetMode::ModuleOrGroup || mode == TargetMode::ModuleOnly ||
                               mode == TargetMode::AnyModule;
    // A stored segment of 0 or 255, or a mode that stays in one segment, starts from the owner's
    // segment.
    int segment = ownerSegment;
    if (spansSegments && target[1] != 0 && target[1] != kNone)
        segment = target[1];
    int value = target[2];
    // An empty module target opens on 0, the own module. For a group, 255 is kept and ShowGroup
    // leaves the fields empty.
    if (value == kNone && target[0] == 0)
        value = 0;
    const std::vector<int> segments = SegmentIds();
    const bool segmentRow = ShowsSegmentRow(static_cast<int>(segments.size()), mode);
    // The hidden row cannot be changed by the user, so the first segment of the project is taken;
    // ReadResult stores it as 0 if it is the owner's.
    if (!segmentRow && mode != TargetMode::OwnSegmentModule && !segments.empty())
        segment = segments.front();

    // Heading and segment row each push the rest down by 32 pixels. Without both, the module row
    // is at 16, the buttons at 80 and the height is 112; with both it is 80, 144 and 176.
    const int firstRow = heading.empty() ? 16 : 48;
    const int moduleRow = segmentRow ? firstRow + 32 : firstRow;
    const int buttonRow = moduleRow + 64;
    const int height = (heading.empty() ? 112 : 144) + (segmentRow ? 32 : 0);
    // Becomes the current group, so the widgets created from here to window->end() are its
    // children.
    auto* window = new Fl_Window(310, height);
    d->window = window;
    window->copy_label(LangText(Text::kCommandTarget).c_str());
    window->callback(WindowClosed, d.get());
    AddDialogTopBar(window->w());
    AddHelpKey(kCommandEditorHelpPage);
    auto* headingLabel = new Fl_Box(10, 16, 270, 16);
    headingLabel->copy_label(heading.c_str());
    headingLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    if (heading.empty())
        headingLabel->hide();
    d->segmentField = PickField(110, firstRow, SegmentPressed, *d);
    d->segmentField->copy_label(LangText(Text::kSegment).c_str());
    d->segmentField->align(FL_ALIGN_LEFT);
    d->segmentField->selectedValue = segment;
    d->segmentField->value(SegmentFieldText(segment, ownerSegment).c_str());
    if (!segmentRow)
        d->segmentField->hide();
    d->choice = new KIVIndexChoice(10, moduleRow, 90, 20);
    if (mode != TargetMode::GroupOnly)
        d->choice->AddItem(0, LangText(Text::kModule));
    if (mode == TargetMode::ModuleOrGroup || mode == TargetMode::GroupOnly)
        d->choice->AddItem(1, LangText(Text::kGroup));
    d->choice->SelectValue(target[0] != 0 || mode == TargetMode::GroupOnly ? 1 : 0);
    // A group target opened in a mode without groups selects nothing above, as value 1 is not
    // offered; the first item is taken instead.
    if (d->choice->GetSelectedValue() < 0)
        d->choice->value(0);
    d->choice->callback(ChoiceChanged, d.get());
    d->moduleField = PickField(110, moduleRow, ModulePressed, *d);
    d->groupField = new KIVInput(110, moduleRow, 50, 20);
    d->groupField->numeric = true;
    d->groupField->minValue = 0;
    d->groupField->maxChars = 3;   // a number out of range stays as typed; OK names the range
    d->groupField->color(FL_WHITE);
    // Runs GroupTyped on each edit, so the name follows while the number is being typed.
    d->groupField->when(FL_WHEN_CHANGED);
    d->groupField->callback(GroupTyped, d.get());
    d->groupListButton = new Fl_Button(160, moduleRow, 20, 20);
    d->groupListButton->image(GetThemedIcon(kIconDropDown));
    d->groupListButton->callback(GroupListPressed, d.get());
    d->groupName = new KIVOutput(110, moduleRow + 32, 170, 20);
    d->groupName->copy_label(LangText(Text::kGroupName).c_str());
    d->groupName->align(FL_ALIGN_LEFT);
    d->groupName->SetClickCallback(GroupNamePressed, d.get());
    d->groupName->color(FL_WHITE);
    auto* ok = new KIV_Button_shortcut(110, buttonRow, 40, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(OkPressed, d.get());
    auto* esc = new Fl_Button(155, buttonRow, 80, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(EscPressed, d.get());
    auto* del = new Fl_Button(240, buttonRow, 65, 18);
    del->copy_label(LangText(Text::kDelete).c_str());
    del->shortcut(FL_Delete);
    del->callback(DelPressed, d.get());
    window->end();

    // The choice is settled by now, so the stored id goes into the field that will be visible.
    // GroupChosen and ShowGroup read the widgets, which must exist and hold their segment first.
    if (d->GroupChosen()) {
        ShowGroup(*d, value);
    } else if (ownerModule >= 0) {
        d->moduleField->selectedValue = value;
        d->moduleField->value(value == 0 ? ("0 " + LangText(Text::kOwnModule)).c_str()
                                         : ModuleEntry(segment, value, segment == ownerSegment ? ownerModule : -1).c_str());
    } else {
        d->moduleField->selectedValue = value;
    }
    // The choice was set by code, which ran no ChoiceChanged, so the unused fields are still to be
    // hidden before the window is shown.
    ApplyChoice(*d);
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    // ReadResult works on a copy, and the caller's bytes are replaced only when it succeeds.
    CommandTargetBytes result = target;
    const bool written = ReadResult(*d, result);
    if (written)
        target = result;
    // Takes the child widgets along. FLTK carries the deletion out later, from its event loop, and
    // the fields have been read by now.
    Fl::delete_widget(window);
    return written;
}

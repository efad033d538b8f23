// modulelamps.cpp — the LED outputs view (kind 14): source, source module, three states and a comment per LED.
#include "ui/views/modulelamps.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/access/parameteraccess.h"
#include "kivelements/iconset.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselector.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/addresstext.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewdialogscope.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"

namespace {

// Shows and edits the twelve LED records of a module, one row per LED. Load reads the records into
// a LampsShown, keeps the source addresses apart in targets, and lets the field bindings fill the
// source and state fields; from then on each field's selectedValue is the working copy. Clicks
// open the selector or a dialog and then refresh what depends on the choice. SaveContent runs the
// bindings backwards, puts the addresses from targets back into the records and hands these to a
// ViewStore together with the comments.
constexpr int kLampStateTexts[3] = {Text::kOn, Text::kOff, Text::kState_1918};
constexpr int kLampStateCount = 4;
// A row: its target and source, then one line per state, wide enough for "Channel mode inverted".
constexpr int kLampLine = 24;
// 16 + 4 * 24 = 112 pixels. Two rows share a line, so twelve LEDs take six lines, 672 of the 696
// pixels of the view's height.
constexpr int kLampRowPitch = 16 + 4 * kLampLine;
constexpr int kLampTargetAnyModule = 2;
constexpr std::size_t kLampTargetTextSize = 76;
// The longest list LampSourceCodes can return: 5 fixed codes, 8 from 0x30, 8 from 0x40 and 6 sums.
constexpr int kLampSourceListSize = 27;
constexpr int kLampSumsWhenUnknown = 6;
constexpr int kLampFirstSum = 0x51;
constexpr int kLampSumsOfFourEnd = 0x54;
constexpr int kLampSumsOfSixEnd = 0x56;

// Sources whose LED takes a third state: outputs and logic sums.
bool HasThirdState(int code)
{
    // The high nibble is the group of the source: 0x53 gives 0x50 and has a third state, 0x34
    // gives 0x30 and has none.
    const int high = code & 0xF0;
    return code != kLampNotInUse && (high == 0x10 || high == 0x20 || high == 0x50 || high == 0x70 || high == 0x80);
}

std::string LampSourceText(int code)
{
    // The unused code is caught before the formatter sees it and shows as a blank.
    return code == kLampNotInUse ? std::string(" ") : FormatChannelCodeText(code, -1);
}

// What the module reads back: a source segment with bit 7 set leaves the LED unused, every
// other byte 0xFF.
LampRecord AsReadBack(const LampRecord& record)
{
    // Bit 7 of mode decides alone: a record with mode 0xFF comes back without its source and
    // states, whatever was picked for them, while mode itself is kept.
    if ((record.mode & 0x80) == 0)
        return record;
    LampRecord unused;
    unused.mode = record.mode;
    return unused;
}

// The module holds the record when it would read it back as it is; the unused bytes do not count.
bool HoldsLampRecord(const LampRecord& held, const LampRecord& record)
{
    // The record to be saved is first turned into its read-back form. Compared as it stands, a
    // record with bit 7 set in mode and a source still picked would differ from the module's on
    // each save.
    const LampRecord back = AsReadBack(record);
    return held.mode == back.mode && held.command == back.command && held.states == back.states;
}

// Values outside 0..3 give an empty text, which is how the 0xFF states of an unused LED show as
// blank fields.
std::string LampStateText(int state) { return state >= 0 && state < kLampStateCount ? GetChannelModeText(state, false) : ""; }

// A label in a box left of the field, as the program's labelled fields draw it.
void PutLampLabelBox(KIVInput& field, int labelX, int labelWidth, const std::string& label)
{
    field.copy_label(label.c_str());
    field.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    // The offset counts from the field's left edge and is negative for a label to its left: the
    // source's box starts 16 pixels before the field, which gives -16 - 3 = -19.
    field.labelOffset = labelX - field.x() - 3;
    field.labelWidth = labelWidth;
    field.labelHeight = field.h();
}

void ShowIndexedValue(KIVIndexedInput& field, int value, const std::string& text)
{
    // Number and text have to change together: the bindings store selectedValue and do not look at
    // the text.
    field.selectedValue = value;
    field.value(text.c_str());
}

// A field picked from a list: shows the value's text and stores the value picked.
template <typename At>
void BindPickedValue(FieldBindings<LampsShown>& fields, KIVIndexedInput* field, At at, std::string (*text)(int))
{
    // The accessor `at` is called with a const LampsShown when showing and a mutable one when
    // storing, so it must be a generic lambda that returns a reference. A field still at -1 is
    // stored as 0xFF by the cast, the same byte as kLampNotInUse.
    fields.Bind<KIVIndexedInput>(
        field,
        [at, text](KIVIndexedInput& w, const LampsShown& shown) { ShowIndexedValue(w, at(shown), text(at(shown))); },
        [at](const KIVIndexedInput& w, LampsShown& shown) { at(shown) = static_cast<std::uint8_t>(w.selectedValue); });
}

// The selector hands over the field it was opened on; the field's data names its LED.
void cb_lampSourceChosen(Fl_Widget* anchor, void*)
{
    // The index is taken from the anchor, so OnSourceChosen gets the same LED number that
    // OnSourceClicked was called with.
    ViewRowCallback<ModuleLamps, &ModuleLamps::OnSourceChosen>(anchor, anchor->user_data());
}

}  // namespace

std::vector<int> LampSourceCodes(int sumCount)
{
    std::vector<int> codes = {kLampNotInUse, 0x10, 0x20, 0x70, 0x80};
    for (int n = 0; n < 8; ++n)
        codes.push_back(0x30 + n);
    for (int n = 0; n < 8; ++n)
        codes.push_back(0x40 + n);
    // Sums come in blocks: a count of 1 to 4 offers 0x51 to 0x54, more than 4 offers up to 0x56.
    // With 0 the last code is below the first, so the loop adds nothing.
    const int lastSum = sumCount > 4 ? kLampSumsOfSixEnd : sumCount > 0 ? kLampSumsOfFourEnd : 0;
    for (int code = kLampFirstSum; code <= lastSum; ++code)
        codes.push_back(code);
    return codes;
}

ModuleLamps::ModuleLamps() : PoolGroup(0, 4, 790, 32 + kLampRowPitch * kLampCountShown / 2 - 8)
{
    kind = kLampsViewKind;
    title = LangText(Text::kLedOutputs);
    for (int i = 0; i < kLampCountShown; ++i)
        BuildRow(i);
    end();
    // Comes after the rows are built, because the bindings take the widget pointers out of rows.
    BindFields();
}

void ModuleLamps::BuildRow(int lamp)
{
    LampRowWidgets& row = rows[static_cast<std::size_t>(lamp)];
    // Even LEDs go left, odd ones right: lamp 5 lands in the right column (x + 390) on the third
    // line, y + 32 + 2 * 112.
    const int dx = x() + 390 * (lamp % 2);
    const int top = y() + 32 + kLampRowPitch * (lamp / 2);
    // Created before the row's group, so it is a child of the view and not of the group. An unused
    // LED has its group inactive, and the source must stay clickable to bring it into use.
    row.source = new KIVIndexedInput(dx + 220, top, 140, 18);
    PutLampLabelBox(*row.source, dx + 204, 16, ">");
    row.source->selectedValue = -1;
    row.source->SetClickCallback(ViewRowCallback<ModuleLamps, &ModuleLamps::OnSourceClicked>, IndexAsData(lamp));
    row.source->color(FL_WHITE);
    row.group = new Fl_Group(dx + 5, top - 8, 390, kLampRowPitch);
    // A frame type draws only the edges, so the source field lying within the group's area is not
    // painted over.
    row.group->box(FL_ENGRAVED_FRAME);
    row.number = new KIVLabel(dx + 16, top, 28, 16, nullptr);
    row.number->copy_label(std::to_string(lamp + 1).c_str());
    row.target = new KIVOutput(dx + 110, top, 90, 18, dx + 50, 60, LangText(Text::kTarget).c_str());
    row.target->copy_tooltip(LangText(Text::kTargetModule).c_str());
    row.target->SetClickCallback(ViewRowCallback<ModuleLamps, &ModuleLamps::OnTargetClicked>, IndexAsData(lamp));
    row.target->color(FL_WHITE);
    row.comment = new Fl_Button(dx + 370, top, 16, 16);
    row.comment->image(GetThemedIcon(kIconSpeechBubble));
    row.comment->box(FL_NO_BOX);
    row.comment->copy_tooltip(LangText(Text::kComment).c_str());
    row.comment->callback(ViewRowCallback<ModuleLamps, &ModuleLamps::OnCommentClicked>, IndexAsData(lamp));
    for (std::size_t k = 0; k < row.states.size(); ++k) {
        const int line = top + kLampLine * static_cast<int>(k + 1);
        auto* field = new KIVIndexedInput(dx + 110, line, 180, 18);
        PutLampLabelBox(*field, dx + 50, 60, LangText(kLampStateTexts[k]));
        field->selectedValue = -1;
        // No index is passed: OnStateClicked works on the clicked field itself, so one handler
        // serves the state fields of all rows.
        field->SetClickCallback(ViewCallback<ModuleLamps, &ModuleLamps::OnStateClicked>, nullptr);
        field->color(FL_WHITE);
        row.states[k] = field;
    }
    row.group->end();
    row.group->deactivate();
}

void ModuleLamps::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kLedOutputs);
    // Cleared first, so that an LED that cannot be read is left with an address of 0xFF bytes and
    // not with that of the module shown before.
    targets.fill({0xFF, 0xFF, 0xFF});
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    AllModuleData& model = LiveModel();
    LampsShown shown;
    for (std::size_t i = 0; i < shown.lamps.size(); ++i) {
        rows[i].group->deactivate();
        LampRecord& record = shown.lamps[i];
        // With the defaults mode an LED counts as read even when GetLamp fails, so that its row is
        // filled and saved as unused. In the other modes a failed read skips the row, whose group
        // stays inactive.
        shown.read[i] =
            GetLamp(model, source.segment, source.module, static_cast<int>(i), record) || mode == kViewLoadDefaults;
        if (!shown.read[i])
            continue;
        // An LED not in use shows no states.
        if (record.command[1] == kLampNotInUse)
            record.states.fill(kLampNotInUse);
        // The address is split over two places of the record; SaveContent puts bytes 1 and 2 back
        // into mode and command[0].
        targets[i] = {0, record.mode, record.command[0]};
        LoadLampComment(static_cast<int>(i), mode);
    }
    // Must run before ShowLampState, which takes the source code from the field and not from the
    // record.
    fields_.Load(shown);
    for (int i = 0; i < kLampCountShown; ++i)
        if (shown.read[static_cast<std::size_t>(i)])
            ShowLampState(i);
    // Only showing the module's own data clears the changed mark; a paste or a reset to defaults
    // is still to be saved.
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

void ModuleLamps::BindFields()
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LampRowWidgets& row = rows[i];
        FieldBindings<LampsShown> lamp;
        BindPickedValue(lamp, row.source, [i](auto& shown) -> auto& { return shown.lamps[i].command[1]; },
                        LampSourceText);
        // The rows show the record's first two states the other way round.
        constexpr std::size_t kShownState[3] = {1, 0, 2};
        // The "on" field k = 0 works on states[1], the "off" field k = 1 on states[0], the third
        // on states[2]. The same accessor loads and stores, so the exchange undoes itself on
        // saving.
        for (std::size_t k = 0; k < row.states.size(); ++k) {
            const std::size_t s = kShownState[k];
            BindPickedValue(lamp, row.states[k], [i, s](auto& shown) -> auto& { return shown.lamps[i].states[s]; },
                            LampStateText);
        }
        // The condition covers the whole row: Load leaves the fields of an unread LED untouched,
        // and SaveContent has to set the flag to get a row's values out.
        fields_.BindWhile([i](const LampsShown& shown) { return shown.read[i]; }, lamp);
    }
}

void ModuleLamps::ShowLampState(int lamp)
{
    const int code = rows[static_cast<std::size_t>(lamp)].source->selectedValue;
    if (code != kLampNotInUse)
        rows[static_cast<std::size_t>(lamp)].group->activate();
    ShowTarget(lamp);
    ShowThirdState(lamp, code);
}

void ModuleLamps::ShowTarget(int lamp)
{
    const CommandTargetBytes& bytes = targets[static_cast<std::size_t>(lamp)];
    LampRowWidgets& row = rows[static_cast<std::size_t>(lamp)];
    // Both 255 and the initial -1 count as unused. Only the text is blanked; the address stays in
    // targets and reappears once a source is picked.
    const bool used = row.source->selectedValue != kLampNotInUse && row.source->selectedValue >= 0;
    const std::string text =
        used ? FormatTargetAddressText(segment, module, {bytes[0], bytes[1], bytes[2]}, kLampTargetTextSize) : "";
    row.target->value(text.c_str());
}

void ModuleLamps::ShowThirdState(int lamp, int code)
{
    // Only the field's activity changes. Its selectedValue stays and is still stored by
    // SaveContent.
    KIVIndexedInput& third = *rows[static_cast<std::size_t>(lamp)].states[2];
    if (HasThirdState(code))
        third.activate();
    else
        third.deactivate();
}

void ModuleLamps::LoadLampComment(int lamp, int mode)
{
    std::string& comment = comments[static_cast<std::size_t>(lamp)];
    // The string is kept as well as shown, because SaveContent writes the comments from this array
    // and the button's tooltip is only a display.
    comment = LoadViewElementComment(*this, CommentKind::kLamp, lamp, 0, mode);
    rows[static_cast<std::size_t>(lamp)].comment->copy_tooltip(
        comment.empty() ? LangText(Text::kComment).c_str() : comment.c_str());
}

void ModuleLamps::FillSourceList(int lamp)
{
    const CommandTargetBytes& bytes = targets[static_cast<std::size_t>(lamp)];
    // The count belongs to the module the LED takes its source from, not to the one being edited.
    // If that module is not in the model, six sums are assumed and the full list is offered.
    int sums = kLampSumsWhenUnknown;
    {
        AllModuleData& model = LiveModel();
        // The lock covers the use of the data pointer; only the plain number leaves the block, so
        // the selector is filled without holding it.
        auto lock = model.Lock();
        if (ModuleData* data = model.GetModuleUnlocked(bytes[1], bytes[2]))
            sums = data->GetIdentity()->GetSumCount();
    }
    KIVSelector& selector = EmptySelector();
    selector.ReserveValues(kLampSourceListSize);
    for (int code : LampSourceCodes(sums))
        selector.AddItem(code, LampSourceText(code).c_str());
}

void ModuleLamps::OnSourceClicked(int lamp)
{
    // Rebuilt on each click, since OnTargetClicked may have named another source module with a
    // different number of sums.
    FillSourceList(lamp);
    LampRowWidgets& row = rows[static_cast<std::size_t>(lamp)];
    Selector().Open(row.source, row.group, kLampNotInUse, cb_lampSourceChosen);
}

void ModuleLamps::OnSourceChosen(int lamp)
{
    const int code = rows[static_cast<std::size_t>(lamp)].source->selectedValue;
    // An LED taken out of use loses its comment, by the same defaults load that Load uses for an
    // empty view.
    if (code == kLampNotInUse)
        LoadLampComment(lamp, kViewLoadDefaults);
    ShowThirdState(lamp, code);
    ShowTarget(lamp);
}

void ModuleLamps::OnStateClicked(KIVIndexedInput& field)
{
    KIVSelector& selector = EmptySelector();
    selector.ReserveValues(kLampStateCount);
    for (int state = 0; state < kLampStateCount; ++state)
        selector.AddItem(state, LampStateText(state).c_str());
    // No callback is needed: nothing else in the row depends on a state, and SaveContent reads the
    // picked value from the field.
    selector.Open(&field, nullptr, -1, nullptr);
}

void ModuleLamps::OnTargetClicked(int lamp)
{
    CommandTargetBytes& target = targets[static_cast<std::size_t>(lamp)];
    // The dialog works on a copy, so cancelling leaves the row as it was. Confirming the same
    // address is treated like cancelling and does not mark the view as changed.
    CommandTargetBytes chosen = target;
    ViewDialogScope scope(*this);
    if (!InstalledToolWindows().SelectCommandTarget(segment, module, chosen, LangText(Text::kTargetModule),
                                                    kLampTargetAnyModule) ||
        chosen == target) {
        scope.IgnoreNextEscape();
        return;
    }
    target = chosen;
    SetChanged(true);
    ShowTarget(lamp);
}

void ModuleLamps::OnCommentClicked(int lamp)
{
    // Reloaded only when the edit reports success, so that the array and the tooltip both follow
    // the new text.
    if (EditViewElementComment(*this, CommentKind::kLamp, lamp, 0))
        LoadLampComment(lamp, 0);
}

void ModuleLamps::SaveContent(bool toClipboard)
{
    LampsShown shown;
    // Marks all rows as read so that BindWhile lets each of them store its fields.
    shown.read.fill(true);
    fields_.Store(shown);
    ViewStore store(*this, toClipboard);
    for (int i = 0; i < kLampCountShown; ++i) {
        const CommandTargetBytes& bytes = targets[static_cast<std::size_t>(i)];
        LampRecord& record = shown.lamps[static_cast<std::size_t>(i)];
        // The bindings filled only the source code and the states; without these two bytes the
        // record would go out without its source address.
        record.mode = bytes[1];
        record.command[0] = bytes[2];
        // HoldsLampRecord serves as the test for "already held", so bytes this view does not edit
        // do not make a record count as different.
        store.PutCompared(HoldsLampRecord, record, GetLamp, SetLamp, i);
        store.Comment(CommentKind::kLamp, i, 0, comments[static_cast<std::size_t>(i)]);
    }
    store.Finish();
}

PoolGroup* MakeModuleLamps() { return new ModuleLamps(); }

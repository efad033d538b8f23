// modulesettings.cpp — the module settings view (kind 19): six bits of the configuration word, the groups, the status receivers and the password field.
#include "ui/views/modulesettings.h"

#include <algorithm>
#include <optional>
#include <span>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "ui/kit/callbackindex.h"
#include "ui/commandeditor/commandtarget.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/modulecomment.h"
#include "ui/dialogs/modulepassworddialogs.h"
#include "ui/services/toolwindows.h"
#include "ui/views/viewmodule.h"
#include "ui/views/viewstexts.h"

namespace {

// Lets a user view and edit one module's settings, working on copies held in the view. Load reads
// the configuration word, the group record and the status receivers into members and fills the
// widgets from them. The list buttons change the held records at once and mark the view changed,
// while the check boxes and the condition keep their state in the widgets until SaveContent
// collects it through wordFields_. SaveContent then hands the copies to a ViewStore, for the
// module or the clipboard. Load has to run first, because the word to be saved starts from the one
// that was loaded.
constexpr int kSetConditionItemTexts[] = {Text::kOff, Text::kBoth, Text::kEither};

// Positions in the condition choice, so they must follow the order of kSetConditionItemTexts;
// position 0 is the off entry.
constexpr int kSetConditionBoth = 1;
constexpr int kSetConditionLowOnly = 2;

// Lowest group number that AddGroup accepts; a smaller one picked in the dialog is dropped without
// a message.
constexpr int kSetFirstGroup = 5;
// Marks an empty place in the number lists, and is preset into the password and target buffers so
// that a buffer nobody filled reads as "nothing there".
constexpr std::uint8_t kSetNoEntry = 0xFF;
constexpr std::size_t kSetGroupNameBytes = 100;
constexpr Fl_Color kSetListSelectionColor = 0xFFD90000;
// Receivers 1 to 4 are the visualisation servers and gateways; 1 and 3 are the same kind.
constexpr int kSetQxwReceiver = 2;
constexpr int kSetVrtkReceiver = 4;
constexpr int kSetLastServerReceiver = 4;

// The list calls back on single clicks too, and FLTK counts clicks from 0, so the first click
// leaves here and a repeated one opens the name editor. The count is reset beforehand so that a
// further click is not taken as another double click.
void cb_settingsGroupList(Fl_Widget* widget, void*)
{
    if (Fl::event_clicks() == 0)
        return;
    Fl::event_clicks(0);
    if (auto* view = ViewAround<ModuleSettings>(widget))
        view->EditGroupName();
}

// The mains field cannot be edited in this view: a click explains why and leaves the value alone.
void cb_settingsMains(Fl_Widget* widget, void*)
{
    ShowMessageBox(kInformationBox, LangText(Text::kMainsFrequencyIsSetForWhole));
    if (auto* view = ViewAround<ModuleSettings>(widget))
        view->IgnoreNextEscape();
}

// The label is copied because the pointer from c_str() need not outlive the statement. The check
// box passes itself as the callback's user data.
Fl_Check_Button* AddSettingsCheck(int x, int y, int w, int text, Fl_Callback* callback)
{
    auto* check = new Fl_Check_Button(x, y, w, 18);
    check->copy_label(LangText(text).c_str());
    check->callback(callback, check);
    return check;
}

KIVLabel* AddSettingsLabel(int x, int y, int w, int text)
{
    auto* label = new KIVLabel(x, y, w, 18, nullptr);
    label->copy_label(LangText(text).c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return label;
}

Fl_Button* AddSettingsListButton(int x, int y, const char* text, Fl_Callback* callback)
{
    auto* button = new Fl_Button(x, y, 50, 18);
    button->copy_label(text);
    button->callback(callback);
    return button;
}

Fl_Hold_Browser* AddSettingsList(int x, int y, int w, int h)
{
    auto* list = new Fl_Hold_Browser(x, y, w, h);
    list->selection_color(kSetListSelectionColor);
    return list;
}

// Inserts the number into the ascending list of `count` entries of `capacity` places and counts
// it; false when it is there already or no place is free.
template <std::size_t N>
bool InsertNumberAscending(std::array<std::uint8_t, N>& entries, std::uint8_t& count, int capacity,
                           std::uint8_t number)
{
    // The search covers the used places alone, as the rest may hold old or filler bytes. The
    // capacity must not exceed N, since the shift below writes one place past the used ones.
    const auto used = std::span(entries).first(count);
    if (count >= capacity || std::ranges::find(used, number) != used.end())
        return false;
    // With {5, 9} and the number 7, upper_bound gives place 1, the 9 moves to place 2 and the
    // result is {5, 7, 9} with a count of 3. The copy runs backward because source and target
    // overlap.
    const auto at = std::ranges::upper_bound(used, number) - used.begin();
    std::copy_backward(entries.begin() + at, entries.begin() + count, entries.begin() + count + 1);
    entries[static_cast<std::size_t>(at)] = number;
    ++count;
    return true;
}

// Takes the number out of the first `count` entries, closing the gap.
template <std::size_t N>
void RemoveNumber(std::array<std::uint8_t, N>& entries, std::uint8_t& count, int number)
{
    // The count must not be above the size of the array here; it is used as the end without a
    // check.
    const auto end = entries.begin() + count;
    const auto at = std::find(entries.begin(), end, number);
    if (at == end)
        return;
    // Taking 7 out of {5, 7, 9} moves the 9 down, puts 0xFF in the freed last place and leaves a
    // count of 2. The order of the remaining numbers stays ascending.
    std::copy(at + 1, end, at);
    *(end - 1) = kSetNoEntry;
    --count;
}

// The number the selected line stands for, kept with the line; 0 without a selection.
int SelectedLineNumber(const Fl_Hold_Browser& list)
{
    // FLTK browser lines count from 1 and value() is 0 when none is selected, so 0 can serve as
    // the "no selection" answer.
    const int line = list.value();
    return line > 0 ? DataAsIndex(list.data(line)) : 0;
}

// The selected line's number, the line taken out of the list; 0 without a selection.
int TakeSelectedLine(Fl_Hold_Browser& list)
{
    // The number has to be read before the line is removed, because it is stored with that line.
    // Deselecting afterwards keeps a second press of the button from taking out a neighbouring
    // line unasked.
    const int number = SelectedLineNumber(list);
    if (number != 0) {
        list.remove(list.value());
        list.deselect();
    }
    return number;
}

}  // namespace

// Builds the widgets once; their contents come with Load. Positions are relative to the group's
// own corner. FLTK puts new widgets into the currently open group, which then owns and deletes
// them, so the raw pointers kept in the members need no delete.
ModuleSettings::ModuleSettings() : PoolGroup(0, 4, 560, 380)
{
    kind = kSettingsViewKind;
    title = LangText(Text::kSettings);
    const int left = x();
    const int top = y();
    AddSettingsLabel(left + 20, top + 16, 100, Text::kSetOptions);
    active = AddSettingsCheck(left + 130, top + 16, 100, Text::kSetActive,
                              ViewCallback<ModuleSettings, &ModuleSettings::OnActiveToggled>);
    option1 = AddSettingsCheck(left + 260, top + 16, 100, Text::kOption1_2295, PoolGroupChangedCallback);
    option2 = AddSettingsCheck(left + 380, top + 16, 100, Text::kOption2_2296, PoolGroupChangedCallback);
    condition = new KIVChoice(left + 160, top + 48, 80, 18, left + 20, 135, LangText(Text::kCondition).c_str());
    // The placeholder must be replaced before the next add("x"), because FLTK's add() reuses an
    // entry that has the same label instead of appending a new one.
    for (const int text : kSetConditionItemTexts)
        condition->replace(condition->add("x"), LangText(text).c_str());   // add() would read '/' as a submenu
    condition->callback(PoolGroupChangedCallback, condition);
    mains = new KIVOutput(left + 470, top + 48, 50, 18, left + 305, 160, LangText(Text::kMainsFrequency_2312).c_str());
    mains->SetClickCallback(cb_settingsMains, nullptr);
    mains->color(FL_WHITE);
    inverted = AddSettingsCheck(left + 20, top + 80, 320, Text::kSetInverted, PoolGroupChangedCallback);
    password = new KIVOutput(left + 470, top + 80, 50, 18, left + 360, 105, LangText(Text::kPassword).c_str());
    password->SetClickCallback(cb_modulePasswordField, nullptr);
    password->color(FL_WHITE);
    password->box(FL_DOWN_BOX);
    password->copy_tooltip(LangText(Text::kAccessCode).c_str());

    new Fl_Box(FL_ENGRAVED_FRAME, left + 5, top + 104, 270, 272, nullptr);
    AddSettingsLabel(left + 20, top + 112, 200, Text::kSetGroups);
    groupList = AddSettingsList(left + 20, top + 144, 240, 192);
    groupList->callback(cb_settingsGroupList);
    addGroupButton =
        AddSettingsListButton(left + 20, top + 344, "+", ViewCallback<ModuleSettings, &ModuleSettings::AddGroup>);
    removeGroupButton =
        AddSettingsListButton(left + 210, top + 344, "-", ViewCallback<ModuleSettings, &ModuleSettings::RemoveGroup>);

    new Fl_Box(FL_ENGRAVED_FRAME, left + 285, top + 104, 270, 272, nullptr);
    AddSettingsLabel(left + 300, top + 112, 240, Text::kStatusMessagesTo);
    receiverChoice = new Fl_Choice(left + 300, top + 144, 230, 18);
    // Just the "no messages" entry is made here. LoadReceivers appends the second one when a
    // module that takes receivers is loaded.
    receiverChoice->add("x");
    receiverChoice->replace(0, LangText(Text::kNoStatusMessages).c_str());
    receiverChoice->callback(ViewCallback<ModuleSettings, &ModuleSettings::ReceiverChosen>);
    receiverList = AddSettingsList(left + 300, top + 176, 240, 160);
    addReceiverButton =
        AddSettingsListButton(left + 300, top + 344, "+", ViewCallback<ModuleSettings, &ModuleSettings::AddReceiver>);
    removeReceiverButton =
        AddSettingsListButton(left + 490, top + 344, "-", ViewCallback<ModuleSettings, &ModuleSettings::RemoveReceiver>);
    // Closes the group so that widgets made later elsewhere do not land in it. The bindings come
    // last because they need the finished widgets.
    end();
    BindConfigWord();
}

// Ties the check boxes and the condition to their bits, so that Load and CollectConfigWord use the
// same table in both directions. The accessor is generic because it must hand out the word both as
// const for showing and as writable for storing.
void ModuleSettings::BindConfigWord()
{
    const auto word = [](auto& held) -> auto& { return held; };
    BindBits(wordFields_, active, word, kSettingsActiveBit);
    BindBits(wordFields_, option1, word, kSettingsOption1Bit);
    BindBits(wordFields_, option2, word, kSettingsOption2Bit);
    // The last argument reverses the sense: a clear bit shows a ticked box, and ticking the box
    // clears the bit.
    BindBits(wordFields_, inverted, word, kSettingsInvertedClearBit, true);
    constexpr std::uint32_t kBoth = kSettingsConditionLowBit | kSettingsConditionHighBit;
    // Two bits share one choice: both set shows entry 1, the low one alone entry 2, and anything
    // else entry 0, including the high bit alone.
    wordFields_.Bind<KIVChoice>(
        condition,
        [](KIVChoice& choice, const std::uint32_t& held) {
            const bool low = (held & kSettingsConditionLowBit) != 0;
            const bool high = (held & kSettingsConditionHighBit) != 0;
            choice.value(low && high ? kSetConditionBoth : low ? kSetConditionLowOnly : 0);
        },
        [](const KIVChoice& choice, std::uint32_t& held) {
            // Both bits are cleared first so that a change from "both" to the low bit alone does
            // not leave the high bit behind.
            held &= ~kBoth;
            if (choice.value() == kSetConditionBoth)
                held |= kBoth;
            else if (choice.value() == kSetConditionLowOnly)
                held |= kSettingsConditionLowBit;
        });
}

// The data may come from another address than the view's own, depending on the mode; segment and
// module stay those of the module being edited. The word is loaded into the widgets before
// ApplyActiveState, which reads the active box.
void ModuleSettings::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kSettings);
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    AllModuleData& model = LiveModel();
    GetConfigWord(model, source.segment, source.module, configWord_);
    wordFields_.Load(configWord_);
    ApplyActiveState();
    ShowMains(configWord_);
    ShowPassword();
    GetSettingsRecord(model, source.segment, source.module, groups_);
    FillGroupList();
    LoadReceivers(source.segment, source.module);
    // Content brought in by another mode is not cleared of its changed mark here, as it does not
    // come from the module's own stored state.
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

// A regular module with firmware older than kFirstWithMainsOption shows 50 Hz whatever the bit
// says. For newer firmware and for modules that are not regular, the bit decides between 50 and 60
// Hz.
void ModuleSettings::ShowMains(std::uint32_t word)
{
    const ModuleIdentity identity = ViewModuleIdentity(*this);
    const bool reported = !identity.IsRegularModule() || identity.GetFirmwareDate() >= kFirstWithMainsOption;
    mains->value(!reported || (word & kFiftyHzBit) != 0 ? "50 Hz" : "60 Hz");
}

// The first byte decides whether a password exists; the field shows a fixed row of five stars, so
// neither the text nor its length appears. The password is read from the view's own module, even
// when the other data comes from elsewhere.
void ModuleSettings::ShowPassword()
{
    ModulePassword held{};
    held.fill(kSetNoEntry);
    GetModulePassword(LiveModel(), segment, module, held, ModuleData::PasswordKind::Current);
    password->value(held[0] != kSetNoEntry ? "*****" : "");
}

// Whether receivers are possible depends on the module being edited, not on the source of the
// data. The held record is emptied first, so an early return leaves no receivers from the previous
// load.
void ModuleSettings::LoadReceivers(int sourceSegment, int sourceModule)
{
    const ModuleIdentity identity = ViewModuleIdentity(*this);
    takesReceivers_ = identity.IsRegularModule() && identity.GetFirmwareDate() >= kFirstWithSettingsReceivers;
    receivers_ = StatusReceivers{};
    if (!takesReceivers_) {
        receiverChoice->value(0);
        receiverList->hide();
        addReceiverButton->hide();
        removeReceiverButton->hide();
        return;
    }
    // FLTK's size() counts the closing entry of the menu as well, hence the minus 1. The test
    // keeps repeated loads from appending the second entry again.
    if (receiverChoice->size() - 1 < 2) {
        receiverChoice->add("x");
        receiverChoice->replace(1, LangText(Text::kSendStatusMessages).c_str());
    }
    receiverList->show();
    addReceiverButton->show();
    removeReceiverButton->show();
    GetStatusReceivers(LiveModel(), sourceSegment, sourceModule, receivers_);
    receiverChoice->value(receivers_.validCount != 0 ? 1 : 0);
    // Passing false enables and fills the list for the loaded state without marking the view as
    // changed by the user.
    OnReceiverChoice(false);
}

// The two options mean something only while the function is active; their state stays for later.
void ModuleSettings::ApplyActiveState()
{
    for (Fl_Check_Button* option : {option1, option2}) {
        if (active->value() != 0)
            option->activate();
        else
            option->deactivate();
    }
}

void ModuleSettings::OnActiveToggled()
{
    ApplyActiveState();
    SetChanged(true);
}

// The choice only shows or hides the list: with "none" the receivers are stored unchanged.
void ModuleSettings::OnReceiverChoice(bool markChanged)
{
    const bool on = receiverChoice->value() != 0;
    for (Fl_Widget* widget : {static_cast<Fl_Widget*>(receiverList), static_cast<Fl_Widget*>(addReceiverButton),
                              static_cast<Fl_Widget*>(removeReceiverButton)}) {
        if (on)
            widget->activate();
        else
            widget->deactivate();
    }
    // With the choice at "none" the old lines stay in the disabled list; they are rebuilt from
    // receivers_ when it is switched on again.
    if (on)
        FillReceiverList();
    if (markChanged)
        SetChanged(true);
}

void ModuleSettings::ReceiverChosen() { OnReceiverChoice(true); }

void ModuleSettings::FillGroupList()
{
    groupList->clear();
    AllModuleData& model = LiveModel();
    // The stored count is capped at the size of the array, so a larger value in the record cannot
    // lead the loop past its end.
    for (int i = 0; i < std::min<int>(groups_.groupCount, kSettingsGroupMax); ++i) {
        const int group = groups_.groups[static_cast<std::size_t>(i)];
        std::string name;
        GetGroupName(model, segment, group, name, kSetGroupNameBytes);
        // The number travels with the line as its data, so the buttons need not parse the text,
        // which also contains a free name.
        groupList->add(fmt::format("{} {}", group, name).c_str(), IndexAsData(group));
    }
}

// Rebuilds the lines from receivers_. Ids 2 and 4 have fixed names and 1 and 3 share one; other
// ids are looked up as modules in the view's own segment.
void ModuleSettings::FillReceiverList()
{
    receiverList->clear();
    AllModuleData& model = LiveModel();
    for (int i = 0; i < std::min<int>(receivers_.validCount, kStatusReceiverMax); ++i) {
        const int id = receivers_.ids[static_cast<std::size_t>(i)];
        std::string line;
        if (id == kSetQxwReceiver) {
            line = fmt::format("{} QXW", id);
        } else if (id == kSetVrtkReceiver) {
            line = fmt::format("{} VRTK", id);
        } else if (id >= 1 && id <= kSetLastServerReceiver) {
            line = "3 Vek+";
        } else {
            std::string name;
            GetModuleName(model, segment, id, name);
            line = fmt::format("{} {}", id, name);
        }
        // "3 Vek+" stands for ids 1 and 3: the line keeps its id, its text cannot tell.
        receiverList->add(line.c_str(), IndexAsData(id));
    }
}

std::optional<std::uint8_t> ModuleSettings::PickTarget(std::uint8_t groupFlag, TargetMode mode)
{
    // The third byte carries the picked number. It is preset to 0xFF, so a dialog that ends with
    // success but without a choice is still recognised.
    CommandTargetBytes target{groupFlag, 0, kSetNoEntry};
    if (!InstalledToolWindows().SelectCommandTarget(segment, module, target, "", static_cast<int>(mode)) ||
        target[2] == kSetNoEntry)
        return std::nullopt;
    return target[2];
}

void ModuleSettings::AddGroup()
{
    // The limit is tested before the dialog opens, so nobody picks a group that could not be
    // added.
    if (groups_.groupCount >= kSettingsGroupMax)
        return;
    const std::optional<std::uint8_t> group = PickTarget(1, TargetMode::GroupOnly);
    // The order of the tests matters: the insertion changes groups_, so it must come after the
    // range check. A duplicate ends here too, leaving the view unchanged.
    if (!group || *group < kSetFirstGroup ||
        !InsertNumberAscending(groups_.groups, groups_.groupCount, kSettingsGroupMax, *group))
        return;
    // byte1 holds the number of free places and has to be recomputed whenever groupCount changes;
    // with 3 groups it is kSettingsGroupMax - 3.
    groups_.byte1 = static_cast<std::uint8_t>(kSettingsGroupMax - groups_.groupCount);
    SetChanged(true);
    FillGroupList();
}

void ModuleSettings::RemoveGroup()
{
    // The line is already gone from the list when this returns, so no refill is needed; the held
    // record must follow to match it.
    const int group = TakeSelectedLine(*groupList);
    if (group == 0)
        return;
    RemoveNumber(groups_.groups, groups_.groupCount, group);
    groups_.byte1 = static_cast<std::uint8_t>(kSettingsGroupMax - groups_.groupCount);
    SetChanged(true);
}

void ModuleSettings::EditGroupName()
{
    const int group = SelectedLineNumber(*groupList);
    if (group == 0 || !EditGroupComment(segment, module, group))
        return;
    // The name is part of the line's text, so the list is rebuilt to show the new one; this also
    // drops the selection.
    FillGroupList();
    SetChanged(true);
}

void ModuleSettings::AddReceiver()
{
    // The record's own count sets the limit when it is smaller than kStatusReceiverMax. A count of
    // 0 therefore means nothing can be added.
    const int capacity = std::min<int>(receivers_.count, kStatusReceiverMax);
    if (receivers_.validCount >= capacity)
        return;
    const std::optional<std::uint8_t> id = PickTarget(0, TargetMode::OwnSegmentModule);
    if (!id || !InsertNumberAscending(receivers_.ids, receivers_.validCount, capacity, *id))
        return;
    SetChanged(true);
    FillReceiverList();
}

void ModuleSettings::RemoveReceiver()
{
    // Works by the id kept with the line, so of two lines reading "3 Vek+" the selected one is
    // removed.
    const int id = TakeSelectedLine(*receiverList);
    if (id == 0)
        return;
    RemoveNumber(receivers_.ids, receivers_.validCount, id);
    SetChanged(true);
}

std::uint32_t ModuleSettings::CollectConfigWord() const
{
    // Starting from the held word keeps the bits the view does not bind. With 0xA1 held and the
    // active bit 0x20 unticked, the result is 0x81.
    std::uint32_t word = configWord_;
    wordFields_.Store(word);
    return word;
}

// Status sent only to the servers and back to the module itself, from a module anyone may program.
bool ModuleSettings::NeedsPasswordNotice() const
{
    if (receivers_.validCount == 0)
        return false;
    ModulePassword held{};
    held.fill(kSetNoEntry);
    GetModulePassword(LiveModel(), segment, module, held, ModuleData::PasswordKind::Current);
    if (held[0] != kSetNoEntry)
        return false;
    bool server = false;
    bool own = false;
    // For module 20 without a password, receivers {2, 20} give true, {2} alone gives false, and
    // {2, 20, 31} gives false because 31 is neither a server nor the module itself.
    for (int i = 0; i < std::min<int>(receivers_.validCount, kStatusReceiverMax); ++i) {
        const int id = receivers_.ids[static_cast<std::size_t>(i)];
        if (id >= 1 && id <= kSetLastServerReceiver)
            server = true;
        else if (id == module)
            own = true;
        else
            return false;
    }
    return server && own;
}

void ModuleSettings::SaveContent(bool toClipboard)
{
    // The member is updated as well, so a later save starts from the word last handed over.
    configWord_ = CollectConfigWord();
    ViewStore store(*this, toClipboard);
    store.Put(configWord_, GetConfigWord, SetConfigWord);
    store.Put(groups_, GetSettingsRecord, SetSettingsRecord);
    // A module without receivers has none to store: writing them would only mark it changed.
    if (takesReceivers_ || toClipboard)
        store.Put(receivers_, GetStatusReceivers, SetStatusReceivers);
    // The notice does not stop the save: the store is finished after the box in either case. A
    // copy to the clipboard gives no notice.
    if (!toClipboard && NeedsPasswordNotice())
        ShowMessageBox(kErrorBox, LangText(Text::kModuleReportsItsStatusTo));
    store.Finish();
}

PoolGroup* MakeModuleSettings() { return new ModuleSettings(); }

// iportdaligateway.cpp — the device view's DALI gateway page: the gear table and the commands to gear, groups and all.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scroll.H>
#include <fmt/format.h>

#include "buscommunication/iportbuilders.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/iport/bjfdevicedata.h"
#include "database/modellivevalues.h"
#include "database/moduledata.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "ui/iport/iporttexts.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/identifyblink.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

using DaliGearRow = IPortFlashDeviceBJFData::Row;
constexpr std::uint8_t kDaliGatewayType = 178;
constexpr int kDaliGroups = 16;
constexpr int kDaliShortAddresses = 64;
constexpr int kDaliGatewayMessageGroup = 2;
constexpr int kDaliGearRowPitch = 24;
// Stands beside the empty count while an answer is awaited; RefreshBitTable puts the blank unit
// back.
constexpr const char* kDaliBusyUnit = "<-->";

// Address kinds of the command boxes' choices.
enum DaliTargetKind : int { kDaliToShort = 0, kDaliToGroup = 1, kDaliToAll = 2 };
// The "none" entry has to stay first in kDaliLevelActions, because OnLevelChoice returns to it by
// position after each pick.
enum DaliLevelAction : int { kDaliLevelNone = 0, kDaliLevelOff = 1, kDaliLevelMax = 2, kDaliLevelBlink = 3 };

// The text is a number for LangText, looked up when the page is built, so the tables can be
// constants and still follow the language.
struct DaliChoiceItem {
    int value;
    int text;
};

constexpr int kDaliGatewayCommandTexts[] = {Text::kCommand1, Text::kCommand2};   // gateway codes 0 and 1
constexpr DaliChoiceItem kDaliDeleteKinds[] = {{kDaliToShort, Text::kDeleteAddress}, {kDaliToGroup, Text::kDeleteGroup}, {kDaliToAll, Text::kDeleteAll}};
// There is no group target here: membership is changed for one gear or for all, which is why
// OnGroupMembershipButton ignores the group flag it gets back.
constexpr DaliChoiceItem kDaliGroupKinds[] = {{kDaliToShort, Text::kDevice}, {kDaliToAll, Text::kAll}};
constexpr DaliChoiceItem kDaliGroupOperations[] = {{0, Text::kAddToGroup}, {1, Text::kRemoveFromGroup}};
constexpr DaliChoiceItem kDaliFadeSettings[] = {{0, Text::kDaliFadeTime}, {1, Text::kDaliFadeRate}};
constexpr DaliChoiceItem kDaliFadeKinds[] = {{kDaliToShort, Text::kDevice}, {kDaliToGroup, Text::kGroup}, {kDaliToAll, Text::kAll}};
constexpr DaliChoiceItem kDaliLevelKinds[] = {{kDaliToShort, Text::kDevice}, {kDaliToGroup, Text::kGroups}};
constexpr DaliChoiceItem kDaliLevelActions[] = {
    {kDaliLevelNone, Text::kNoAction}, {kDaliLevelOff, Text::kOff}, {kDaliLevelMax, Text::kOn}, {kDaliLevelBlink, Text::kBlink}};

// The first item is selected at once, so a box has a valid choice before the user touches it.
void AddDaliItems(KIVIndexChoice& choice, std::span<const DaliChoiceItem> items)
{
    for (const DaliChoiceItem& item : items)
        choice.AddItem(item.value, LangText(item.text));
    choice.value(0);
}

KIVIndexChoice* DaliChoice(int x, int y, int w, std::span<const DaliChoiceItem> items)
{
    auto* choice = new KIVIndexChoice(x, y, w, 20);
    AddDaliItems(*choice, items);
    return choice;
}

// Three characters still let 999 through, so address fields are checked by TakeDaliAddress when a
// command is sent. The starting "1" is valid for short addresses and groups alike.
KIVInput* DaliNumber(int x, int y, const char* tip)
{
    auto* field = new KIVInput(x, y, 40, 20);
    field->numeric = true;
    field->maxChars = 3;
    field->value("1");
    if (tip != nullptr)
        field->tooltip(tip);
    return field;
}

// FLTK adds a new widget to the group that is current and lets that group delete it. This helper
// and the others that create widgets therefore need the right group open when they are called.
Fl_Button* DaliButton(int x, int y, int w, int text)
{
    auto* button = new Fl_Button(x, y, w, 20);
    button->copy_label(LangText(text).c_str());
    return button;
}

// The title is aligned without FL_ALIGN_INSIDE, so FLTK draws it above the frame; the layout has
// to leave room there.
void DaliFrame(int x, int y, int w, int h, const std::string& title)
{
    auto* frame = new Fl_Box(x, y, w, h);
    frame->box(FL_ENGRAVED_FRAME);
    frame->copy_label(title.c_str());
    frame->align(FL_ALIGN_TOP_LEFT);
}

Fl_Box* DaliGearLabel(int x, int y, int w)
{
    auto* label = new Fl_Box(x, y, w, 17);
    label->box(FL_NO_BOX);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return label;
}

// An empty field reads -1, so it never passes a range check.
int DaliTypedNumber(const KIVInput& field)
{
    const char* text = field.value();
    // Text that does not begin with a number gives 0 from atoi, which fails the check from 1
    // upwards just as -1 does.
    return text == nullptr || *text == '\0' ? -1 : std::atoi(text);
}

// A scroll group keeps its two scrollbars among its children, so they are left out here. The cast
// holds as long as GetOrAddGearRow is what fills the table, since it adds nothing but Fl_Group
// rows.
std::vector<Fl_Group*> DaliGearRows(Fl_Scroll& table)
{
    std::vector<Fl_Group*> rows;
    for (int i = 0; i < table.children(); ++i) {
        Fl_Widget* child = table.child(i);
        if (child != &table.scrollbar && child != &table.hscrollbar)
            rows.push_back(static_cast<Fl_Group*>(child));
    }
    return rows;
}

// The typed address of a short address or a group as sent (0-based), or -1 after telling the
// user the range: a masked number would reach another gear.
bool TakeDaliAddress(const KIVInput& field, bool group, int& address)
{
    // A typed 64 becomes short address 63, while 65 is refused; for a group, 16 becomes 15 and 17
    // is refused. On refusal the caller's address stays untouched, so the result must be tested
    // before it is used.
    const int typed = DaliTypedNumber(field);
    const int last = group ? kDaliGroups : kDaliShortAddresses;
    if (typed < 1 || typed > last) {
        FILE_LOG->info("DALI command refused: typed {} is no {} 1-{}", typed, group ? "group" : "short address", last);
        ShowMessageBox(kErrorBox, LangText(group ? Text::kGroup1To16 : Text::kNumber1To64));
        return false;
    }
    address = typed - 1;
    return true;
}

// The target of a box by its kind choice: broadcast is -1.
bool TakeDaliTarget(const KIVIndexChoice& kind, const KIVInput& field, int& address, bool& group)
{
    const int target = kind.GetSelectedValue();
    group = target == kDaliToGroup;
    // For "all" the number field is not read, so whatever it still holds cannot stop the command.
    // The group flag is false in this case.
    if (target == kDaliToAll) {
        address = -1;
        return true;
    }
    return TakeDaliAddress(field, group, address);
}

// The gateway's buttons ask the gear on the bus: offline the user is told instead of nothing
// happening.
bool ReachesTheBus()
{
    // The handlers that take typed input call this last, so a number out of range is reported
    // before a missing connection.
    if (QueryConnected())
        return true;
    ShowMessageBox(kInformationBox, LangText(Text::kNotConnectedToBus));
    return false;
}

void ShowDaliBusyCount(KIVOutput& count)
{
    count.value("");
    count.SetUnit(kDaliBusyUnit, 40);
    count.redraw();
}

}  // namespace

void ModuleIPortDevice::BuildDaliGatewayPanel(bool present)
{
    if (!BeginPageBuild(kDaliPage, present)) {
        // Clearing the pointers makes ShowDaliGatewayPanel and RefreshBitTable return early, as
        // both test dali.table.
        if (!present)
            dali = {};
        return;
    }
    Fl_Group* group = PageGroup(kDaliPage);
    const int x = group->x();
    const int y = group->y();
    PageBuilder build(*group);
    dali.read = DaliButton(x + 10, y + 34, 100, Text::kRead);
    dali.read->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnReadGearList>);
    // The position in kDaliGatewayCommandTexts is the code handed to OnDaliGatewayCommandButton
    // and sent, so reordering the texts would change what the buttons do.
    for (int code = 0; code < static_cast<int>(std::size(kDaliGatewayCommandTexts)); ++code) {
        Fl_Button* button = DaliButton(x + 120 + 110 * code, y + 34, 100, kDaliGatewayCommandTexts[code]);
        button->callback(ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::OnDaliGatewayCommandButton>, IndexAsData(code));
    }
    dali.count = new KIVOutput(x + 410, y + 34, 30, 18, x + 340, 65, nullptr);
    dali.count->copy_label(LangText(Text::kCount).c_str());
    dali.count->SetUnit(" ", 40);
    DaliGearLabel(x + 12, y + 72, 64)->copy_label(LangText(Text::kAddress_1476).c_str());
    DaliGearLabel(x + 76, y + 72, 270)->copy_label(fmt::format("{} (1 - 16)", LangText(Text::kGroups)).c_str());
    Fl_Box* fadeHeader = DaliGearLabel(x + 346, y + 56, 134);
    // This column names two values, so its heading gets double height and wraps. It starts 16
    // pixels above the other headings to end just over the table.
    fadeHeader->size(134, 34);
    fadeHeader->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    fadeHeader->copy_label(fmt::format("{} / {}", LangText(Text::kDaliFadeTime), LangText(Text::kDaliFadeRate)).c_str());
    dali.table = new Fl_Scroll(x + 10, y + 92, 470, 370);
    dali.table->box(FL_ENGRAVED_FRAME);
    dali.table->type(Fl_Scroll::VERTICAL_ALWAYS);
    // A new scroll group makes itself current. Without this end the frames and fields below would
    // become its children, and DaliGearRows would take them for gear rows.
    dali.table->end();

    const int bx = x + 490;
    DaliFrame(bx, y + 60, 280, 64, LangText(Text::kShortAddress_2084));
    dali.deleteKind = DaliChoice(bx + 8, y + 70, 200, kDaliDeleteKinds);
    // The kind choice shares its handler with the one of the groups box; the handler tells them
    // apart by the widget it is given.
    dali.deleteKind->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnDaliAddressKindChoice>);
    dali.deleteNumber = DaliNumber(bx + 216, y + 70, "1 - 64 / 1 - 16");
    DaliButton(bx + 8, y + 96, 100, Text::kDaliSend)
        ->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnDeleteShortAddressButton>);

    DaliFrame(bx, y + 148, 280, 88, LangText(Text::kGroups));
    dali.groupKind = DaliChoice(bx + 8, y + 158, 200, kDaliGroupKinds);
    dali.groupKind->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnDaliAddressKindChoice>);
    dali.groupNumber = DaliNumber(bx + 216, y + 158, "1 - 64");
    dali.groupOperation = DaliChoice(bx + 8, y + 184, 200, kDaliGroupOperations);
    dali.groupField = DaliNumber(bx + 216, y + 184, "1 - 16");
    DaliButton(bx + 8, y + 210, 100, Text::kDaliSend)
        ->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnGroupMembershipButton>);

    const std::string fadeTime = LangText(Text::kDaliFadeTime);
    const std::string fadeRate = LangText(Text::kDaliFadeRate);
    DaliFrame(bx, y + 260, 280, 112, fmt::format("{} / {}", fadeTime, fadeRate));
    dali.fadeSetting = DaliChoice(bx + 8, y + 270, 200, kDaliFadeSettings);
    dali.fadeValue = DaliNumber(bx + 216, y + 270, nullptr);
    // One field serves both settings, so the tip names both ranges.
    dali.fadeValue->copy_tooltip(fmt::format("{}: 0 - 15\n{}: 1 - 15", fadeTime, fadeRate).c_str());
    dali.fadeKind = new KIVIndexChoice(bx + 68, y + 296, 140, 20, bx + 8, 56, nullptr);
    dali.fadeKind->copy_label(LangText(Text::kDaliFadeTarget).c_str());
    AddDaliItems(*dali.fadeKind, kDaliFadeKinds);
    dali.fadeNumber = DaliNumber(bx + 216, y + 296, "1 - 64 / 1 - 16");
    DaliButton(bx + 8, y + 334, 100, Text::kDaliSend)->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnFadeButton>);

    DaliFrame(bx, y + 396, 280, 64, LangText(Text::kTest));
    dali.levelKind = DaliChoice(bx + 8, y + 406, 200, kDaliLevelKinds);
    dali.levelNumber = DaliNumber(bx + 216, y + 406, nullptr);
    dali.levelAction = DaliChoice(bx + 8, y + 432, 200, kDaliLevelActions);
    // This box has no send button: picking an action carries it out.
    dali.levelAction->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnLevelChoice>);
}

void ModuleIPortDevice::ShowDaliGatewayPanel(bool show)
{
    if (dali.table == nullptr)
        return;
    Fl_Group* group = PageGroup(kDaliPage);
    if (!show) {
        group->hide();
        return;
    }
    group->show();
    // Offline the page shows what the project holds; a scan would wait for an answer forever.
    if (QueryConnected() && StartType178DeviceTransfer(LiveModel(), segment, module, PoolKey()))
        ShowDaliBusyCount(*dali.count);
    else
        RefreshBitTable();
}

// Returns row i, or appends a new one at the end. Callers must therefore ask for rows in order
// from 0, as RefreshBitTable does; a skipped index would put the row at a position in the child
// list that does not match its place on screen.
Fl_Group* ModuleIPortDevice::GetOrAddGearRow(int i)
{
    Fl_Scroll& table = *dali.table;
    const std::vector<Fl_Group*> rows = DaliGearRows(table);
    if (i < static_cast<int>(rows.size()))
        return rows[static_cast<std::size_t>(i)];
    Fl_Group* before = Fl_Group::current();
    // With no current group the new row is not added to whatever group happens to be open;
    // table.add puts it in the scroll area, and the former group is restored afterwards.
    Fl_Group::current(nullptr);
    // FLTK moves the children themselves when scrolling, so a new row must be offset by the scroll
    // position. With the table scrolled down 48 pixels, row 3 belongs at 2 + 72 - 48 = 26 pixels
    // below the table's top.
    const int rx = table.x() + 2 - table.xposition();
    const int ry = table.y() + 2 + kDaliGearRowPitch * i - table.yposition();
    auto* row = new Fl_Group(rx, ry, 440, 21);
    row->box(FL_ENGRAVED_FRAME);
    // The order of creation is the child index RefreshBitTable relies on: 0 the address, 1 to 16
    // the groups, 17 the value, 18 the maximum. The number written here is a placeholder which the
    // refresh replaces.
    DaliGearLabel(rx + 2, ry + 2, 20)->copy_label(std::to_string(i + 1).c_str());
    for (int k = 0; k < kDaliGroups; ++k)
        DaliGearLabel(rx + 60 + 17 * k, ry + 2, 17);
    DaliGearLabel(rx + 336, ry + 2, 30);
    DaliGearLabel(rx + 370, ry + 2, 60);
    row->end();
    table.add(row);
    Fl_Group::current(before);
    return row;
}

// Copies the gateway's gear list out of the model, then makes the table match it. Existing rows
// are reused, surplus ones are deleted and lacking ones are added, so the scroll area is not
// rebuilt on each refresh.
void ModuleIPortDevice::RefreshBitTable()
{
    if (dali.table == nullptr)
        return;
    std::int32_t count = -1;
    std::array<DaliGearRow, IPortFlashDeviceBJFData::kRows> gear{};
    {
        // The gateway pointer is used only while the lock is held. Count and rows are copied
        // inside this block, so that the slower widget work below does not hold up others who need
        // the model.
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        const ModuleData* data = model.GetModuleUnlocked(segment, module);
        const int slot = data != nullptr ? data->FindIPortDeviceSlot(kDaliGatewayType) : -1;
        // The cast gives null when the slot is empty or holds another kind of data. The method
        // then returns with the table and count unchanged.
        const auto* gateway =
            slot >= 0 ? dynamic_cast<const IPortFlashDeviceBJFData*>(data->devices[static_cast<std::size_t>(slot)].get())
                      : nullptr;
        if (gateway == nullptr)
            return;
        count = gateway->addressCount;
        gear = gateway->rows;
    }
    // The list cannot show more rows than the array holds, and the unknown count -1 gives none.
    // The clamp also keeps the sort below inside the array.
    const int shown = std::clamp(count, 0, IPortFlashDeviceBJFData::kRows);
    // The table lists the gear by short address, as the gateway reports them.
    std::stable_sort(gear.begin(), gear.begin() + shown,
                     [](const DaliGearRow& a, const DaliGearRow& b) { return a.address < b.address; });
    // A negative count is shown as blank, unlike a real 0. The field gets the reported count, not
    // the clamped number of rows.
    dali.count->value(count < 0 ? "" : std::to_string(count).c_str());
    dali.count->SetUnit(" ", 40);
    dali.count->redraw();
    Fl_Scroll& table = *dali.table;
    // Rows are removed from the end, so the remaining ones keep their index and position: going
    // from 5 gears to 3 deletes the fifth row, then the fourth. Each is taken out of the table
    // before it is deleted.
    for (std::vector<Fl_Group*> rows = DaliGearRows(table); static_cast<int>(rows.size()) > shown; rows.pop_back()) {
        table.remove(rows.back());
        delete rows.back();
    }
    for (int i = 0; i < shown; ++i) {
        const DaliGearRow& entry = gear[static_cast<std::size_t>(i)];
        Fl_Group* row = GetOrAddGearRow(i);
        row->child(0)->copy_label(std::to_string(entry.address + 1).c_str());
        // Bit k stands for group k + 1, each in its own column: a mask of 5 (bits 0 and 2) shows 1
        // and 3 and leaves the second column blank. copy_label is needed because the temporary
        // strings are gone after the statement.
        for (int k = 0; k < kDaliGroups; ++k)
            row->child(1 + k)->copy_label((entry.groups >> k & 1) != 0 ? std::to_string(k + 1).c_str() : "  ");
        row->child(1 + kDaliGroups)->copy_label(std::to_string(entry.value).c_str());
        row->child(2 + kDaliGroups)->copy_label(fmt::format("/ {}", entry.maximum).c_str());
    }
    table.redraw();
}

// Unlike opening the page, a click resets the transfer before starting it. The busy sign appears
// only if the start succeeds, so a failed start leaves the old count standing.
void ModuleIPortDevice::OnReadGearList()
{
    if (!ReachesTheBus())
        return;
    AllModuleData& model = LiveModel();
    ResetType178DeviceTransfer(model, segment, module);
    if (StartType178DeviceTransfer(model, segment, module, PoolKey()))
        ShowDaliBusyCount(*dali.count);
}

void ModuleIPortDevice::OnDaliGatewayCommandButton(int code)
{
    if (!ReachesTheBus())
        return;
    // The reset and the busy sign come before the command is sent. No transfer is started here,
    // unlike in OnReadGearList.
    ResetType178DeviceTransfer(LiveModel(), segment, module);
    ShowDaliBusyCount(*dali.count);
    SendDaliTunnelCommand(segment, module, kDaliGatewayMessageGroup, code, true);
}

void ModuleIPortDevice::OnDaliAddressKindChoice(KIVIndexChoice& choice)
{
    // Only the delete and group boxes use this handler, so a choice that is not the delete box's
    // belongs to the group box. Another box that registers it would need its own branch.
    KIVInput* number = &choice == dali.deleteKind ? dali.deleteNumber : dali.groupNumber;
    if (choice.GetSelectedValue() == kDaliToAll)
        number->hide();
    else
        number->show();
    PageGroup(kDaliPage)->redraw();
}

void ModuleIPortDevice::OnDeleteShortAddressButton()
{
    int address = 0;
    bool group = false;
    // The command goes out only when the input is valid and the bus is connected. For "all" it is
    // sent with address -1 and no group flag.
    if (TakeDaliTarget(*dali.deleteKind, *dali.deleteNumber, address, group) && ReachesTheBus())
        SendDaliDeleteShortAddress(segment, module, address, group);
}

void ModuleIPortDevice::OnGroupMembershipButton()
{
    int address = 0;
    bool unused = false;
    int daliGroup = 0;
    // Both numbers must pass before anything is sent. Typing 1 and 16 gives short address 0 and
    // group 15; choosing all gear gives address -1 with the same group.
    if (!TakeDaliTarget(*dali.groupKind, *dali.groupNumber, address, unused) ||
        !TakeDaliAddress(*dali.groupField, true, daliGroup) || !ReachesTheBus())
        return;
    if (dali.groupOperation->GetSelectedValue() == 0)
        SendDaliAddToGroup(segment, module, address, daliGroup);
    else
        SendDaliRemoveFromGroup(segment, module, address, daliGroup);
}

void ModuleIPortDevice::OnFadeButton()
{
    int address = 0;
    bool group = false;
    if (!TakeDaliTarget(*dali.fadeKind, *dali.fadeNumber, address, group) || !ReachesTheBus())
        return;
    // The value keeps the gear's four bits; the slowest rate the gear takes is 1.
    const int value = DaliTypedNumber(*dali.fadeValue) & 0x0F;
    if (dali.fadeSetting->GetSelectedValue() == 0)
        SendDaliFadeTime(segment, module, value, address, group);
    else
        SendDaliFadeRate(segment, module, value == 0 ? 1 : value, address, group);
}

void ModuleIPortDevice::OnLevelChoice()
{
    // The action is read before the choice goes back to its first entry; the other way round it
    // would be "none" each time. Going back lets the same action be picked again as a new change,
    // so the box works like a button.
    const int action = dali.levelAction->GetSelectedValue();
    dali.levelAction->value(0);
    if (action == kDaliLevelNone)
        return;
    IdentifyBlink& blink = UiIdentifyBlink();
    // Off and On set the blink state to -1 before the address is checked, so this happens even
    // when the number is refused or the bus is not connected.
    if (action != kDaliLevelBlink)
        blink.state = -1;
    const bool group = dali.levelKind->GetSelectedValue() == kDaliToGroup;
    int address = 0;
    if (!TakeDaliAddress(*dali.levelNumber, group, address) || !ReachesTheBus())
        return;
    if (action == kDaliLevelOff)
        SendDaliLevelOff(segment, module, address, group);
    else if (action == kDaliLevelMax)
        SendDaliLevelMax(segment, module, address, group);
    else
        blink = IdentifyBlink{0, 0, segment, module, address, group};
}

// iportradiodevices.cpp — the device view's radio page: the gateway's radio devices, their levels, delete and teach-in.
#include <array>
#include <iterator>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "database/moduledata.h"
#include "database/iport/nwxdevicedata.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivprogressbar.h"
#include "kivelements/modelqueries.h"
#include "ui/iport/iporttexts.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/kit/messageboxes.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/iport/radiodevicetext.h"
#include "ui/viewframe/viewrowcallback.h"

namespace {

// Used both to address transfers and to find the gateway's slot in the module data.
constexpr std::uint8_t kRadioGatewayType = 5;
// These sub-kinds share one number range with the teach-in kinds, which StartTeachIn passes to the
// same transfer; 0-2 are taken here and 3-5 there.
constexpr int kRadioListSubKind = 0;
constexpr int kRadioLevelsSubKind = 1;
constexpr int kRadioDeleteSubKind = 2;
constexpr double kRadioLevelAnswerWait = 0.3;   // seconds the gateway takes to answer the level request
// Step n finds its text at index n - 1.
constexpr int kRadioTeachInStepTexts[] = {Text::kRadioOn, Text::kRadioLearn, Text::kRadioClear, Text::kRadioTest};   // the gateway's steps 1-4

// The gateway's teach-in kinds and the texts the choice shows for them.
struct RadioTeachInKind {
    // The value the choice returns. 9 exists only on this side: StartTeachIn sends it as 5.
    int kind;
    int text;
};
constexpr RadioTeachInKind kRadioTeachInKinds[] = {{3, Text::kTeachInKind}, {4, Text::kSwitch_2250}, {5, Text::kMode}, {9, Text::kSensor_2251}};

// Widgets join the FLTK group that is open when they are created, so the place of the call decides
// whether a label belongs to the page or to a row. Labels made without a text are filled later by
// FillRadioRow.
Fl_Box* RadioLabel(int x, int y, int w, const std::string& text = {})
{
    auto* label = new Fl_Box(x, y, w, 18);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    if (!text.empty())
        label->copy_label(text.c_str());
    return label;
}

// The level byte of each entry the gateway reported last; zeros without a gateway.
std::array<std::uint8_t, kRadioDeviceRows> RadioLevelBytes(int segment, int module)
{
    std::array<std::uint8_t, kRadioDeviceRows> levels{};
    AllModuleData& model = LiveModel();
    // The lock is held while the gateway's data is looked up and read. The levels are returned as
    // a copy, so the caller needs no lock.
    auto lock = model.Lock();
    const ModuleData* data = model.GetModuleUnlocked(segment, module);
    // A missing module is treated like a module without a gateway: the slot becomes -1 and the
    // levels stay zero.
    const int slot = data != nullptr ? data->FindIPortDeviceSlot(kRadioGatewayType) : -1;
    const auto* gateway =
        slot >= 0 ? dynamic_cast<const IPortFlashBlockDeviceNWXData*>(data->devices[static_cast<std::size_t>(slot)].get())
                  : nullptr;
    if (gateway == nullptr)
        return levels;
    // The levels arrive in two parts: answerWord covers the first rows and answerByte the last
    // one.
    std::copy(gateway->answerWord.begin(), gateway->answerWord.end(), levels.begin());
    levels.back() = gateway->answerByte;
    return levels;
}

}  // namespace

void ModuleIPortDevice::BuildRadioDevicesPanel(bool present)
{
    if (!BeginPageBuild(kRadioPage, present)) {
        // With the pointers cleared, radio.read is null, which ShowRadioDevices and
        // ShowRadioLevels test before touching the page.
        if (!present)
            radio = {};
        return;
    }
    Fl_Group* group = PageGroup(kRadioPage);
    const int x = group->x();
    const int y = group->y();
    PageBuilder build(*group);
    RadioLabel(x + 160, y + 8, 300, LangText(Text::kRadioDevices));
    radio.read = new Fl_Button(x + 620, y + 8, 150, 20);
    radio.read->copy_label(LangText(Text::kRead).c_str());
    // Step 0 makes ShowTeachInMessage request the device list instead of showing a message.
    radio.read->callback(ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::ShowTeachInMessage>, IndexAsData(0));
    for (int r = 0; r < kRadioDeviceRows; ++r) {
        RadioRowWidgets& row = radio.rows[static_cast<std::size_t>(r)];
        const int ry = y + 36 + 74 * r;
        // A new Fl_Group opens itself, so the widgets created from here to row.row->end() become
        // its children. That lets FillRadioRow hide or show a whole row with one call.
        row.row = new Fl_Group(x + 5, ry, 770, 72);
        row.row->box(FL_ENGRAVED_FRAME);
        RadioLabel(x + 10, ry + 4, 60, fmt::format("{}:", LangText(Text::kType)));
        row.eep = RadioLabel(x + 75, ry + 4, 250);
        RadioLabel(x + 335, ry + 4, 130, fmt::format("{}:", LangText(Text::kSerialNumber_1149)));
        row.id = RadioLabel(x + 470, ry + 4, 100);
        row.remove = new Fl_Button(x + 715, ry + 4, 50, 20);
        row.remove->copy_label(LangText(Text::kDelete).c_str());
        row.remove->callback(ViewRowCallback<ModuleIPortDevice, &ModuleIPortDevice::OnDeleteRadioDevice>, IndexAsData(r));
        row.manufacturer = RadioLabel(x + 75, ry + 26, 500);
        RadioLabel(x + 590, ry + 26, 80, LangText(Text::kRadioLevel));
        row.level = new KIVProgressBar(x + 675, ry + 27, 82, 16);
        RadioLabel(x + 10, ry + 48, 120, fmt::format("{}:", LangText(Text::kPair)));
        row.assignments = RadioLabel(x + 135, ry + 48, 500);
        row.row->end();
    }
    auto* box = new Fl_Group(x + 5, y + 400, 770, 64);
    box->box(FL_ENGRAVED_FRAME);
    radio.teachInKind = new KIVIndexChoice(x + 15, y + 422, 200, 20);
    for (const RadioTeachInKind& item : kRadioTeachInKinds)
        radio.teachInKind->AddItem(item.kind, LangText(item.text));
    // Preselects the first kind, so the teach-in button has a valid kind without the user choosing
    // one.
    radio.teachInKind->value(0);
    radio.teachInOption = build.Check(x + 230, y + 423, 300, LangText(Text::kRadioTeachInOption));
    radio.teachIn = new Fl_Button(x + 640, y + 422, 120, 20);
    radio.teachIn->copy_label(LangText(Text::kRadioTeachIn).c_str());
    radio.teachIn->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OnStartTeachIn>);
    box->end();
}

// All requests of this page to the gateway pass through here. The result only says whether the
// transfer was started; the answer comes later.
bool ModuleIPortDevice::StartRadioTransfer(int subKind, std::uint32_t option, std::int32_t value)
{
    const bool started =
        StartDeviceTransferByType(LiveModel(), segment, module, kRadioGatewayType, subKind, option, value);
    FILE_LOG->info("StartRadioTransfer S{} M{} sub-kind {}: {}", segment, module, subKind, started ? "started" : "not started");
    return started;
}

// Brings the page up to date: takes a new list if asked, requests the levels, fills the rows, then
// loads the option and sets the buttons. When hiding, it still takes the new list but stops before
// any request.
void ModuleIPortDevice::ShowRadioDevices(bool show, bool reload)
{
    // A popup for a pending step 5 or 7 stays open while the page refreshes. Kinds 5 and 9 both
    // count as 5 here, since StartTeachIn records the sub-kind it sent.
    if (pendingTeachIn_ != 5 && pendingTeachIn_ != 7)
        CloseTeachInPopup();
    if (radio.read == nullptr)
        return;
    // A new list is taken even while another page is shown, so the page never shows an old one.
    if (reload)
        LiveModel().GetIPortDeviceExtSettings(segment, module, static_cast<std::uint8_t>(type_), false, extSettings);
    Fl_Group* group = PageGroup(kRadioPage);
    if (!show) {
        group->hide();
        return;
    }
    group->show();
    radioShown_ = true;
    const bool online = QueryConnected();
    // A timer left from an earlier call would show levels before the new request was answered.
    Fl::remove_timeout(RadioLevelsDue, this);
    // The levels are asked for first; the rows show them once the gateway had time to answer.
    const bool levelsAsked = online && StartRadioTransfer(kRadioLevelsSubKind, kNoTransferOption, 0);
    for (int r = 0; r < kRadioDeviceRows; ++r)
        FillRadioRow(r, online);
    // FillRadioRow has set the bars to 0. They are filled after the wait if the request was
    // started, or at once from the last known levels if it was not; offline they stay at 0.
    if (levelsAsked)
        Fl::add_timeout(kRadioLevelAnswerWait, RadioLevelsDue, this);
    else if (online)
        ShowRadioLevels();
    RadioFields().Load(settings);
    for (Fl_Widget* button : {static_cast<Fl_Widget*>(radio.read), static_cast<Fl_Widget*>(radio.teachIn)}) {
        if (online)
            button->activate();
        else
            button->deactivate();
    }
    group->redraw();
}

// The teach-in option lives on this page but in the device's settings (byte 44).
FieldBindings<IPortSettingsRecord> ModuleIPortDevice::RadioFields()
{
    FieldBindings<IPortSettingsRecord> fields;
    BindShownCheck(fields, radio.teachInOption, Member<&IPortSettingsRecord::flag1000>());
    return fields;
}

// Row r always belongs to entry r of the record. A free entry hides its row without moving the
// others up, so the index on the delete button keeps naming the right entry.
void ModuleIPortDevice::FillRadioRow(int r, bool online)
{
    RadioRowWidgets& row = radio.rows[static_cast<std::size_t>(r)];
    const RadioDeviceEntry entry = ReadRadioDeviceEntry(extSettings.bytes, r);
    if (IsFreeRadioEntry(entry)) {
        row.row->hide();
        return;
    }
    row.id->copy_label(fmt::format("{:08X}", entry.id).c_str());
    const std::optional<std::string> maker = GetEnOceanManufacturerName(entry.manufacturer);
    // A manufacturer without a known name is shown as its number in three hex digits, for example
    // 0x0B as "00B".
    row.manufacturer->copy_label((maker ? *maker : fmt::format("{:03X}", entry.manufacturer)).c_str());
    row.eep->copy_label(RadioEepText(entry.eep).c_str());
    row.assignments->copy_label(FormatEnOceanChannels(r, extSettings.bytes).c_str());
    row.level->percent = 0;
    row.level->redraw();
    if (online)
        row.remove->activate();
    else
        row.remove->deactivate();
    row.row->show();
}

// FLTK hands a timer callback only a raw pointer, so the view must still exist when the timer
// fires.
void ModuleIPortDevice::RadioLevelsDue(void* view)
{
    static_cast<ModuleIPortDevice*>(view)->ShowRadioLevels();
}

void ModuleIPortDevice::ShowRadioLevels()
{
    // The page may have been dropped between starting the timer and its firing.
    if (radio.read == nullptr)
        return;
    const std::array<std::uint8_t, kRadioDeviceRows> levels = RadioLevelBytes(segment, module);
    for (int r = 0; r < kRadioDeviceRows; ++r) {
        KIVProgressBar& bar = *radio.rows[static_cast<std::size_t>(r)].level;
        bar.percent = RadioLevelPercent(levels[static_cast<std::size_t>(r)]);
        bar.redraw();
    }
}

// Serves two callers: step 0 is the read button and requests the list, leaving a pending step 5 or
// 7 and its popup alone. Any other step ends the pending teach-in and closes the popup, and steps
// 1-4 also show their message.
void ModuleIPortDevice::ShowTeachInMessage(int step)
{
    if (step == 0) {
        if (pendingTeachIn_ != 5 && pendingTeachIn_ != 7)
            CloseTeachInPopup();
        if (QueryConnected())
            StartRadioTransfer(kRadioListSubKind, PoolKey(), 0);
        return;
    }
    pendingTeachIn_ = -1;
    CloseTeachInPopup();
    if (step < 1 || step > static_cast<int>(std::size(kRadioTeachInStepTexts)))
        return;
    const std::string text = LangText(kRadioTeachInStepTexts[step - 1]);
    // A language may leave a message empty or hold a single space; no box is opened then.
    if (!text.empty() && text != " ")
        ShowMessageBox(kInformationBox, text);
}

void ModuleIPortDevice::OnDeleteRadioDevice(int row)
{
    if (!QueryConnected())
        return;
    // The gateway is told the device's id, not the row, so the id is read from the record the rows
    // were filled from.
    const RadioDeviceEntry entry = ReadRadioDeviceEntry(extSettings.bytes, row);
    StartRadioTransfer(kRadioDeleteSubKind, PoolKey(), static_cast<std::int32_t>(entry.id));
}

void ModuleIPortDevice::OnStartTeachIn()
{
    StartTeachIn(radio.teachInKind->GetSelectedValue(), true);
}

// Starts a teach-in of the given kind. The pending mark is cleared first and set again only once
// the transfer has started, so being offline or failing to start leaves it at -1 and opens no
// popup.
void ModuleIPortDevice::StartTeachIn(int kind, bool withPopup)
{
    if (withPopup)
        CloseTeachInPopup();
    pendingTeachIn_ = -1;
    if (!QueryConnected())
        return;
    // The gateway knows the fourth kind as a variant of kind 5.
    const int subKind = kind == 9 ? 5 : kind;
    if (!StartRadioTransfer(subKind, PoolKey(), 0))
        return;
    pendingTeachIn_ = subKind;
    // The popup receives the kind as chosen, so 9 can still be told from 5, although both were
    // sent as 5.
    if (withPopup)
        BuildTeachInPopup(kind);
}

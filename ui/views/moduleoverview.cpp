// moduleoverview.cpp — the module overview (kind 1): identity, key grid, usage-labelled function buttons, I-Port rows, thresholds and light scenes.
#include "ui/views/moduleoverview.h"

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <fmt/format.h>

#include "buscommunication/readbuilders.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/iport/iportdevicedata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "database/moduleitem.h"
#include "database/access/parameteraccess.h"
#include "kivelements/iconset.h"
#include "kivelements/kivhoverbutton.h"
#include "kivelements/kivimagebutton.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/nametables.h"
#include "ui/views/keytargetpopup.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/modulekey.h"
#include "ui/views/overviewkeymenu.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kOverviewWidth = 690;
constexpr int kOverviewHeight = 512;
// Seconds between the pointer leaving a key, or the view being destroyed, and the popup's hiding.
constexpr double kOverviewPopupHideDelay = 0.2;
constexpr int kOverviewPopupOffsetX = 235;
constexpr int kOverviewPopupOffsetY = 200;
constexpr std::size_t kOverviewRegisterTextSize = 3000;
constexpr std::size_t kOverviewThresholdCommentSize = 50;
// A module with exactly this capacity has one register of five thresholds; LoadThresholds treats
// any other capacity as registers of four.
constexpr int kOverviewFiveThresholdCapacity = 5;
constexpr std::uint16_t kOverviewUnusedThreshold = 0xFFFF;
constexpr std::uint8_t kOverviewNoThresholdSource = 255;
constexpr int kOverviewFullScene = 10;
// Each scene button stands for a group of ten scenes, so ten defined scenes mean the group is
// full.
constexpr int kOverviewNumberSize = 11;   // "10" fits the pitch of the scene buttons
constexpr int kOverviewDeviceGatewayType = 178;

// A function button: its text, the usage pair it shows, the view it opens and its place.
struct OverviewFunction {
    // A pointer to member lets the constant table name a button of whichever view is being built
    // or loaded; it is used as this->*function.button.
    Fl_Button* ModuleOverview::*button;
    int text;
    int usage;   // a UsageResource, or -1: the label stays as built
    // Must fit in eight bits, because OverviewViewData packs the sub-index above it.
    int kind;
    int x;
    int y;
    bool icon;
};
constexpr int kOverviewNoUsage = -1;
constexpr int OverviewUsage(UsageResource r) { return static_cast<int>(r); }
// BuildFunctionButtons and LoadFunctionButtons both walk this table, so a new row is created,
// labelled and made to open its view without further code. A row with an icon also needs a usage,
// since loading skips rows without one before it sets the image.
const OverviewFunction kOverviewFunctions[] = {
    {&ModuleOverview::outputsButton, Text::kOutputs, OverviewUsage(UsageResource::Outputs), kOutputsViewKind, 250, 221, false},
    {&ModuleOverview::tPortButton, Text::kTPortAndKeypad, OverviewUsage(UsageResource::TPort), kTPortViewKind, 250, 253, true},
    {&ModuleOverview::pPortButton, Text::kPPortConfiguration, OverviewUsage(UsageResource::PPort), kPPortViewKind, 250, 285, true},
    {&ModuleOverview::binarySensorButton, Text::kBinaryInputs, kOverviewNoUsage, kBinarySensorViewKind, 250, 317, false},
    {&ModuleOverview::lampsButton, Text::kLedOutputs, OverviewUsage(UsageResource::Lamps), kLampsViewKind, 480, 221, false},
    {&ModuleOverview::sumsButton, Text::kSums, OverviewUsage(UsageResource::Sums), kSumsViewKind, 480, 253, false},
    {&ModuleOverview::transponderButton, Text::kTransponder, OverviewUsage(UsageResource::TransponderCodes), kTransponderViewKind, 480, 381,
     false},
    {&ModuleOverview::timerButton, Text::kTimer, OverviewUsage(UsageResource::Timer), kTimerViewKind, 480, 413, false},
    {&ModuleOverview::settingsButton, Text::kModuleSettings, kOverviewNoUsage, kSettingsViewKind, 480, 445, false},
    {&ModuleOverview::commandsButton, Text::kCommands_2435, kOverviewNoUsage, kCommandsViewKind, 480, 477, false},
    {&ModuleOverview::regulatorsButton, Text::kRegulators, OverviewUsage(UsageResource::Regulators), kRegulatorsViewKind, 20, 421, false},
};

// The framed boxes that hold the function buttons.
struct OverviewFrameBox {
    int x;
    int y;
    int w;
    int h;
};
// The sizes follow the button positions. The first frame, for example, spans y 216 to 344 and
// encloses the four buttons at x 250, the last of which ends at 317 + 22 = 339.
constexpr OverviewFrameBox kOverviewFrames[] = {{235, 216, 220, 128}, {465, 216, 220, 64}, {465, 376, 220, 32},
                                             {465, 408, 220, 32},  {465, 440, 220, 64}, {5, 384, 220, 64}};

// The devices whose keys take over rows H and I, and the names they give the rows.
struct OverviewDeviceRowName {
    int type;
    const char* hName;
    const char* iName;
    bool iInFront;   // the name goes before the others
};
// A null name leaves that row's caption alone, while type 76 names both rows. These are captions
// only; which keys appear is decided by the device's key mask in LoadDeviceKeyRows.
const OverviewDeviceRowName kDeviceKeyRowNames[] = {
    {31, nullptr, "DQ4", true},
    {64, nullptr, "WK4B", false},
    {68, "WJ6C", nullptr, false},
    {69, nullptr, "WJ6C(2)", false},
    {76, "WK10B", "WK10B", false},
};

// A device slot's icon and tooltip by the first of its state bits that has a rule.
struct OverviewDeviceSlotLook {
    int icon;
    std::string tooltip;
};

// Several bits can be set at once, so the order of the tests is the priority: trouble comes before
// success, and success before mere presence. A slot that is both failed and present shows the
// warning.
OverviewDeviceSlotLook LookOfDeviceSlot(int type, std::uint32_t state, int segment)
{
    if ((state & (DeviceState::kUnknownType | DeviceState::kRejected)) != 0)
        return {kIconCircleCross, LangText(Text::kReadModuleFirst)};
    if ((state & DeviceState::kUnreachable) != 0)
        return {kIconCircleCross, type == kOverviewDeviceGatewayType ? FormatLangText(Text::kDALIGatewayDoesNotAnswerSegment, segment) : LangText(Text::kThisModuleHasNoSuchFunction)};
    if ((state & DeviceState::kFailed) != 0)
        return {kIconSmallWarning, LangText(Text::kError)};
    if ((state & DeviceState::kDone) != 0)
        return {kIconCheck, LangText(Text::kUpToDate)};
    if ((state & DeviceState::kPresent) != 0)
        return {kIconFilledCircle, LangText(Text::kOnline)};
    // The empty tooltip makes LoadIPortRows clear the one a previous module may have left on the
    // label.
    return {kIconPlaceholder, {}};
}

// Data of a button that opens a view: kind and sub-index.
void* OverviewViewData(int kind, int sub) { return IndexAsData(kind | sub << 8); }

void cb_overviewFunction(Fl_Widget* widget, void* data)
{
    if (auto* view = ViewAround<ModuleOverview>(widget))
        view->OpenFunction(DataAsIndex(data) & 0xFF, DataAsIndex(data) >> 8);
}

// One callback serves three events of a key button: a negative index means the pointer left, a
// click event opens a view or menu, and anything else counts as the pointer entering.
void cb_overviewKey(Fl_Widget* widget, void* data)
{
    auto* view = ViewAround<ModuleOverview>(widget);
    if (view == nullptr)
        return;
    const int sub = DataAsIndex(data);
    if (sub < 0)
        view->KeyLeft();
    else if (Fl::event_is_click() != 0)
        view->KeyClicked(*widget, sub, Fl::event_button());
    else
        view->KeyEntered(*widget, sub);
}

Fl_Box* AddOverviewCaption(int x, int y, int w, int h, const std::string& text, Fl_Align align)
{
    auto* caption = new Fl_Box(x, y, w, h);
    caption->copy_label(text.c_str());
    caption->align(align | FL_ALIGN_INSIDE);
    return caption;
}

// An FLTK group becomes the current one when constructed, so widgets created afterwards land in it
// until the caller calls end().
Fl_Group* AddOverviewGroup(int x, int y, int w, int h)
{
    auto* group = new Fl_Group(x, y, w, h);
    group->box(FL_ENGRAVED_FRAME);
    return group;
}

// A row of eight key buttons of the table, with its caption at the left.
// The themes draw a raised button in their own shades; these buttons tell their use by colour.
void ShowsItsColour(Fl_Button& button)
{
    button.box(FL_BORDER_BOX);
    button.down_box(FL_BORDER_BOX);
}

// The callback index packs table and key as table * 16 + key, so key index 5 of table 2 is 37.
// KeyClicked and KeyEntered recover the pair with / 16 and % 16.
Fl_Box* AddKeyRow(int y, int table, const char* caption, std::array<KIVHoverButton*, 8>& buttons)
{
    Fl_Box* label = AddOverviewCaption(33, y, 60, 16, caption, FL_ALIGN_LEFT);
    for (int key = 0; key < 8; ++key) {
        auto* button = new KIVHoverButton(90 + 15 * key, y, 16, 16);
        ShowsItsColour(*button);
        button->callback(cb_overviewKey, IndexAsData(table * 16 + key));
        // Keeps the small keys out of keyboard navigation, which would otherwise stop at each of
        // them.
        button->clear_visible_focus();
        buttons[static_cast<std::size_t>(key)] = button;
    }
    return label;
}

void ShowOverviewWidgetIf(Fl_Widget& widget, bool shown)
{
    if (shown)
        widget.show();
    else
        widget.hide();
}

void ActivateOverviewWidgetIf(Fl_Widget& widget, bool active)
{
    if (active)
        widget.activate();
    else
        widget.deactivate();
}

// Appends the name to the row's text, two slashes apart.
void AppendDeviceRowName(std::string& text, const char* name)
{
    // The separator goes in only between names, so a single name stands alone.
    if (!text.empty())
        text += " / ";
    text += name;
}

// The register's comment, then one line per threshold comment.
std::string ThresholdRegisterText(int segment, int module, int reg, int thresholds)
{
    AllModuleData& model = LiveModel();
    std::string text;
    GetElementComment(model, segment, module, CommentKind::kThresholdRegister, reg, 0, text, kOverviewRegisterTextSize);
    if (!text.empty())
        text += "\n";
    // Lines carry the threshold's own number, so comments on the first and third alone give lines
    // starting with 1 and 3. With no comments at all the text stays empty and the caller shows no
    // tooltip.
    for (int i = 0; i < thresholds; ++i) {
        std::string comment;
        GetElementComment(model, segment, module, CommentKind::kThreshold, reg, i, comment, kOverviewThresholdCommentSize);
        if (!comment.empty())
            text += fmt::format("{:d}: {}\n", i + 1, comment);
    }
    return text;
}

}  // namespace

// Zero or less counts as unused, 1 has its own colour, and 2 or more share the third.
Fl_Color KeyEntryCountColor(int entries)
{
    return entries <= 0 ? kKeyUnusedColor : entries == 1 ? kKeyOneEntryColor : kKeyMoreEntriesColor;
}

// Builds all widgets once, without module data; Load fills them later and may do so for one module
// after another. The frames are created before the function buttons because FLTK draws children in
// order, and a later frame would be drawn over the buttons.
ModuleOverview::ModuleOverview() : ModuleBaseOverview(kOverviewWidth, kOverviewHeight)
{
    kind = kOverviewViewKind;
    begin();
    segmentNumber = new KIVOutput(310, 16, 40, 18, 200, 105, LangText(Text::kSegment).c_str());
    BuildKeyGroup();
    for (const OverviewFrameBox& frame : kOverviewFrames)
        new Fl_Box(FL_ENGRAVED_FRAME, frame.x, frame.y, frame.w, frame.h, nullptr);
    BuildFunctionButtons();
    BuildIPortGroup();
    BuildSceneGroup();
    BuildThresholdGroup();
    end();
}

ModuleOverview::~ModuleOverview()
{
    // The timer is handed the popup and not this view, so it can still run after the view is gone.
    if (ModuleKeyTableOverview* popup = KeyTargetPopup())
        Fl::add_timeout(kOverviewPopupHideDelay, ModuleKeyTableOverview::HideLater, popup);
}

void ModuleOverview::hide()
{
    if (ModuleKeyTableOverview* popup = KeyTargetPopup()) {
        // A hide still pending from KeyLeft would otherwise fire up to 0.2 seconds later, when the
        // popup may already be showing again. FLTK removes every timer with this function and
        // argument, so several queued ones are covered.
        Fl::remove_timeout(ModuleKeyTableOverview::HideLater, popup);
        popup->hide();
    }
    ModuleBaseOverview::hide();
}

void ModuleOverview::BuildKeyGroup()
{
    keyGroup = AddOverviewGroup(5, 216, 220, 168);
    AddOverviewCaption(20, 224, 190, 22, LangText(Text::kOverviewKeys), FL_ALIGN_LEFT);
    for (int column = 0; column < 8; ++column)
        AddOverviewCaption(95 + 15 * column, 256, 16, 16, std::to_string(column + 1), FL_ALIGN_CENTER);
    // Rows and keys are 16 pixels in size but only 15 apart, so neighbouring buttons share a
    // border line.
    for (int table = 0; table < kOverviewKeyTables; ++table) {
        const std::string letter(1, static_cast<char>('A' + table));
        AddKeyRow(272 + 15 * table, table, letter.c_str(), keyButtons[static_cast<std::size_t>(table)]);
    }
    // The two device rows form a group nested in keyGroup. It starts hidden, and LoadDeviceKeyRows
    // shows it when a connected device brings keys. Their table numbers come from
    // kOverviewDeviceKeyTables and not from the row index.
    deviceKeyRows = new Fl_Group(53, 332, 180, 32);
    for (std::size_t row = 0; row < 2; ++row)
        deviceKeyLabels[row] = AddKeyRow(332 + 15 * static_cast<int>(row), kOverviewDeviceKeyTables[row],
                                         row == 0 ? "H" : "I", deviceKeyButtons[row]);
    deviceKeyRows->end();
    deviceKeyRows->hide();
    keyGroup->end();
}

void ModuleOverview::BuildFunctionButtons()
{
    for (const OverviewFunction& function : kOverviewFunctions) {
        Fl_Button* button = function.icon ? new KIVImageButton(function.x, function.y, 190, 22)
                                          : new Fl_Button(function.x, function.y, 190, 22);
        button->copy_label(LangText(function.text).c_str());
        button->callback(cb_overviewFunction, OverviewViewData(function.kind, 0));
        this->*function.button = button;
    }
    variablesButton = new Fl_Button(20, 389, 190, 22);
    variablesButton->copy_label(LangText(Text::kVariables).c_str());
    // This button is not in the function table because its view depends on the module's type and
    // firmware, which OpenVariables looks up at the click.
    variablesButton->callback(ViewCallback<ModuleOverview, &ModuleOverview::OpenVariables>);
}

void ModuleOverview::BuildIPortGroup()
{
    iPortGroup = AddOverviewGroup(235, 344, 220, 160);
    iPortButton = new KIVImageButton(250, 349, 190, 22);
    iPortButton->copy_label(LangText(Text::kIPort).c_str());
    iPortButton->callback(cb_overviewFunction, OverviewViewData(kIPortViewKind, 0));
    for (int e = 0; e < kOverviewDeviceSlots; ++e) {
        const auto slot = static_cast<std::size_t>(e);
        deviceLabels[slot] = new KIVLabel(250, 384 + 24 * e, 30, 22, nullptr);
        deviceLabels[slot]->copy_label(fmt::format("{:d} ", e + 1).c_str());
        // Places the state icon, set in LoadIPortRows, beside the slot number instead of above or
        // below it.
        deviceLabels[slot]->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_IMAGE_NEXT_TO_TEXT);
        deviceButtons[slot] = new Fl_Button(280, 381 + 24 * e, 160, 22, "- -");
        deviceButtons[slot]->callback(cb_overviewFunction, OverviewViewData(kIPortDeviceViewKind, e));
    }
    iPortGroup->end();
}

void ModuleOverview::BuildSceneGroup()
{
    sceneGroup = AddOverviewGroup(465, 280, 220, 96);
    AddOverviewCaption(480, 285, 190, 22, LangText(Text::kLightScenes), FL_ALIGN_LEFT);
    AddOverviewCaption(483, 336, 40, 16, LangText(Text::kNumber_1971), FL_ALIGN_LEFT);
    // The index v is zero-based in the callback and the model, while the caption shows v + 1.
    for (int v = 0; v < kOverviewLightScenes; ++v) {
        const auto scene = static_cast<std::size_t>(v);
        sceneLabels[scene] = AddOverviewCaption(520 + 15 * v, 320, 16, 16, std::to_string(v + 1), FL_ALIGN_CENTER);
        sceneLabels[scene]->labelsize(kOverviewNumberSize);
        sceneButtons[scene] = new Fl_Button(520 + 15 * v, 336, 16, 16);
        ShowsItsColour(*sceneButtons[scene]);
        sceneButtons[scene]->callback(ViewRowCallback<ModuleOverview, &ModuleOverview::OpenLightScene>, IndexAsData(v));
        sceneButtons[scene]->clear_visible_focus();
    }
    sceneGroup->end();
}

void ModuleOverview::BuildThresholdGroup()
{
    thresholdGroup = AddOverviewGroup(5, 448, 220, 56);
    AddOverviewCaption(10, 472, 100, 16, LangText(Text::kThresholds), FL_ALIGN_LEFT);
    for (int r = 0; r < kOverviewThresholdRegisters; ++r) {
        const auto reg = static_cast<std::size_t>(r);
        thresholdLabels[reg] = AddOverviewCaption(115 + 15 * r, 456, 16, 16, std::to_string(r + 1), FL_ALIGN_LEFT);
        thresholdButtons[reg] = new Fl_Button(110 + 15 * r, 472, 16, 16);
        ShowsItsColour(*thresholdButtons[reg]);
        thresholdButtons[reg]->callback(cb_overviewFunction, OverviewViewData(kThresholdViewKind, r));
        thresholdButtons[reg]->clear_visible_focus();
    }
    thresholdGroup->end();
}

// The base class loads first, since everything after it works with the segment and module members
// and not with the arguments. The usage summary is fetched once and shared, so the counts shown in
// the different groups come from the same state of the model. The key rows read the model
// directly.
void ModuleOverview::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    ModuleBaseOverview::Load(newSegment, newModule, newSubIndex, mode);
    const ModuleUsageSummary summary = GetModuleUsageSummary(LiveModel(), segment, module);
    ShowOverviewSegment(*segmentNumber, segment);
    LoadKeyGrid();
    LoadDeviceKeyRows();
    LoadFunctionButtons(summary);
    LoadIPortRows(summary);
    LoadThresholds(summary);
    LoadScenes(summary);
    redraw();
}

void ModuleOverview::ColourKey(Fl_Widget& button, int table, int key)
{
    KeyCommandList entries;
    // The command list is filled only because the call needs it; the returned count alone decides
    // the colour.
    button.color(KeyEntryCountColor(GetKeyCommands(LiveModel(), segment, module, table, key, entries)));
}

void ModuleOverview::LoadKeyGrid()
{
    // When the model holds no identity for the module, a default one is used, so the code below
    // needs no separate case.
    const ModuleIdentity identity = GetModuleIdentity(LiveModel(), segment, module).value_or(ModuleIdentity{});
    const int tables = identity.GetBaseKeyTableCount();
    ActivateOverviewWidgetIf(*keyGroup, tables != 0);
    for (int table = 0; table < kOverviewKeyTables; ++table) {
        for (int key = 0; key < 8; ++key) {
            KIVHoverButton& button = *keyButtons[static_cast<std::size_t>(table)][static_cast<std::size_t>(key)];
            // With three base tables, rows A to C are active and coloured, and the rest are
            // greyed. Their colour is reset as well, or the colours of a previously loaded module
            // would remain.
            ActivateOverviewWidgetIf(button, table < tables);
            if (table < tables)
                ColourKey(button, table, key);
            else
                button.color(kKeyUnusedColor);
        }
    }
}

// Works in two passes: first the masks and names of all device slots are merged, then the rows are
// shown. A row can belong to several devices, so nothing can be shown before the last slot has
// been looked at.
void ModuleOverview::LoadDeviceKeyRows()
{
    AllModuleData& model = LiveModel();
    std::array<std::string, 2> names;
    std::array<std::uint8_t, 2> masks{};
    for (int slot = 0; slot < kOverviewDeviceSlots; ++slot) {
        std::uint32_t state = 0;
        const int type = GetIPortDeviceState(model, segment, module, slot, state);
        const std::uint32_t keyMask = GetIPortDeviceKeyMask(model, segment, module, static_cast<std::uint8_t>(type));
        if (keyMask == 0)
            continue;
        masks[0] |= static_cast<std::uint8_t>(keyMask & 0xFF);
        masks[1] |= static_cast<std::uint8_t>(keyMask >> 8 & 0xFF);
        for (const OverviewDeviceRowName& row : kDeviceKeyRowNames) {
            if (row.type != type)
                continue;
            if (row.hName != nullptr)
                AppendDeviceRowName(names[0], row.hName);
            // A device marked iInFront leads the caption whatever its slot: DQ4 found after
            // WJ6C(2) gives "DQ4/WJ6C(2)". Names found later otherwise go to the end.
            if (row.iName != nullptr && row.iInFront)
                names[1] = names[1].empty() ? row.iName : std::string(row.iName) + "/" + names[1];
            else if (row.iName != nullptr)
                AppendDeviceRowName(names[1], row.iName);
        }
    }
    ShowOverviewWidgetIf(*deviceKeyRows, masks[0] != 0 || masks[1] != 0);
    for (std::size_t row = 0; row < 2; ++row) {
        deviceKeyLabels[row]->copy_label(names[row].c_str());
        ShowOverviewWidgetIf(*deviceKeyLabels[row], masks[row] != 0);
        for (int key = 0; key < 8; ++key) {
            KIVHoverButton& button = *deviceKeyButtons[row][static_cast<std::size_t>(key)];
            // Bit 0 is the first key. Keys no device claims are hidden here, unlike the base
            // tables, where they are greyed.
            const bool taken = (masks[row] >> key & 1) != 0;
            ShowOverviewWidgetIf(button, taken);
            if (taken)
                ColourKey(button, kOverviewDeviceKeyTables[row], key);
        }
    }
}

void ModuleOverview::LoadFunctionButtons(const ModuleUsageSummary& summary)
{
    for (const OverviewFunction& function : kOverviewFunctions) {
        // Buttons without a usage keep the label from BuildFunctionButtons and are not deactivated
        // here.
        if (function.usage == kOverviewNoUsage)
            continue;
        Fl_Button& button = *(this->*function.button);
        const UsagePair pair = summary[static_cast<UsageResource>(function.usage)];
        // The label is rebuilt from the text at each load, so 3 used of 8 shows as "(3/8)" after
        // the name and old counts do not pile up.
        button.copy_label(fmt::format("{} ({:d}/{:d})", LangText(function.text), pair.used, pair.available).c_str());
        ActivateOverviewWidgetIf(button, pair.available != 0);
        if (function.icon)
            button.image(GetThemedIcon(kIconDevice));
    }
    iPortButton->image(GetThemedIcon(kIconDevice));
    const UsagePair variables = summary[UsageResource::Variables];
    variablesButton->copy_label(
        fmt::format("{} ({:d}/{:d})", LangText(Text::kVariables), variables.used, variables.available).c_str());
    const ModuleIdentity identity = GetModuleIdentity(LiveModel(), segment, module).value_or(ModuleIdentity{});
    // Whether variables exist depends on type and firmware date, not on the count in the label.
    // Couplers and interfaces, and firmware older than kFirstWithVariables, leave the button
    // greyed.
    ActivateOverviewWidgetIf(*variablesButton, !IsCouplerOrInterfaceType(identity.hardwareType) &&
                                     identity.GetFirmwareDate() >= kFirstWithVariables);
}

void ModuleOverview::LoadIPortRows(const ModuleUsageSummary& summary)
{
    AllModuleData& model = LiveModel();
    ActivateOverviewWidgetIf(*iPortGroup, summary[UsageResource::IPort].available != 0);
    const int slots = summary[UsageResource::IPortDevices].available;
    for (int e = 0; e < kOverviewDeviceSlots; ++e) {
        const auto slot = static_cast<std::size_t>(e);
        KIVLabel& label = *deviceLabels[slot];
        Fl_Button& button = *deviceButtons[slot];
        ShowOverviewWidgetIf(label, e < slots);
        ShowOverviewWidgetIf(button, e < slots);
        // Hidden rows keep their old icon and text; they are refreshed when a later load shows
        // them again.
        if (e >= slots)
            continue;
        std::uint32_t state = 0;
        const int type = GetIPortDeviceState(model, segment, module, e, state);
        const OverviewDeviceSlotLook look = LookOfDeviceSlot(type, state, segment);
        label.image(GetThemedIcon(look.icon));
        label.copy_tooltip(look.tooltip.empty() ? nullptr : look.tooltip.c_str());
        // Types 0 and 255 have no device name to show, so the button gets the same dashes it was
        // built with.
        button.copy_label(type != 0 && type != 255 ? GetPeripheryName(type, 0).c_str() : "- -");
    }
}

void ModuleOverview::LoadThresholds(const ModuleUsageSummary& summary)
{
    const int capacity = summary[UsageResource::Thresholds].available;
    ActivateOverviewWidgetIf(*thresholdGroup, capacity != 0);
    // A capacity of 5 shows the first button only and checks five limits; any other capacity shows
    // all registers and checks four limits each.
    const bool single = capacity == kOverviewFiveThresholdCapacity;
    const int thresholds = single ? 5 : 4;
    for (int r = 0; r < kOverviewThresholdRegisters; ++r) {
        const auto reg = static_cast<std::size_t>(r);
        Fl_Button& button = *thresholdButtons[reg];
        ShowOverviewWidgetIf(*thresholdLabels[reg], !single || r == 0);
        ShowOverviewWidgetIf(button, !single || r == 0);
        Fl_Color colour = kKeyUnusedColor;
        ThresholdRegisterRecord record{};
        // The register is fetched only for a button that is shown. A single register counts as
        // used when its first value is not 0xFFFF, the others when their mode is not 255. A failed
        // fetch leaves the unused colour.
        if ((!single || r == 0) && GetThresholdRegister(LiveModel(), segment, module, r, record) &&
            (single ? record.values[0] != kOverviewUnusedThreshold : record.mode != kOverviewNoThresholdSource)) {
            // A used register gets the stronger colour only if none of its limits is 0xFFFF; one
            // unset limit is enough for the other colour.
            bool allUsed = true;
            for (int i = 0; i < thresholds; ++i)
                allUsed = allUsed && record.limits[i] != kOverviewUnusedThreshold;
            colour = allUsed ? kKeyMoreEntriesColor : kKeyOneEntryColor;
        }
        button.color(colour);
        // Comments are looked up for used registers only. For the others the null tooltip removes
        // the text of an earlier load.
        const std::string text = colour != kKeyUnusedColor ? ThresholdRegisterText(segment, module, r, thresholds) : "";
        button.copy_tooltip(text.empty() ? nullptr : text.c_str());
    }
}

void ModuleOverview::LoadScenes(const ModuleUsageSummary& summary)
{
    const int capacity = summary[UsageResource::LightScenes].available;
    ActivateOverviewWidgetIf(*sceneGroup, capacity != 0);
    // Whole groups of ten only: a capacity of 40 shows four buttons, and 0 shows none.
    const int offered = capacity / 10;
    for (int v = 0; v < kOverviewLightScenes; ++v) {
        const auto scene = static_cast<std::size_t>(v);
        Fl_Button& button = *sceneButtons[scene];
        ShowOverviewWidgetIf(*sceneLabels[scene], v < offered);
        ShowOverviewWidgetIf(button, v < offered);
        if (v >= offered)
            continue;
        const int defined = CountLightScenes(LiveModel(), segment, module, v);
        // Ten or more defined scenes give the full colour, 1 to 9 the partial one, and none the
        // unused one. The comment is read only when at least one scene is defined.
        button.color(defined >= kOverviewFullScene ? kKeyMoreEntriesColor : defined > 0 ? kKeyOneEntryColor : kKeyUnusedColor);
        std::string comment;
        if (defined > 0)
            GetElementComment(LiveModel(), segment, module, CommentKind::kSceneMemory, v, 0, comment, kOverviewRegisterTextSize);
        button.copy_tooltip(comment.empty() ? nullptr : comment.c_str());
    }
}

void ModuleOverview::OpenFunction(int viewKind, int sub)
{
    FILE_LOG->info("OpenFunction {} {}", viewKind, sub);
    OpenAllocPoolGroup(segment, module, viewKind, 0, sub, ModuleArea(), sub);
}

void ModuleOverview::OpenVariables()
{
    // Without a decoded identity the type and firmware date cannot tell which of the two views
    // fits, so the click does nothing.
    if (GetModuleFlags(LiveModel(), segment, module, ModuleFlag::kIdentityDecoded) == 0)
        return;
    const ModuleIdentity identity = GetModuleIdentity(LiveModel(), segment, module).value_or(ModuleIdentity{});
    // Firmware from before kFirstWithNewVariables gets the old view. Couplers and interfaces are
    // sent there too, although LoadFunctionButtons greys the button for them.
    const bool old = IsCouplerOrInterfaceType(identity.hardwareType) ||
                     identity.GetFirmwareDate() < kFirstWithNewVariables;
    OpenFunction(old ? kVariablesOldViewKind : kVariablesViewKind, 0);
}

// Opens the scene view at once unless a present module's light scenes are still to be read on
// demand; then the user is asked first. Answering No opens the view with what the model holds.
void ModuleOverview::OpenLightScene(int scene)
{
    AllModuleData& model = LiveModel();
    // The mask of all ones fetches every flag in one call, so the two tests below look at the same
    // state.
    const std::uint32_t flags = GetModuleFlags(model, segment, module, ~std::uint32_t{0});
    if ((flags & ModuleFlag::kPresent) != 0 &&
        GetItemStatus(model, segment, module, Item::kLightSceneFirst, ItemStatus::kOnDemand) != 0) {
        const int answer = ShowQuestion(LangText(Text::kLightScenes).c_str(), LangText(Text::kLightScenesWereNotReadYet),
                                        LangText(Text::kYes).c_str(), LangText(Text::kNo).c_str(), nullptr, 0,
                                        GetThemedIcon(kIconQuestion));
        // Reading starts only after a Yes, with a connection, and when kPresent is the sole bit
        // set among those of kReadState. If one of these fails, the view opens without a read.
        if (answer == 0 && QueryConnected() && (flags & ModuleFlag::kReadState) == ModuleFlag::kPresent) {
            MarkLightScenesForRead(model, segment, module);
            SendStartLightScene(segment, module);
            // The view is not opened while the scenes are being read; the user has to press the
            // button again.
            return;
        }
    }
    OpenFunction(kLightScenesViewKind, scene);
}

void ModuleOverview::KeyLeft()
{
    // Hiding is delayed, so the popup does not vanish the moment the pointer crosses a key's edge.
    if (ModuleKeyTableOverview* popup = KeyTargetPopup())
        Fl::add_timeout(kOverviewPopupHideDelay, ModuleKeyTableOverview::HideLater, popup);
}

void ModuleOverview::KeyClicked(Fl_Widget& button, int sub, int mouseButton)
{
    // The popup goes first, so it does not stay over the menu or the view that opens next.
    if (ModuleKeyTableOverview* popup = KeyTargetPopup())
        popup->hide();
    // The right button opens the key's menu at the pointer; any other button opens the key view at
    // that key.
    if (mouseButton == FL_RIGHT_MOUSE)
        ShowOverviewKeyMenu(*this, sub / 16, sub % 16, Fl::event_x(), Fl::event_y());
    else
        OpenKeyViewAtKey(&button, sub);
}

// Shows the popup for the key under the pointer, but only while the program has keyboard focus and
// the view and key are visible and active as tested here.
void ModuleOverview::KeyEntered(Fl_Widget& button, int sub)
{
    // A button of an overview no longer shown (a view opened over it) shows no popup.
    if (!visible_r() || !active_r() || !button.active_r() || Fl::focus() == nullptr)
        return;
    const Fl_Window* focusWindow = Fl::focus()->top_window();
    ModuleKeyTableOverview* existing = KeyTargetPopup();
    // The focus must lie in this view's own top window or in the popup itself. With the focus in
    // another window, such as a dialog, hovering shows nothing.
    if (focusWindow != top_window() && (existing == nullptr || focusWindow != existing))
        return;
    ModuleKeyTableOverview& popup = OpenKeyTargetPopup();
    popup.ShowKeyTargets(segment, module, sub / 16, sub % 16);
    // The place is set only when the popup is not already on screen, so moving from key to key
    // changes its content but not its position.
    if (!popup.shown() || !popup.visible()) {
        const Fl_Window* own = window();
        const int left = own != nullptr ? own->x_root() : 0;
        const int top = own != nullptr ? own->y_root() : 0;
        // The view's position is relative to its window, so the window's screen position is added.
        // A window at 100, 50 with the view at 10, 20 puts the popup at 345, 270.
        popup.position(left + x() + kOverviewPopupOffsetX, top + y() + kOverviewPopupOffsetY);
    }
    popup.show();
}

PoolGroup* MakeModuleOverview() { return new ModuleOverview(); }

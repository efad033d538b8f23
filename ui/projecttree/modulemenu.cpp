// modulemenu.cpp — the context menu of a module row: every bus action on one module starts here, greyed or hidden when it cannot run now.
#include "ui/projecttree/modulemenu.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <FL/Fl_Menu_Item.H>
#include <fmt/format.h>

#include "buscommunication/busconnection.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/searchpreset.h"
#include "common/segmentprefix.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/segmentdata.h"
#include "kivelements/modelqueries.h"
#include "common/viewkinds.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "telegramtexts/identitytext.h"
#include "telegramtexts/monitor/monitorfilter.h"
#include "ui/projecttree/componentmenu.h"
#include "ui/projecttree/iportactions.h"
#include "ui/projecttree/moduleactions.h"
#include "ui/projecttree/moduleclipboard.h"
#include "ui/projecttree/moduleidchange.h"
#include "ui/projecttree/moduletools.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/segmentmenu.h"

namespace {

// Builds and shows the context menu of one module row. ReadModuleMenuState takes a snapshot of the
// module, its segment and the connection; the small predicates and ChooseHeaderLines turn it into
// active, greyed or hidden entries; ShowModuleMenu assembles the array and pops it up. Segment,
// module and an optional argument travel to the callbacks packed in the entry's data word. Menu
// items hold bare pointers to labels and submenus, so the strings and vectors behind them must
// outlive the popup.
constexpr int kModuleMenuLabelSize = 16;
constexpr std::size_t kStateTextBytes = 29;
constexpr std::size_t kHeaderBytes = 99;
constexpr const char* kIPortLabel = "IPort";
// Two masks used throughout: kBusy covers a running read or write, kBusyOrDouble also covers
// another component answering under the same id.
constexpr std::uint32_t kBusy = ModuleFlag::kReadRunning | ModuleFlag::kWriting;
constexpr std::uint32_t kBusyOrDouble = kBusy | ModuleFlag::kOtherComponentAnswered;
// Couplers, interfaces and the VH kinds are not programmed like modules, but for the coupler 33;
// none of them has a status.
bool IsProgrammableType(int type) { return !IsCouplerOrInterfaceType(type) || type == 33; }

// Stands in where a choice has no action. For submenu entries the data is a pointer to the submenu
// array and not a packed action, so it must not be decoded here.
void IgnoreModuleMenuChoice(Fl_Widget*, void*) {}

// The entry's argument is the view kind to open, as a double click opens the overview.
void OpenModuleViewChoice(Fl_Widget*, void* data)
{
    const ModuleAction action = ReadModuleAction(data);
    OpenAllocPoolGroup(action.segment, action.module, action.argument, 0, 0, nullptr, 0);
}

// The check drops the modules that carry the selected component's serial; from a module row
// that serial is the module's own, not the one a component row chose last.
void VerifyModuleDoubleId(Fl_Widget* widget, void* data)
{
    const ModuleAction action = ReadModuleAction(data);
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), action.segment, action.module);
    if (!identity.has_value())
        return;
    // Has to happen before cb_verifyDoubleId, whose data carries no serial. Without an identity
    // the check is not started, as it would run with an older selection.
    std::copy_n(identity->serial.begin(), SelectedComponentSerial().size(), SelectedComponentSerial().begin());
    cb_verifyDoubleId(widget, data);
}

int Inactive(bool inactive) { return inactive ? FL_MENU_INACTIVE : 0; }

// Stores label.c_str() without copying the text. Pass a string that lives until the menu closes; a
// temporary would leave the item with a dangling pointer.
Fl_Menu_Item ModuleMenuEntry(const std::string& label, Fl_Callback* action, void* data, int flags)
{
    return {label.c_str(), 0, action, data, flags, 0, 0, kModuleMenuLabelSize, 0};
}

// FLTK finds the end of a menu array by an item with a null label, so each array built below,
// submenus included, has to finish with this one.
const Fl_Menu_Item kMenuEnd{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0};

// Everything the entries depend on, read once when the menu opens.
struct ModuleMenuState {
    int segment = 0;
    int module = 0;
    ModuleIdentity identity;
    // The complete flag word, read once, so that header, submenu and entries judge the same state
    // even if the module changes meanwhile.
    std::uint32_t flags = 0;
    bool connected = false;
    bool starting = false;
    bool scanning = false;
    // Set by programming still pending in the model or by edits in an open view that are not
    // stored yet.
    bool pending = false;
    bool devices = false;
    // True when the template module has a decoded identity, which is what a paste would apply.
    bool clipboardFilled = false;
    bool readScanRunning = false;
    // The module's serial is also listed among the segment's UnprogComponents, which lets it be
    // programmed although it does not answer as a module.
    bool serialAsComponent = false;

    // True when at least one of the given bits is set; tests that need an exact combination
    // compare the masked flags themselves.
    bool Has(std::uint32_t bits) const { return (flags & bits) != 0; }
    bool ReadActive() const { return !scanning && !starting && connected && !Has(kBusy | ModuleFlag::kOtherComponentAnswered); }
    bool ProgramActive() const
    {
        // The comparison demands kPresent and forbids the other bits in one step: present alone
        // matches, present together with kWriting does not, and neither does a module with none of
        // the bits.
        const bool onBus = (flags & (kBusyOrDouble | ModuleFlag::kPresent)) == ModuleFlag::kPresent;
        // A serial listed as a component replaces the test of the module's flags, but a running
        // search or a starting session still blocks programming.
        return (onBus || serialAsComponent) && !scanning && !starting;
    }
    bool DeleteActive() const { return !scanning && connected && !Has(kBusyOrDouble); }
};

// Returns nothing when the module has no identity, and ShowModuleMenu then opens no menu at all.
std::optional<ModuleMenuState> ReadModuleMenuState(int segment, int module)
{
    AllModuleData& model = LiveModel();
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, segment, module);
    if (!identity.has_value())
        return std::nullopt;
    ModuleMenuState state;
    state.segment = segment;
    state.module = module;
    state.identity = *identity;
    state.flags = GetModuleFlags(model, segment, module, ~0u);
    state.connected = QueryConnected();
    state.starting = SessionStarting();
    state.scanning = GetSegmentFlags(model, segment, SegmentFlag::kSearchRunning) != 0;
    {
        // The lock is held for the pending query alone; the inner block releases it before
        // HasChangedPoolGroup looks at the views.
        const auto lock = model.Lock();
        state.pending = IsProgrammingPending(model, segment, module);
    }
    state.pending = state.pending || HasChangedPoolGroup(segment, module);
    state.devices = ModuleHasIPortDevices(model, segment, module);
    state.clipboardFilled = GetModuleFlags(model, kPseudoSegmentId, kTemplateModuleId,
                                           ModuleFlag::kIdentityDecoded) != 0;
    state.readScanRunning = IsModuleReadRunning();
    // The component search takes five bytes, so just the first five of the identity's serial are
    // compared.
    std::array<std::uint8_t, 5> serial{};
    std::copy_n(identity->serial.begin(), serial.size(), serial.begin());
    state.serialAsComponent = IndexOfUnprogComponent(model, segment, serial) >= 0;
    return state;
}

// The first match wins, so the order is the priority. For an absent module the remaining flags are
// ignored and only pending counts. For a present one, busy and differing at once reads as busy,
// and pending shows only when none of the earlier states applies.
int HeaderStateText(std::uint32_t flags, bool pending)
{
    if ((flags & ModuleFlag::kPresent) == 0)
        return pending ? Text::kPending : Text::kOffline;
    if ((flags & ModuleFlag::kIdentityInvalid) != 0)
        return Text::kNotProgrammed;
    if ((flags & ModuleFlag::kOtherComponentAnswered) != 0)
        return Text::kDoubleId_1514;
    if ((flags & ModuleFlag::kDoubleIdUnsettled) != 0)
        return Text::kSerialNumberTwice;
    if ((flags & ModuleFlag::kFirmwareChecked) != 0)
        return Text::kPasswordMissing;
    if ((flags & ModuleFlag::kFailed) != 0)
        return Text::kTransferIncomplete;
    if ((flags & kBusy) != 0)
        return Text::kBusy;
    if ((flags & ModuleFlag::kDiffers) != 0)
        return Text::kChangeStampDiffers;
    if (pending)
        return Text::kPending;
    return (flags & ModuleFlag::kInStep) != 0 ? Text::kUpToDate : Text::kOnline;
}

// The one or two lines under the header: the actions the module's state calls for.
struct HeaderChoices {
    // An empty label means that the line is left out of the menu; actions and data of the same
    // index belong to it.
    std::string labels[2];
    Fl_Callback* actions[2] = {IgnoreModuleMenuChoice, IgnoreModuleMenuChoice};
    void* data[2] = {nullptr, nullptr};
    // Shared by both lines, so they are greyed together.
    int flags = 0;
};

// Offers one line for each id that carries the serial, and choosing a line keeps the id it names.
// Which line needs the bus and which the project depends on which of the two modules answers.
void ChooseDoubleSerialLines(const ModuleMenuState& state, HeaderChoices& choices)
{
    const std::string serial = FormatSerialNumber(state.identity.serial);
    choices.labels[0] = FormatLangText(Text::kMSerialNumber, state.module, serial);
    std::array<std::uint8_t, 5> serialBytes{};
    std::copy_n(state.identity.serial.begin(), serialBytes.size(), serialBytes.begin());
    bool received = false;
    const int other = FindModuleIdBySerial(LiveModel(), state.segment, serialBytes, state.module, received);
    // Without a second id the first line stays as plain information: its action is still the one
    // that does nothing.
    if (other == kPlaceholderId)
        return;
    choices.labels[1] = FormatLangText(Text::kMSerialNumber, other, serial);
    choices.data[0] = ModuleActionData(state.segment, other, state.module);
    choices.data[1] = ModuleActionData(state.segment, state.module, other);
    const bool present = state.Has(ModuleFlag::kPresent);
    // If 40 was received and 12 is absent, keeping 12 means giving the module on the bus a new id,
    // while keeping 40 means moving the project's record. The next branch is the mirror image.
    // When both or neither answer, the lines do nothing.
    if (received && !present) {
        choices.actions[0] = cb_newOnlineId;
        choices.actions[1] = cb_newOfflineId;
    } else if (!received && present) {
        choices.actions[0] = cb_newOfflineId;
        choices.actions[1] = cb_newOnlineId;
    }
    constexpr std::uint32_t kDoubleSerialBits = kBusy | ModuleFlag::kOtherComponentAnswered | ModuleFlag::kDoubleIdUnsettled;
    // Active only if kDoubleIdUnsettled is the single bit set among these; a busy module or
    // another answering component greys both lines.
    choices.flags = Inactive(state.scanning || !state.connected ||
                             (state.flags & kDoubleSerialBits) != ModuleFlag::kDoubleIdUnsettled);
}

// Reached only when reading and programming are both possible, so the actions offered here can
// run. The branches exclude each other: a differing change stamp hides a failed transfer.
void ChooseStateLines(const ModuleMenuState& state, HeaderChoices& choices)
{
    void* own = ModuleActionData(state.segment, state.module);
    choices.data[0] = own;
    choices.data[1] = own;
    const bool writes = state.Has(ModuleFlag::kHasItemsToWrite);
    if (state.Has(ModuleFlag::kDiffers)) {
        AllModuleData& model = LiveModel();
        // The two stamps serve as the labels, so the user picks a version: the line with the Last
        // stamp programs the module, the line with the Own stamp reads it.
        GetChangeStampText(model, state.segment, state.module, ModuleData::StampKind::Last, choices.labels[0], true);
        GetChangeStampText(model, state.segment, state.module, ModuleData::StampKind::Own, choices.labels[1], true);
        choices.actions[0] = cb_programModule;
        choices.actions[1] = cb_readModule;
    } else if (state.Has(ModuleFlag::kRequestFailed)) {
        choices.labels[0] = LangText(Text::kTransferIncomplete);
        // Without a serial a ping comes first. Otherwise the transfer is repeated in the direction
        // that is open: programming if items wait to be written, reading if none do.
        choices.actions[0] = !state.identity.HasSerial() ? cb_pingModule : writes ? cb_programModule : cb_readModule;
    } else if (state.Has(ModuleFlag::kDeviceFailed)) {
        choices.labels[0] = LangText(Text::kIPortTransferFailed);
        choices.actions[0] = writes ? cb_iPortWrite : cb_iPortRead;
    }
}

// Double ids come before everything else, because other actions could reach the wrong component.
// If no branch applies, both labels stay empty and the header gets no submenu.
HeaderChoices ChooseHeaderLines(const ModuleMenuState& state)
{
    HeaderChoices choices;
    if (state.Has(ModuleFlag::kOtherComponentAnswered)) {
        choices.labels[0] = LangText(Text::kDoubleId_1514);
        choices.actions[0] = VerifyModuleDoubleId;
        choices.data[0] = ModuleActionData(state.segment, state.module);
    } else if (state.Has(ModuleFlag::kDoubleIdUnsettled)) {
        ChooseDoubleSerialLines(state, choices);
    } else if (state.Has(ModuleFlag::kIdentityInvalid)) {
        choices.labels[0] = LangText(Text::kNotProgrammed);
    } else if (state.ReadActive() && state.ProgramActive()) {
        ChooseStateLines(state, choices);
    }
    return choices;
}

}  // namespace

std::string ModuleMenuHeader(int segment, int module, std::uint32_t flags, bool pending)
{
    std::string stateText = LangText(HeaderStateText(flags, pending));
    // The state text is limited first, to 29 bytes, and the whole line to 99 afterwards. Module 12
    // gives the segment prefix, then "M 12 : " and the state.
    CutUtf8(stateText, kStateTextBytes);
    std::string header = fmt::format("{}M {} : {}", FormatSegmentPrefix(segment, false, 0, false), module, stateText);
    CutUtf8(header, kHeaderBytes);
    return header;
}

// Prepares the submenus first and the main array last, since the main array takes their data()
// pointers; adding to one of those vectors afterwards could move its storage.
void ProjectTree::ShowModuleMenu(int segment, int module, int x, int y)
{
    const std::optional<ModuleMenuState> read = ReadModuleMenuState(segment, module);
    if (!read.has_value())
        return;
    const ModuleMenuState& state = *read;
    const int type = state.identity.hardwareType;
    const std::uint32_t flags = state.flags;
    void* data = ModuleActionData(segment, module);

    // Kept as a local of this function because the header lines point into its label strings.
    const HeaderChoices choices = ChooseHeaderLines(state);
    std::vector<Fl_Menu_Item> headerLines;
    for (int k = 0; k < 2; ++k)
        if (!choices.labels[k].empty())
            headerLines.push_back(ModuleMenuEntry(choices.labels[k], choices.actions[k], choices.data[k], choices.flags));
    // The end marker is counted too, which is why the later test for real lines asks for a size
    // above 1.
    headerLines.push_back(kMenuEnd);

    const std::string presetsEdit = LangText(Text::kEditSearchPresets);
    const std::vector<SearchPreset>& presets = Settings().searchPresets;
    // Filled completely before the first menu line is built: a growing vector moves its strings
    // and would invalidate label pointers already taken.
    std::vector<std::string> presetNames;
    for (const SearchPreset& preset : presets)
        presetNames.emplace_back(preset.name, strnlen(preset.name, sizeof preset.name));
    std::vector<Fl_Menu_Item> presetLines;
    // The argument is the preset's position in the settings, and it has eight bits in the data
    // word, so positions 0 to 255 fit.
    for (std::size_t k = 0; k < presetNames.size(); ++k)
        presetLines.push_back(ModuleMenuEntry(presetNames[k], cb_startSearch,
                                        ModuleActionData(segment, module, static_cast<int>(k)), 0));
    // Added after the presets whatever their number, so the submenu has an entry even when none
    // are defined.
    presetLines.push_back(ModuleMenuEntry(presetsEdit, cb_editCommonSearch, nullptr, 0));
    presetLines.push_back(kMenuEnd);

    const std::array<std::string, 4> filterTexts = {LangText(Text::kFilter), LangText(Text::kHighlight),
                                                    LangText(Text::kHide), LangText(Text::kRemoveFilter)};
    // Paired with the texts by position; a change to the order of one array must be made in the
    // other as well.
    const std::array<int, 4> filterKinds = {kFilterShowOnly, kFilterHighlight4, kFilterHide, kFilterRemove};
    std::vector<Fl_Menu_Item> filterLines;
    for (std::size_t k = 0; k < filterTexts.size(); ++k)
        filterLines.push_back(ModuleMenuEntry(filterTexts[k], cb_filter, ModuleActionData(segment, module, filterKinds[k]), 0));
    filterLines.push_back(kMenuEnd);

    const std::array<std::string, 3> iPortTexts = {LangText(Text::kSynchroniseIPortData), LangText(Text::kReadAgain),
                                                   LangText(Text::kWriteIPortData)};
    // Reading and writing disappear for a module without devices, whereas the synchronise line
    // depends on type and firmware date instead.
    const int devicesShown = state.devices ? 0 : FL_MENU_INVISIBLE;
    std::vector<Fl_Menu_Item> iPortLines = {
        ModuleMenuEntry(iPortTexts[0], cb_iPortSync, data,
                  ModuleSyncsIPortList(type, state.identity.firmwareDate) ? 0 : FL_MENU_INVISIBLE),
        ModuleMenuEntry(iPortTexts[1], cb_iPortRead, data, devicesShown),
        ModuleMenuEntry(iPortTexts[2], cb_iPortWrite, data, devicesShown),
        kMenuEnd,
    };

    const std::string header = ModuleMenuHeader(segment, module, flags, state.pending);
    // The entries below pick their text by index, and the menu shows them in another order: 17 and
    // 18 come right after the header. Append new texts at the end, or renumber the entry calls.
    const std::array<std::string, 19> texts = {
        LangText(Text::kReadModule), LangText(Text::kProgramAsModule), LangText(Text::kCopyModule), LangText(Text::kPasteModule), LangText(Text::kSearchPresets), LangText(Text::kCommand),
        LangText(Text::kStatus), LangText(Text::kAnalogueStatus), LangText(Text::kBusMonitor), kIPortLabel, LangText(Text::kChangeId), LangText(Text::kRemoveModuleFromProject),
        LangText(Text::kDeleteModule), LangText(Text::kRestartModule), LangText(Text::kSearchModuleById), LangText(Text::kReadLightScenes), LangText(Text::kExportAsDBase),
        LangText(Text::kLedOutputs), LangText(Text::kTPortAndKeypad)};
    const bool offline = !state.connected;
    const bool programmable = IsProgrammableType(type);
    // Type 33 shows why this is separate from programmable: it can be programmed and copied, but
    // its status entries are greyed and its light scene entry is hidden.
    const bool withStatus = !IsCouplerOrInterfaceType(type);
    // Online the project's copy must be in step with the module, otherwise an outdated
    // configuration would be copied; offline the project's data is all there is.
    const bool copyActive = programmable && !state.scanning && !state.Has(kBusyOrDouble) &&
                            (state.Has(ModuleFlag::kInStep) || offline);
    // Allowed offline too, since cb_pasteModule then rebuilds the record. A running module read
    // blocks it even if that read concerns another module.
    const bool pasteActive = programmable && state.clipboardFilled && !state.scanning && !state.readScanRunning &&
                             !state.Has(kBusyOrDouble);
    constexpr std::uint32_t kCommandBits = kBusyOrDouble | ModuleFlag::kDoubleIdUnsettled | ModuleFlag::kPresent;
    // The same exact comparison as in ProgramActive, with an unsettled double serial as a further
    // bit that must be clear.
    const bool commandActive = !state.scanning && (flags & kCommandBits) == ModuleFlag::kPresent;
    const int statusFlags = Inactive(state.Has(ModuleFlag::kOtherComponentAnswered) || offline || !withStatus);
    const bool iPortShown = Settings().showIPortMenu && state.identity.SupportsIPort() &&
                            !state.Has(ModuleFlag::kOtherComponentAnswered);
    // Needs firmware from kFirstWithReboot on, and beyond that the same conditions as deleting.
    const bool rebootActive = state.identity.firmwareDate >= kFirstWithReboot && state.connected &&
                              state.DeleteActive();
    // The divider is set in either case and combined with greying or hiding, depending on whether
    // the type has a status.
    const int lightSceneFlags =
        FL_MENU_DIVIDER | (withStatus ? Inactive(!state.ReadActive()) : FL_MENU_INVISIBLE);
    const bool withHeaderLines = headerLines.size() > 1;
    // The views a user looks for by name; the last one shown closes their group.
    const bool tPort = state.identity.HasTPort();
    // The lamps entry carries the divider only when no TPort entry follows it, so the group is
    // closed once: with both shown, the line stands after the TPort entry.
    const int lampsFlags = state.identity.HasLamps() ? (tPort ? 0 : FL_MENU_DIVIDER) : FL_MENU_INVISIBLE;
    const int tPortFlags = tPort ? FL_MENU_DIVIDER : FL_MENU_INVISIBLE;
    // Captures the texts by reference, so the labels point into the array above and not into a
    // copy that ends with the call.
    auto entry = [&texts](int k, Fl_Callback* action, void* value, int entryFlags) {
        return ModuleMenuEntry(texts[static_cast<std::size_t>(k)], action, value, entryFlags);
    };
    // For entries with FL_SUBMENU_POINTER, FLTK takes the data as the address of another item
    // array. The header does so only if it has lines; otherwise its data is null and it is a plain
    // title.
    Fl_Menu_Item items[] = {
        ModuleMenuEntry(header, IgnoreModuleMenuChoice, withHeaderLines ? headerLines.data() : nullptr,
                  FL_MENU_DIVIDER | (withHeaderLines ? FL_SUBMENU_POINTER : 0)),
        entry(17, OpenModuleViewChoice, ModuleActionData(segment, module, kLampsViewKind), lampsFlags),
        entry(18, OpenModuleViewChoice, ModuleActionData(segment, module, kTPortViewKind), tPortFlags),
        entry(0, cb_readModule, data, Inactive(!state.ReadActive())),
        entry(1, cb_programModule, data, Inactive(!state.ProgramActive())),
        entry(2, cb_copyModule, data, Inactive(!copyActive)),
        entry(3, cb_pasteModule, data, FL_MENU_DIVIDER | Inactive(!pasteActive)),
        entry(4, IgnoreModuleMenuChoice, presetLines.data(), FL_SUBMENU_POINTER),
        entry(5, cb_command, data, Inactive(!commandActive)),
        entry(6, cb_status, data, statusFlags),
        entry(7, cb_statusAnalog, data, statusFlags),
        entry(8, IgnoreModuleMenuChoice, filterLines.data(), FL_SUBMENU_POINTER | FL_MENU_DIVIDER),
        entry(9, IgnoreModuleMenuChoice, iPortLines.data(), FL_SUBMENU_POINTER | (iPortShown ? 0 : FL_MENU_INVISIBLE)),
        entry(10, cb_changeModuleId, data, Inactive(state.scanning || state.Has(kBusy))),
        entry(11, cb_removeModule, data, Inactive(state.scanning || state.Has(kBusyOrDouble))),
        entry(12, cb_deleteModule, data, Inactive(!state.DeleteActive())),
        entry(13, cb_rebootModule, data, Inactive(!rebootActive)),
        entry(14, cb_pingModule, data, Inactive(offline)),
        entry(15, cb_readModuleLightscene, data, lightSceneFlags),
        entry(16, cb_dbfExport, data, 0),
        kMenuEnd,
    };
    // Labels, submenus and choices are locals of this function, so the popup has to be finished
    // with them when this call returns.
    PopUpRowMenu(items, x, y);
}

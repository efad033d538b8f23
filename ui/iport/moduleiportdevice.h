// moduleiportdevice.h — the view of one I-Port device slot: its type, its state and the pages of the device's records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "database/iport/dkqdevicedata.h"
#include "database/iport/iportdevicerecords.h"
#include "ui/displayeditor/displaydeviceview.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Scroll;
class Fl_Widget;
class Fl_Window;
class KIVIndexChoice;
class KIVIndexedInput;
class KIVInput;
class KIVLabel;
class KIVMultilineInput;
class KIVOutput;
class KIVProgressBar;
class ViewStore;
class WKxBEditor;
template <typename Records>
class FieldBindings;

// Page values of the page choice; each stands for one page group.
enum IPortDevicePage : int {
    kGeneralPage = 0,
    kKeyTablePage = 1,
    kChannelPage = 2,
    kModesPage = 3,
    kDisplayPage = 4,
    kDaliPage = 5,
    kColourPage = 6,
    kRadioPage = 7,
    kCommandPage = 8,
    kFlashDumpPage = 9,
};
inline constexpr int kIPortDevicePages = 10;
inline constexpr int kIPortChannels = 12;
inline constexpr int kIPortFunctionRows = 3;

// The five words a device's type fixes (the device-type table).
struct IPortDeviceTraits {
    std::uint32_t optionMask = 0;
    std::uint32_t partFlags = 0;
    int outputs = 0;
    int inputs = 0;
    int keys = 0;
};

// The widgets of the general settings page.
struct GeneralSettingsWidgets {
    KIVIndexChoice* keyMode = nullptr;            // bytes 4-7
    Fl_Check_Button* keyOption = nullptr;         // byte 9
    Fl_Check_Button* hintOption = nullptr;        // byte 12
    KIVIndexChoice* twoWay = nullptr;             // byte 8
    std::array<KIVIndexChoice*, kIPortFunctionRows> function{};   // bytes 13-15
    std::array<KIVIndexChoice*, kIPortFunctionRows> step{};       // bytes 18 + 4k
    std::array<KIVIndexChoice*, kIPortFunctionRows> count{};      // bytes 19 + 4k
    std::array<KIVOutput*, kIPortFunctionRows> target{};          // bytes 16 + 4k, 17 + 4k
    KIVIndexChoice* debounce = nullptr;           // bytes 28-31
    KIVIndexChoice* inputMode = nullptr;          // bytes 36-39
    KIVIndexChoice* supply = nullptr;             // bytes 32-35
    Fl_Check_Button* inputOption = nullptr;       // byte 40
    std::array<Fl_Check_Button*, 5> options{};    // bits of bytes 42-43, in the option mask's order
    Fl_Check_Button* lateOption = nullptr;        // byte 11
};

// The widgets of one channel row.
struct ChannelRowWidgets {
    KIVIndexedInput* code = nullptr;
    Fl_Group* row = nullptr;
    KIVLabel* number = nullptr;
    KIVOutput* target = nullptr;
    std::array<KIVIndexedInput*, 3> modes{};      // bytes 6, 5 and 7
};

inline constexpr int kIPortEventRows = 6;

// One of the six event rows of the modes page.
struct EventRowWidgets {
    KIVLabel* number = nullptr;
    KIVInput* numberA = nullptr;                  // byte r
    KIVInput* numberB = nullptr;                  // byte 12 + r
    KIVIndexChoice* choice = nullptr;             // byte 6 + r
    KIVIndexedInput* source1 = nullptr;           // byte 18 + r
    KIVIndexedInput* source2 = nullptr;           // byte 24 + r
};

// The value-source section of the modes page.
struct ValueSourceWidgets {
    KIVIndexChoice* variable = nullptr;           // byte 0 bits 0-3
    Fl_Check_Button* fromVariable = nullptr;      // byte 3 = 0
    KIVIndexChoice* kind = nullptr;               // byte 0 bits 6-7
    Fl_Check_Button* fromKind = nullptr;          // byte 3 = 1
    KIVIndexChoice* dependent = nullptr;          // byte 0 bits 4-5
    KIVIndexChoice* byte1 = nullptr;              // type 31 only
    KIVIndexChoice* byte2 = nullptr;
    KIVIndexChoice* byte4 = nullptr;
};

// The widgets of the modes page.
struct ModesWidgets {
    std::array<KIVIndexChoice*, 2> ranges{};      // bytes 0-3 and 4-7
    KIVIndexChoice* frequency = nullptr;          // bytes 0-3
    KIVIndexChoice* outputMode = nullptr;         // bytes 4-7
    std::array<KIVInput*, 8> dmx{};               // bytes 4-19, two bytes each
    KIVIndexedInput* timeZone = nullptr;          // bytes 0-11
    KIVIndexChoice* threeWay = nullptr;           // byte 0 while the device is present
    KIVIndexChoice* firstNumber = nullptr;        // byte 0
    KIVIndexChoice* secondNumber = nullptr;       // byte 1
    std::array<Fl_Box*, 2> numberUnits{};         // the texts right of the two numeric choices
    std::array<EventRowWidgets, kIPortEventRows> events{};
    ValueSourceWidgets source;
};

// The DALI gateway page: the gear table and the four command boxes.
struct DaliGatewayWidgets {
    Fl_Button* read = nullptr;
    KIVOutput* count = nullptr;
    Fl_Scroll* table = nullptr;
    KIVIndexChoice* deleteKind = nullptr;         // short address, group, broadcast
    KIVInput* deleteNumber = nullptr;
    KIVIndexChoice* groupKind = nullptr;          // short address, broadcast
    KIVInput* groupNumber = nullptr;
    KIVIndexChoice* groupOperation = nullptr;     // add, remove
    KIVInput* groupField = nullptr;
    KIVIndexChoice* fadeSetting = nullptr;        // fade time, fade rate
    KIVInput* fadeValue = nullptr;
    KIVIndexChoice* fadeKind = nullptr;           // short address, group, broadcast
    KIVInput* fadeNumber = nullptr;
    KIVIndexChoice* levelKind = nullptr;          // short address, group
    KIVInput* levelNumber = nullptr;
    KIVIndexChoice* levelAction = nullptr;        // none, off, maximum, identify blink
};

inline constexpr int kColourMappingRows = 12;

// The colour mapping page: bytes 0-12 of the extended settings.
struct ColourMappingWidgets {
    KIVIndexChoice* mapping = nullptr;
    std::array<KIVIndexChoice*, kColourMappingRows> rows{};
};

inline constexpr int kRadioDeviceRows = 5;

struct RadioRowWidgets {
    Fl_Group* row = nullptr;
    Fl_Box* eep = nullptr;
    Fl_Box* id = nullptr;
    Fl_Button* remove = nullptr;
    Fl_Box* manufacturer = nullptr;
    KIVProgressBar* level = nullptr;
    Fl_Box* assignments = nullptr;
};

// The radio devices page.
struct RadioWidgets {
    Fl_Button* read = nullptr;
    std::array<RadioRowWidgets, kRadioDeviceRows> rows{};
    KIVIndexChoice* teachInKind = nullptr;
    Fl_Check_Button* teachInOption = nullptr;    // settings byte 44
    Fl_Button* teachIn = nullptr;
};

// The device-command and flash-dump pages.
struct DeviceCommandWidgets {
    Fl_Box* value = nullptr;
    Fl_Button* run = nullptr;
    KIVInput* flashAddress = nullptr;
    KIVMultilineInput* flashData = nullptr;
};

// One key row of the key-command page.
struct KeyRowWidgets {
    Fl_Check_Button* key = nullptr;                 // bit of byte 1
    KIVInput* name = nullptr;
    std::array<Fl_Check_Button*, 3> events{};       // bits of bytes 2, 3 and 4
    std::array<KIVInput*, 3> texts{};
    std::array<KIVOutput*, 3> times{};              // the event's switching times; a click edits them
};

// The widgets of the key-command page.
struct KeyTableWidgets {
    Fl_Check_Button* firstOption = nullptr;         // byte 5
    Fl_Check_Button* secondOption = nullptr;        // byte 6
    Fl_Button* holidays = nullptr;
    Fl_Button* secondCalendar = nullptr;
    KIVIndexChoice* table = nullptr;                // byte 0
    Fl_Button* clearAll = nullptr;
    std::array<KeyRowWidgets, 8> rows{};
};

class ModuleIPortDevice : public DisplayDeviceView {
public:
    ModuleIPortDevice();
    ~ModuleIPortDevice() override;
    ModuleIPortDevice(const ModuleIPortDevice&) = delete;
    ModuleIPortDevice& operator=(const ModuleIPortDevice&) = delete;

    // Clearing the mark offline on a changed view (a discard, a refused store) reloads the working copies.
    void SetChanged(bool changed) override;

    void Load(int segment, int module, int slot, int mode) override;
    void SaveContent(bool toClipboard) override;

    // Re-reads the working copies of the device of `type` and rebuilds the page choice and pages.
    void BuildPages(int type, int mode);
    // Shows the page of the value and hides the others; a hidden page keeps its edits.
    void ShowPage(int page);
    // The page choice as the user chose it.
    void PageChosen();
    void OpenBinarySensorView();
    // The type field's action: another type for the slot, offline only.
    void PickDeviceType();
    // Fills the pick list with the device types; false (nothing filled) while online.
    bool FillDeviceTypeList();

    // Display page of the display key panels: built once for the device type, loaded in the mode.
    void BuildDisplayEditor(bool present, int mode);

    // General settings page.
    void BuildGeneralSettings(bool withWidgets);
    void ShowGeneralSettings(bool on);
    void CollectGeneralSettings();
    void UpdateFunctionRow(int row, bool withText);
    void PickRowTarget(int row);

    // Channel list page.
    void BuildChannelList(bool present);
    void ShowChannelList(bool show);
    void CollectChannelList();
    void UpdateChannelRow(int channel);
    void OnChannelCodeClicked(int channel);
    void OnChannelModeClicked(KIVIndexedInput& field, int channel);
    void OnChannelTargetClicked(int channel);
    // The lines of the channel's code pick list.
    void FillChannelCodeList(int channel);

    // Modes page.
    void BuildModesPanel(bool present);
    void ShowModesPanel(bool show);
    void CollectModesPanel();
    void OnTimeZoneClicked();
    void OnDmxChannelInput(KIVInput& field);
    void OnEventSourceClicked(KIVIndexedInput& field);
    void OnVariableChoice();
    void OnSourceSwitch(Fl_Check_Button& clicked);
    // Refills the dependent choice for the value kind and selects its first item.
    void OnValueKindChoice();

    // DALI gateway page.
    void BuildDaliGatewayPanel(bool present);
    void ShowDaliGatewayPanel(bool show);
    // Shows the gear list the gateway device holds.
    void RefreshBitTable();
    Fl_Group* GetOrAddGearRow(int i);
    void OnReadGearList();
    void OnDaliGatewayCommandButton(int code);
    // Hides the choice's number field while broadcast is chosen.
    void OnDaliAddressKindChoice(KIVIndexChoice& choice);
    void OnDeleteShortAddressButton();
    void OnGroupMembershipButton();
    void OnFadeButton();
    void OnLevelChoice();

    // Colour mapping page.
    void BuildColourMappingPanel(bool present);
    void ShowColourMappingPanel(bool show);
    void CollectColourMappingPanel();
    FieldBindings<IPortExtSettingsRecord> ColourFields();
    void OnColourMappingChoice();
    void UpdateColourMappingRows();

    // Radio devices page and teach-in.
    void BuildRadioDevicesPanel(bool present);
    void ShowRadioDevices(bool show, bool reload);
    // Step 0 asks the gateway for its list; steps 1-4 are the gateway's teach-in reports.
    void ShowTeachInMessage(int step);
    void OnDeleteRadioDevice(int row);
    void OnStartTeachIn();
    void StartTeachIn(int kind, bool withPopup);
    void CloseTeachInPopup();
    // The levels of the rows shown, read from the gateway device.
    void ShowRadioLevels();
    // The time-out that reads the levels once the gateway had time to answer.
    static void RadioLevelsDue(void* view);
    int PendingTeachIn() const { return pendingTeachIn_; }
    Fl_Window* TeachInPopup() const { return teachInPopup_; }

    // Device command and flash dump pages.
    void ShowDeviceCommandPanel(bool show);
    void OnDeviceCommandButton();
    void ShowFlashDumpPanel(bool show);
    void CollectFlashDump();
    // Key-command page.
    void BuildKeyTables(bool withWidgets);
    void ShowKeyTables(bool on);
    void CollectKeyTables();
    // kind: 0-2 an event of the key, 4 the key itself.
    void OnKeyCheckToggled(int key, int kind);
    // Cuts the edited field so the key texts fit their area.
    void LimitKeyTexts(KIVInput& edited);
    void PackKeyTexts();
    void EditSwitchingTimes(int key, int event);
    std::string FormatSwitchingTimes(int key, int event) const;
    void ClearKeyTables();
    // mode 0: the holiday table; 1: the second calendar.
    void EditCalendar(int mode);

    int Slot() const { return slot_; }
    int DeviceType() const override { return type_; }
    const IPortDeviceTraits& Traits() const { return traits_; }
    std::uint32_t DeviceStateBits() const { return state_; }
    // The group of a page value, or null.
    Fl_Group* PageGroup(int page) const;

    KIVIndexedInput* typeField = nullptr;
    KIVOutput* stateField = nullptr;
    KIVIndexChoice* pageChoice = nullptr;
    Fl_Button* binarySensorButton = nullptr;
    Fl_Box* noSettingsNote = nullptr;   // in place of the pages of a device that has none
    GeneralSettingsWidgets general;
    std::array<ChannelRowWidgets, kIPortChannels> channelRows{};
    ModesWidgets modes;
    DaliGatewayWidgets dali;
    ColourMappingWidgets colours;
    RadioWidgets radio;
    DeviceCommandWidgets command;
    KeyTableWidgets keyTables;
    WKxBEditor* displayEditor = nullptr;

    IPortSettingsRecord settings{};
    IPortExtSettingsRecord extSettings{};
    IPortExtendedBlockRecord keyBlock{};
    std::array<IPortChannelRecord, kIPortChannels> channels{};
    DkqBlockRecord flashBlock;

private:
    void ShowDeviceState();
    // Empties the group of a page the device does not have; true when the page is to be built.
    bool BeginPageBuild(int page, bool present);
    // Hides the page or shows it and marks it loaded, collecting it first when it was loaded.
    // True when the shown page is to be loaded.
    bool TogglePage(int page, bool show, bool built);
    void ReadTraits(int type);
    void ReadRecords(int mode);
    void AddPageItems();
    void StoreRecords(ViewStore& store, bool& closeDeviceViews);
    void FillGeneralChoices();
    FieldBindings<IPortSettingsRecord> GeneralFields();
    void BindFunctionRows(FieldBindings<IPortSettingsRecord>& fields);
    void BindOptionBoxes(FieldBindings<IPortSettingsRecord>& fields);
    bool IsInputChannel(int channel) const { return channel >= traits_.outputs; }
    int ChannelCount() const { return traits_.outputs + traits_.inputs; }
    void LoadModesSections();
    FieldBindings<IPortExtSettingsRecord> ModesFields();
    void ShowTimeZone();
    void BuildEventRows(class PageBuilder& build, int x, int y);
    void BindEventRows(FieldBindings<IPortExtSettingsRecord>& fields);
    void BuildValueSource(class PageBuilder& build, int x, int y);
    void BuildKeyRow(class PageBuilder& build, int key, int x, int y);
    void LoadKeyTables();
    FieldBindings<IPortExtendedBlockRecord> KeyTableFields();
    void ShowSwitchingTimes(int key, int event);
    void FillValueSourceChoices();
    void FillDependentChoice(bool pair);
    void BindValueSource(FieldBindings<IPortExtSettingsRecord>& fields);
    void ShowSourceSwitches();
    void BuildDeviceCommandPages(bool commandPage, bool flashPage);
    void FillRadioRow(int row, bool online);
    FieldBindings<IPortSettingsRecord> RadioFields();
    void BuildTeachInPopup(int kind);
    // The gateway's list and levels, read again after a teach-in or a delete.
    bool StartRadioTransfer(int subKind, std::uint32_t option, std::int32_t value);

    // A picked type goes into the model at once; the device it replaced is held here until a
    // store keeps the pick or a discard puts the device back.
    void HoldDeviceBeforePick();
    void PutBackDeviceBeforePick();

    int slot_ = -1;
    int type_ = 255;
    bool typePicked_ = false;
    std::unique_ptr<IPortDeviceData> deviceBeforePick_;
    IPortDeviceTraits traits_{};
    std::uint32_t state_ = 0;
    std::array<Fl_Group*, kIPortDevicePages> pages_{};
    std::array<bool, kIPortDevicePages> loaded_{};
    bool radioShown_ = false;
    int pendingTeachIn_ = -1;
    Fl_Window* teachInPopup_ = nullptr;
};

PoolGroup* MakeModuleIPortDevice();

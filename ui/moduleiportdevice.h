// moduleiportdevice.h — the view of one I-Port device slot: its type, its state and the pages of the device's records.
#pragma once

#include <array>
#include <cstdint>

#include "database/iportdevicerecords.h"
#include "kivelements/poolgroup.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Widget;
class KIVIndexChoice;
class KIVIndexedInput;
class KIVInput;
class KIVLabel;
class KIVOutput;
class WKxBEditor;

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

class ModuleIPortDevice : public PoolGroup {
public:
    ModuleIPortDevice();

    void Load(int segment, int module, int slot, int mode) override;
    void SaveContent(bool toClipboard) override;

    // Re-reads the working copies of the device of `type` and rebuilds the page choice and pages.
    void BuildPages(int type, int mode);
    // Shows the page of the value and hides the others; a hidden page keeps its edits.
    void ShowPage(int page);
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
    void OnValueKindChoice(bool markChanged);

    int Slot() const { return slot_; }
    int DeviceType() const { return type_; }
    const IPortDeviceTraits& Traits() const { return traits_; }
    std::uint32_t DeviceStateBits() const { return state_; }
    // The group of a page value, or null.
    Fl_Group* PageGroup(int page) const;

    KIVIndexedInput* typeField = nullptr;
    KIVOutput* stateField = nullptr;
    KIVIndexChoice* pageChoice = nullptr;
    Fl_Button* binarySensorButton = nullptr;
    GeneralSettingsWidgets general;
    std::array<ChannelRowWidgets, kIPortChannels> channelRows{};
    ModesWidgets modes;
    WKxBEditor* displayEditor = nullptr;

    IPortSettingsRecord settings{};
    IPortExtSettingsRecord extSettings{};
    IPortExtendedBlockRecord keyBlock{};
    std::array<IPortChannelRecord, kIPortChannels> channels{};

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
    // A copy needs a device of the view's type in the clipboard module to land in.
    void HoldTypeInClipboard();
    void StoreRecords(int targetSegment, int targetModule, bool toClipboard, bool& closeDeviceViews);
    void LoadFunctionRows();
    void CollectFunctionRows();
    bool IsInputChannel(int channel) const { return channel >= traits_.outputs; }
    int ChannelCount() const { return traits_.outputs + traits_.inputs; }
    void LoadModesSections();
    void CollectModesSections();
    void BuildEventRows(class PageBuilder& build, int x, int y);
    void LoadEventRows();
    void CollectEventRows();
    void BuildValueSource(class PageBuilder& build, int x, int y);
    void LoadValueSource();
    void CollectValueSource();

    int slot_ = -1;
    int type_ = 255;
    IPortDeviceTraits traits_{};
    std::uint32_t state_ = 0;
    std::array<Fl_Group*, kIPortDevicePages> pages_{};
    std::array<bool, kIPortDevicePages> loaded_{};
};

PoolGroup* MakeModuleIPortDevice();

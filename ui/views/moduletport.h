// moduletport.h — the T-Port view: the device on a module's T-Port, its options, the keypad picture with the extra key, and the value display of four keypads.
#pragma once

#include <cstdint>

#include "database/moduleareas.h"
#include "database/parameterrecords.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Check_Button;
class Fl_Group;
class KeyboardDisplay;
class KIVIndexChoice;
class KIVIndexedInput;
class KIVInput;
class KIVLabel;
class KIVOutput;

inline constexpr int kNoTPortSource = 255;

// What the view's option and value-display fields show.
struct TPortRecords {
    PortRecord port;
    TPortSettings settings;
};

class ModuleTPort : public PoolGroup {
public:
    ModuleTPort();

    void Load(int segment, int module, int subIndex, int mode) override;
    // A delete shows the defaults without marking them as a change to store.
    bool DeleteMarksChanged() const override { return false; }
    void SaveContent(bool toClipboard) override;

    // Options and value display as the device code in the device field asks.
    void UpdateDeviceWidgets();
    void FillSettingsSources();
    // The unit of the value display from its source, or from the unit choice; -1 none.
    void UpdateSettingsUnit(bool fromSource);
    // The value kind a source code reads in on this module; -1 none.
    int SourceKind(int code) const;
    // Whether the source the code names holds nothing the display could show.
    bool SourceUnused(int code) const;

    void OpenDeviceList();
    void OnDevicePicked();
    void OnSourceChanged();
    void OnStartOrStepChanged();
    void OnUnitChanged();

    KIVIndexedInput* device = nullptr;
    KeyboardDisplay* keypad = nullptr;
    Fl_Check_Button* enabledOption = nullptr;   // shows port configuration byte 4 inverted
    KIVIndexChoice* optionChoice = nullptr;
    Fl_Group* valueFrame = nullptr;
    KIVIndexChoice* source = nullptr;
    Fl_Check_Button* firstOption = nullptr;
    KIVLabel* warning = nullptr;
    Fl_Check_Button* secondOption = nullptr;
    KIVOutput* endValue = nullptr;
    KIVInput* step = nullptr;
    KIVInput* start = nullptr;
    KIVIndexChoice* unit = nullptr;

    PortRecord port{};
    TPortMapping mapping{};
    TPortSettings settings{};
    int displayUnit = 1;

private:
    void BindFields();
    bool NewerSources() const;
    std::int32_t firmware_ = 0;
    int hardwareType_ = 0;
    bool scaling_ = false;   // the configuration word's step bit, as the percent values read
    int previousUnit_ = 1;
    FieldBindings<TPortRecords> fields_;
};

PoolGroup* MakeModuleTPort();

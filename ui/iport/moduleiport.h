// moduleiport.h — the view of a module's I-Port: mode and options, the access-code grid and the five device slots.
#pragma once

#include <array>

#include "database/parameterrecords.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class KIVChoice;
class KIVIndexChoice;
class KIVInput;
class KIVLabel;

inline constexpr int kIPortDeviceSlots = 5;

// What the fields of the I-Port view show: the settings and the access codes.
struct IPortShown {
    IPortSettings settings;
    IPortCodes codes{};
};

class ModuleIPort : public PoolGroup {
public:
    ModuleIPort();

    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    // Shows the options of the mode (15, 5, 3 or 2) and hides the others.
    void ShowModeWidgets(int mode);
    // The mode choice or the code-grid box as the user changed it: the view is changed.
    void ModeChosen();
    void CodeGridToggled();
    // Opens the view of the device in the slot.
    void OpenDeviceSlot(int slot);
    // Refuses a field that holds no code and no code in the making, and empties it.
    void CheckCodeInput(KIVInput& field);
    // Asks the module for its device list; offline nothing happens.
    void RequestDeviceList();

    Fl_Check_Button* invertedOption = nullptr;   // byte 14, set when the byte is 0
    Fl_Check_Button* lateOption = nullptr;       // byte 13
    KIVIndexChoice* modeChoice = nullptr;
    KIVChoice* mode5Choice = nullptr;            // byte 5
    KIVChoice* mode3Choice = nullptr;            // byte 4
    KIVChoice* mode2Choice = nullptr;            // byte 2
    Fl_Check_Button* mode2Option = nullptr;      // byte 1
    Fl_Check_Button* codeGridOption = nullptr;   // byte 3
    Fl_Group* codeGrid = nullptr;
    std::array<KIVInput*, 12> codeFields{};
    Fl_Box* deviceFrame = nullptr;
    std::array<KIVLabel*, kIPortDeviceSlots> deviceStates{};
    std::array<Fl_Button*, kIPortDeviceSlots> deviceButtons{};
    Fl_Button* deviceListButton = nullptr;

private:
    void BuildCodeGrid();
    void BuildDeviceRows();
    void BindFields();
    void LoadSettings(int sourceSegment, int sourceModule, int mode);
    void LoadDeviceList();
    IPortShown Collect() const;

    FieldBindings<IPortShown> fields_;
    // Bytes 6 to 12 name nothing on the screen; they go back as the module gave them.
    IPortSettings loaded_{};
};

PoolGroup* MakeModuleIPort();

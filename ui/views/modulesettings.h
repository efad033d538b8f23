// modulesettings.h — the module settings view (kind 19): configuration bits, mains frequency, password, groups and status receivers.
#pragma once

#include <cstdint>
#include <optional>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/commandeditor/commandtarget.h"

class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Hold_Browser;
class KIVChoice;
class KIVOutput;

class ModuleSettings : public PoolGroup {
public:
    ModuleSettings();

    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    void OnActiveToggled();
    void OnReceiverChoice(bool markChanged);
    void ReceiverChosen();
    void AddGroup();
    void RemoveGroup();
    void EditGroupName();
    void AddReceiver();
    void RemoveReceiver();

    // The groups and receivers as the view holds them, to be stored by SaveContent.
    const SettingsRecord& Groups() const { return groups_; }
    const StatusReceivers& Receivers() const { return receivers_; }

    Fl_Check_Button* active = nullptr;        // bit 0x20
    Fl_Check_Button* option1 = nullptr;       // bit 0x01
    Fl_Check_Button* option2 = nullptr;       // bit 0x02
    KIVChoice* condition = nullptr;           // bits 0x04 and 0x08
    KIVOutput* mains = nullptr;
    Fl_Check_Button* inverted = nullptr;      // bit 0x40, set while the bit is clear
    KIVOutput* password = nullptr;
    Fl_Hold_Browser* groupList = nullptr;
    Fl_Button* addGroupButton = nullptr;
    Fl_Button* removeGroupButton = nullptr;
    Fl_Choice* receiverChoice = nullptr;
    Fl_Hold_Browser* receiverList = nullptr;
    Fl_Button* addReceiverButton = nullptr;
    Fl_Button* removeReceiverButton = nullptr;

private:
    void BindConfigWord();
    void ApplyActiveState();
    // The number chosen in the target dialog; none when cancelled or nothing was chosen.
    std::optional<std::uint8_t> PickTarget(std::uint8_t groupFlag, TargetMode mode);
    void ShowMains(std::uint32_t word);
    void ShowPassword();
    void LoadReceivers(int sourceSegment, int sourceModule);
    void FillGroupList();
    void FillReceiverList();
    std::uint32_t CollectConfigWord() const;
    bool NeedsPasswordNotice() const;

    // The six bits of the configuration word the view shows; the others go back as they were.
    FieldBindings<std::uint32_t> wordFields_;
    std::uint32_t configWord_ = 0;
    SettingsRecord groups_{};
    StatusReceivers receivers_{};
    bool takesReceivers_ = false;
};

PoolGroup* MakeModuleSettings();

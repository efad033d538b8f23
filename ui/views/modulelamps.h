// modulelamps.h — the LED outputs view: what each of a module's twelve status LEDs shows, and in which states.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/services/toolwindows.h"

class Fl_Button;
class Fl_Group;
class KIVIndexedInput;
class KIVLabel;
class KIVOutput;

inline constexpr int kLampCountShown = 12;
inline constexpr int kLampNotInUse = 255;

struct LampRowWidgets {
    KIVIndexedInput* source = nullptr;
    Fl_Group* group = nullptr;   // everything but the source; inactive while the LED is not in use
    KIVLabel* number = nullptr;
    KIVOutput* target = nullptr;
    Fl_Button* comment = nullptr;
    std::array<KIVIndexedInput*, 3> states{};   // record bytes 6, 5 and 7
};

// What the LED rows show: each LED's record, and whether it was read; a row whose record the
// module lacks keeps what it showed.
struct LampsShown {
    std::array<LampRecord, kLampCountShown> lamps{};
    std::array<bool, kLampCountShown> read{};
};

// The source codes the pick list offers for an LED whose source module keeps that many logic sums.
std::vector<int> LampSourceCodes(int sumCount);

class ModuleLamps : public PoolGroup {
public:
    ModuleLamps();

    // Mode 0 the module, 2 the clipboard module, 4 every LED unused (comments cleared, with undo).
    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    void FillSourceList(int lamp);
    void OnSourceClicked(int lamp);
    void OnSourceChosen(int lamp);
    void OnStateClicked(KIVIndexedInput& field);
    void OnTargetClicked(int lamp);
    void OnCommentClicked(int lamp);
    void LoadLampComment(int lamp, int mode);

    std::array<LampRowWidgets, kLampCountShown> rows{};
    std::array<CommandTargetBytes, kLampCountShown> targets{};   // {0, source segment, source module}
    std::array<std::string, kLampCountShown> comments;

private:
    void BuildRow(int lamp);
    void BindFields();
    // The row's group, target and third state as its source shows them.
    void ShowLampState(int lamp);
    void ShowTarget(int lamp);
    void ShowThirdState(int lamp, int code);

    FieldBindings<LampsShown> fields_;
};

PoolGroup* MakeModuleLamps();

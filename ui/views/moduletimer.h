// moduletimer.h — the timer view: whether the module's periodic timer runs, which key it presses and how often.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Check_Button;
class KIVChoice;
class KIVInput;
class KIVOutput;

// The periods the module can keep, in milliseconds.
inline constexpr std::int32_t kShortestTimerPeriodMs = 300;
inline constexpr std::int32_t kLongestTimerPeriodMs = 6'500'000;

// Hours and minutes as whole numbers, seconds as a decimal number with a point (a comma ends
// it), each read up to the first character that does not belong; the period in milliseconds,
// not yet clamped.
std::int64_t TimerPeriodFromFields(const std::string& hours, const std::string& minutes, const std::string& seconds);

class ModuleTimer : public PoolGroup {
public:
    ModuleTimer();

    // Every mode ends unchanged: the frame marks a paste or cut itself.
    void Load(int segment, int module, int subIndex, int mode) override;
    // A delete shows the defaults without marking them as a change to store.
    bool DeleteMarksChanged() const override { return false; }
    // A running timer needs a key table, a key and a period in range; the user is told which is wrong.
    bool CheckPlausibility() override;
    void SaveContent(bool toClipboard) override;

    // The period the fields give, clamped to what the module keeps; a running timer out of that
    // range never gets here, its save is refused first.
    std::int32_t ReadTime();
    // The fields after the check box follow it.
    void ShowRunning();
    // The check box or the key choices as the user changed them: the view is changed.
    void RunningToggled();
    void KeyChosen();
    // The caption field shows what the chosen key sends.
    void ShowChosenKeyCaption();
    // Opens the key view of the chosen key; nothing while table or key is blank.
    void OpenChosenKey();

    Fl_Check_Button* running = nullptr;
    KIVChoice* tableChoice = nullptr;   // " ", then "A" .. the module's last base key table
    KIVChoice* keyChoice = nullptr;     // " ", "1" .. "8"
    KIVOutput* caption = nullptr;
    KIVInput* hours = nullptr;
    KIVInput* minutes = nullptr;
    KIVInput* seconds = nullptr;

private:
    void BindFields();
    void ShowPeriod(std::uint32_t periodMs);

    FieldBindings<TimerRecord> fields_;
    // The widgets the check box switches, in child order.
    std::array<Fl_Widget*, 8> switched_{};
};

PoolGroup* MakeModuleTimer();

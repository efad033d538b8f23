// modulesums.h — the logic sums view: up to six sums over the module's LEDs, and the key commands each sum triggers.
#pragma once

#include <array>

#include <FL/Enumerations.H>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Light_Button;
class KIVIndexChoice;
class KIVOutput;

inline constexpr int kSumLedCount = 12;
inline constexpr int kSumKeyTable = 2;   // sum n triggers key n of table C
inline constexpr Fl_Color kSumOneSlotColor = 0x02C0FF00;
inline constexpr Fl_Color kSumBothSlotsColor = 0x044BFF00;

struct SumRowWidgets {
    Fl_Check_Button* used = nullptr;
    Fl_Group* group = nullptr;
    KIVOutput* comment = nullptr;
    KIVIndexChoice* operation = nullptr;
    std::array<Fl_Check_Button*, kSumLedCount> leds{};
    Fl_Button* toggleAll = nullptr;
    std::array<Fl_Light_Button*, 3> keyButtons{};   // short press, long press, release
};

// What the view's fields show: the sums and how many of them the module has.
struct SumsShown {
    SumsRecord record;
    int count = 0;
};

class ModuleSums : public PoolGroup {
public:
    ModuleSums();

    // Sums beyond the module's count are hidden; a sum not in use loses its comment (with undo).
    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    void OnSumToggled(int sum);
    void OnCommentClicked(int sum);
    void OnToggleAll(int sum);
    // key: table C x 16 + the sum's index.
    void OnKeyButton(Fl_Light_Button& button, int key);
    // The command of the type on key sum + 1 of table C: its text as tooltip, its slots as colour.
    void ShowKeyCommandOnButton(bool twoSlots, int sum, int type, Fl_Light_Button& button);
    void LoadSumComment(int sum, int mode);

    std::array<SumRowWidgets, kSumCountMax> rows{};

private:
    void BuildRow(int sum);
    void BindRow(int sum);
    int SumCount() const;

    FieldBindings<SumsShown> fields_;
};

PoolGroup* MakeModuleSums();

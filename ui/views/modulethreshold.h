// modulethreshold.h — the threshold view: one register of a module (its source, hysteresis and up to five thresholds) with the commands each threshold sends to two targets.
#pragma once

#include <array>
#include <cstdint>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Button;
class Fl_Group;
class KIVIndexChoice;
class KIVInput;
class KIVOutput;
class ViewStore;

inline constexpr int kThresholdRows = 5;
inline constexpr int kThresholdTargets = 2;
inline constexpr int kNoThresholdUnit = -1;

// Where a threshold's commands live: the key-table key of its entries (slot 0 target 1, slot 1 target 2).
struct ThresholdKeyPlace {
    int table = 0;
    int key = 0;
};
// Registers 0 and 1 share key table 5, registers 2 and 3 key table 6, four keys each; the older
// single register uses table 0 of a module with one key table, else table 1.
ThresholdKeyPlace ThresholdKeyPlaceOf(bool singleRegister, bool singleKeyTable, int reg, int threshold);

// The commands of one threshold towards one target as the view holds them.
struct ThresholdSlot {
    std::uint8_t groupFlag = 0;
    std::uint8_t targetSegment = 0xFF;
    std::uint8_t target = 0xFF;
    KeyCommand above{};   // the key entry's long-press command
    KeyCommand below{};   // the key entry's release command
};

// The register's values as its fields show them: the record is packed, so its 16-bit values are
// copied out and back rather than bound in place.
struct ThresholdValues {
    std::array<std::uint16_t, kThresholdRows> limits{};
    std::array<std::uint16_t, 3> values{};
};

struct ThresholdRow {
    KIVInput* threshold = nullptr;
    Fl_Group* frame = nullptr;
    KIVOutput* comment = nullptr;
    std::array<KIVOutput*, kThresholdTargets> targets{};
    std::array<KIVOutput*, kThresholdTargets> above{};
    std::array<KIVOutput*, kThresholdTargets> below{};
    Fl_Button* testAbove = nullptr;
    Fl_Button* testBelow = nullptr;
    std::array<ThresholdSlot, kThresholdTargets> slots{};
};

class ModuleThreshold : public PoolGroup {
public:
    ModuleThreshold();

    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    int Register() const { return subIndex; }
    int RowCount() const { return singleRegister ? kThresholdRows : kThresholdRows - 1; }
    // Registers the paging offers: four on newer firmware, else one.
    int RegisterCount() const;
    ThresholdKeyPlace KeyPlace(int threshold) const;

    // The unit from the source (or, single register, from the temperature slot), or from the
    // unit choice: every field is converted into it. True when the light unit was left or entered.
    bool ChangeUnit(bool fromSource);
    void FillSourceChoice(int selected);
    void UpdateSourceState();
    void UpdateRowInputs();
    void UpdateBelowLabels(int row);
    // row -1 the register comment.
    void ShowComment(int row, int mode);

    // The edits a click or a change in a field starts.
    void OnSourceChanged();
    void OnUnitChanged();
    void OnHysteresisChanged();
    void OnThresholdChanged(int row);
    void EditComment(int row);
    void EditRegisterComment();
    // A click on a row's field: its data names the field, the row and the slot.
    void RowFieldClicked(int field);
    bool EditTarget(int row, int slot);
    void EditCommand(int row, int slot, bool above);
    // Sends the stored commands of the key (256 + 16 x table + key above, 512 + ... below).
    void TestThreshold(int value);
    void StepRegister(bool forward);

    Fl_Button* previousButton = nullptr;
    Fl_Button* nextButton = nullptr;
    KIVIndexChoice* source = nullptr;
    KIVInput* hysteresis = nullptr;
    KIVInput* valueA = nullptr;
    KIVIndexChoice* unit = nullptr;
    KIVOutput* registerComment = nullptr;
    KIVInput* valueB = nullptr;
    std::array<ThresholdRow, kThresholdRows> rows{};

    int displayUnit = kNoThresholdUnit;
    bool singleRegister = false;
    bool singleKeyTable = false;

private:
    void BuildRow(int i);
    void BindFields();
    // The row's labels and frame as its threshold field shows it.
    void ShowRowState(int i);
    void LoadRowCommands(int i, int keySegment, int keyModule, int mode);
    void ShowSlot(int row, int slot);
    void LabelAbove(int row, const std::string& value);
    std::uint16_t HysteresisRaw() const;
    std::string HysteresisText(std::uint16_t raw) const;
    ThresholdRegisterRecord CollectRecord() const;
    void SaveSlots(ViewStore& store);
    FieldBindings<ThresholdValues> fields_;
    int lastSource_ = 255;
};

PoolGroup* MakeModuleThreshold();

// moduletransponder.h — the transponder view: a module's sixteen transponder codes, the key each one triggers, and learning a code from the bus.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class Fl_Button;
class KIVChoice;
class KIVInput;
class KIVOutput;

inline constexpr int kTransponderRows = 16;
// ValidateCode's results besides 0 (valid or empty) and the length the code should have.
inline constexpr int kTransponderBadCharacter = 1;
// CheckPlausibility's further failures: a code without table or key, a row with no code but other entries.
inline constexpr int kTransponderCodeWithoutKey = 2;
inline constexpr int kTransponderKeyWithoutCode = 3;
// An 8-digit code beginning with FF: the module keeps a 6-digit code in the same bytes, so it
// would read only the last 6 digits.
inline constexpr int kTransponderUnkeptCode = 4;

using TransponderCodes = std::array<TransponderCode, kTransponderRows>;

struct TransponderRowWidgets {
    KIVOutput* comment = nullptr;
    KIVInput* code = nullptr;
    Fl_Button* learn = nullptr;
    KIVChoice* table = nullptr;   // " ", then "A" .. the module's last base key table
    KIVChoice* key = nullptr;     // " ", "1" .. "8"
    KIVOutput* caption = nullptr;
};

class ModuleTransponder : public PoolGroup {
public:
    ModuleTransponder();
    // A view that dies while it learns ends the learning, so no code waits for it.
    ~ModuleTransponder() override;

    // The changed mark is left as it is in every mode.
    void Load(int segment, int module, int subIndex, int mode) override;
    // A delete shows the defaults without marking them as a change to store.
    bool DeleteMarksChanged() const override { return false; }
    bool CheckPlausibility() override;
    void SaveContent(bool toClipboard) override;

    // Receive thread: a transponder telegram of (segment, module) for the view that learns. No widget is touched.
    static void TakeReceivedCode(int segment, int module, std::span<const std::uint8_t> telegram);

    // Normalises the row's code (upper case, cut to the length the firmware keeps): 0 valid or
    // empty, kTransponderBadCharacter (the field is emptied), or the length it should have.
    // Unless silent, a failure is explained in a notice.
    int ValidateCode(int row, bool silent);
    bool LongCodesAllowed() const;

    void OnCodeEdited(int row);
    void OnKeyChosen(int row);
    void OnLearnClicked(int row);
    void OpenRowKey(int row);
    void EditComment(int row);
    void ShowComment(int row, int mode);
    void ShowCaption(int row);
    // The learn timer's step: a received code goes into the learning row. True while the row still waits.
    bool TakeLearntCode();

    std::array<TransponderRowWidgets, kTransponderRows> rows{};
    int learningRow = -1;

private:
    void BuildRow(int row);
    void BindFields();
    void ShowLearnIdle(int row);
    void StopLearning();

    FieldBindings<TransponderCodes> fields_;
};

PoolGroup* MakeModuleTransponder();

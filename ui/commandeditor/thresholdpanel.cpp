// thresholdpanel.cpp — the panel of the threshold commands: one of four modes on one threshold, in the register or the single-register layout.
#include <string>

#include <FL/Fl_Group.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/commandcategories.h"
#include "database/codecs/commandcodec.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"

namespace {

// Supplies the threshold panel, whose four widgets are created once and then read and written by
// child index. The target decides whether the register choice is shown and how many thresholds
// there are. The layout is asked for again on building, encoding and decoding, so all three have
// to run with the same target. A new register or threshold also refreshes the target comments.
constexpr int kRegisterCount = 4;
constexpr int kRegisterThresholds = 4;
constexpr int kSingleRegisterThresholds = 5;
constexpr int kThresholdModes = 4;

// The creation order in BuildThresholdPanel. The register choice takes index 0 even when hidden.
enum ThresholdPanelChild { kRegisterChoice = 0, kThresholdChoice = 1, kThresholdValue = 2, kThresholdMode = 3 };

bool TargetHasRegisters()
{
    return HasRegisterLayout(CommandEditor().targetIdentity);
}

void OnThresholdRegisterChanged(Fl_Widget* registerChoice, void* thresholdChoice)
{
    ShowTargetComments(CommandCategory::kThreshold, static_cast<Fl_Choice*>(registerChoice)->value(),
                       static_cast<Fl_Choice*>(thresholdChoice)->value());
}

// Each of the two choices has the other as its user data. Here they are swapped back, so that both
// callbacks show the comments for the same pair of register and threshold.
void OnThresholdChanged(Fl_Widget* thresholdChoice, void* registerChoice)
{
    OnThresholdRegisterChanged(static_cast<Fl_Widget*>(registerChoice), thresholdChoice);
}

void OnThresholdNumberChanged(Fl_Widget* thresholdChoice, void*)
{
    ShowTargetComments(CommandCategory::kThreshold, 0, static_cast<Fl_Choice*>(thresholdChoice)->value());
}

// Items count from 0 and their labels from 1. There are no gaps, so an item's position equals its
// value and plain value() is enough for reading it.
void AddNumberedItems(KIVIndexChoice& choice, int format, int count)
{
    for (int i = 0; i < count; ++i)
        choice.AddItem(i, FormatLangText(format, i + 1));
    choice.value(0);
}

Fl_Group* BuildThresholdPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* reg = new KIVIndexChoice(90, 64, 140, 20);
    auto* threshold = new KIVIndexChoice(90, 88, 140, 20);
    if (TargetHasRegisters()) {
        AddNumberedItems(*reg, Text::kNumber, kRegisterCount);
        AddNumberedItems(*threshold, Text::kThreshold, kRegisterThresholds);
        reg->callback(OnThresholdRegisterChanged, threshold);
        threshold->callback(OnThresholdChanged, reg);
    } else {
        // Hidden and not left out, because the other widgets would otherwise move down one index.
        reg->hide();
        AddNumberedItems(*threshold, Text::kThreshold, kSingleRegisterThresholds);
        threshold->callback(OnThresholdNumberChanged);
    }
    auto* value = new KIVInput(150, 112, 80, 18, 93, 50, LangText(Text::kValue_303).c_str());
    value->numeric = true;
    value->allowDecimals = true;
    value->minValue = 0;
    value->maxValue = kThresholdValueMax;
    value->SetUnit("raw", 3);
    // Right of the value's unit.
    auto* mode = new KIVIndexChoice(270, 112, 220, 20);
    for (int i = 0; i < kThresholdModes; ++i)
        mode->AddItem(i, LangText(Text::kThresholdModes[i]));
    mode->value(0);
    return panel;
}

void EncodeThresholdPanel(Fl_Group& panel, CommandRecord& record)
{
    const auto& value = static_cast<const Fl_Input&>(*panel.child(kThresholdValue));
    ThresholdSettings settings;
    settings.mode = static_cast<const Fl_Choice&>(*panel.child(kThresholdMode)).value();
    settings.reg = static_cast<const Fl_Choice&>(*panel.child(kRegisterChoice)).value();
    settings.threshold = static_cast<const Fl_Choice&>(*panel.child(kThresholdChoice)).value();
    // The field takes decimals but the command holds a whole number; the cast cuts off the
    // fraction, so 12.7 becomes 12.
    settings.value = static_cast<int>(GetInputDouble(&value, kThresholdValueMax));
    record = EncodeThreshold(settings, TargetHasRegisters());
}

void DecodeThresholdPanel(Fl_Group& panel, const CommandRecord& record)
{
    const bool registers = TargetHasRegisters();
    const ThresholdSettings settings = DecodeThreshold(record, registers);
    static_cast<Fl_Choice&>(*panel.child(kThresholdMode)).value(settings.mode);
    // Without registers the hidden choice has no items, so there is nothing to select in it.
    if (registers)
        static_cast<Fl_Choice&>(*panel.child(kRegisterChoice)).value(settings.reg);
    static_cast<Fl_Choice&>(*panel.child(kThresholdChoice)).value(settings.threshold);
    static_cast<Fl_Input&>(*panel.child(kThresholdValue)).value(std::to_string(settings.value).c_str());
    // Setting values in the choices runs no callbacks, so the comments are refreshed here. A
    // target without registers uses register 0, as OnThresholdNumberChanged does.
    ShowTargetComments(CommandCategory::kThreshold, registers ? settings.reg : 0, settings.threshold);
}

}  // namespace

CommandPanelFamily ThresholdPanelFamily()
{
    return {BuildThresholdPanel, EncodeThresholdPanel, DecodeThresholdPanel};
}

// countingpanel.cpp — the panel of the counting commands: a variable counted up or down by an amount, or set.
#include <string>

#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/commandcategories.h"
#include "database/codecs/commandcodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"
#include "ui/kit/inputchecks.h"

namespace {

// Builds the counting panel and converts between its fields and a command record. The variable
// choice, a caption and the mode buttons are permanent; the amount field comes and goes with the
// mode. Encoding and decoding find the fields by their position in the panel, and the presence of
// the amount field is itself what tells encoding which mode is chosen.
constexpr int kCountingVariables = 12;
// Children from this index on belong to the chosen mode and are deleted when it changes.
constexpr int kFixedCountingChildren = 3;

// These positions follow the order of creation in BuildCountingPanel; inserting a widget there
// shifts them.
enum CountingPanelChild { kCountingVariable = 0, kCountingLabel = 1, kCountingModes = 2, kCountingAmount = 3 };

// Building, encoding and decoding all ask this, so the offered list and the record layout agree
// for one target.
bool TargetHasVariables()
{
    return HasRegisterLayout(CommandEditor().targetIdentity);
}

void OnCountingVariableChanged(Fl_Widget* choice, void*)
{
    // The variable number goes in as the mode, so the comment follows the chosen variable.
    ShowTargetComments(CommandCategory::kCounting, static_cast<KIVIndexChoice*>(choice)->GetSelectedValue(), 0);
}

void OnCountingModeChanged(Fl_Widget* button, void*)
{
    Fl_Group* modes = button->parent();
    Fl_Group* panel = modes->parent();
    // Clearing before building means a repeated call leaves one amount field, not two. The clicked
    // button is inside a permanent child, so it is not deleted during its own callback.
    while (panel->children() > kFixedCountingChildren) {
        Fl_Widget* extra = panel->child(panel->children() - 1);
        panel->remove(extra);
        delete extra;
    }
    // Only the first button brings an amount field; with the second, the panel stays at three
    // children.
    if (static_cast<Fl_Button*>(modes->child(0))->value() != 0) {
        const BuildInto building(*panel);
        auto* amount = new KIVInput(170, 136, 80, 18, 93, 50, LangText(Text::kValue_303).c_str());
        amount->numeric = true;
        amount->allowDecimals = true;
        amount->minValue = -kCountingAmountMax;
        amount->maxValue = kCountingAmountMax;
        amount->SetUnit("KIV", 3);
        amount->copy_tooltip(LangText(Text::kRawBusValueUnit).c_str());
        panel->end();
    }
    panel->redraw();
}

Fl_Radio_Round_Button* MakeModeButton(int y, int text)
{
    auto* button = new Fl_Radio_Round_Button(175, y, 120, 18);
    button->copy_label(LangText(text).c_str());
    button->callback(OnCountingModeChanged);
    return button;
}

Fl_Group* BuildCountingPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    auto* variable = new KIVIndexChoice(170, 64, 120, 20, 93, 70, LangText(Text::kTarget).c_str());
    // Item values count from 0 and the texts from 1: value 0 is shown as variable 1, value 11 as
    // variable 12.
    if (TargetHasVariables()) {
        for (int i = 0; i < kCountingVariables; ++i)
            variable->AddItem(i, FormatLangText(Text::kVariable, i + 1));
        variable->SelectValue(0);
    } else {
        variable->AddItem(kSingleCountingVariable, "TVar");
        variable->SelectValue(kSingleCountingVariable);
    }
    variable->callback(OnCountingVariableChanged);
    auto* label = new KIVLabel(90, 88, 70, 18, nullptr);
    label->copy_label(LangText(Text::kCounting).c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    // Radio buttons exclude each other within their parent group. OnCountingModeChanged also
    // relies on this nesting to reach the panel through two parents.
    auto* modes = new Fl_Group(170, 80, 130, 64);
    Fl_Radio_Round_Button* first = MakeModeButton(88, Text::kUp_1443);
    MakeModeButton(104, Text::kDown_1444);
    modes->end();
    first->value(1);
    panel->end();
    // Setting the button's value does not run its callback. Without this call a new panel would
    // have no amount field and would be encoded as set mode.
    first->do_callback();
    return panel;
}

void EncodeCountingPanel(Fl_Group& panel, CommandRecord& record)
{
    CountingSettings settings;
    settings.variable = static_cast<const Fl_Choice&>(*panel.child(kCountingVariable)).value();
    // Three children mean set mode, four mean that an amount follows.
    settings.setMode = panel.children() <= kCountingAmount;
    if (!settings.setMode) {
        const auto* amount = static_cast<const Fl_Input*>(panel.child(kCountingAmount));
        // The conversion drops decimals towards zero, so 2.7 becomes 2 and -2.7 becomes -2.
        settings.amount = static_cast<int>(GetInputDouble(amount, 0));
    }
    record = EncodeCounting(settings, TargetHasVariables());
}

void DecodeCountingPanel(Fl_Group& panel, const CommandRecord& record)
{
    const bool variables = TargetHasVariables();
    const CountingSettings settings = DecodeCounting(record, variables);
    auto& variable = static_cast<KIVIndexChoice&>(*panel.child(kCountingVariable));
    // A record may name variables 13-16, which the choice does not hold: it keeps its item.
    if (variables && settings.variable < kCountingVariables)
        variable.value(settings.variable);
    auto& modes = static_cast<Fl_Group&>(*panel.child(kCountingModes));
    // The mode is chosen before the amount is written, because the amount field exists only in the
    // first mode. An amount of 0 leaves the field as it was.
    CheckRadioButton(modes, settings.setMode ? 1 : 0);
    if (!settings.setMode && settings.amount != 0)
        static_cast<Fl_Input&>(*panel.child(kCountingAmount)).value(std::to_string(settings.amount).c_str());
    // Assigning the choice does not run its callback, so this refreshes the comment for the
    // decoded variable.
    variable.do_callback();
}

}  // namespace

CommandPanelFamily CountingPanelFamily()
{
    return {BuildCountingPanel, EncodeCountingPanel, DecodeCountingPanel};
}

// dynamicgrouppanel.cpp — the panel of the dynamic-group commands: join, leave or clear the target's groups.
#include <string>

#include <FL/Fl_Group.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/commandcodec.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/commentlabels.h"

namespace {

// Offers the panel for one command with two inputs, an action choice and a group number field, and
// hands its build, encode and decode functions out as one family. Encoding and decoding find the
// two widgets by child position, so the build order must match GroupPanelChild. The action's
// callback switches the number field on or off and places the labels, while the field's callback
// refreshes the target comments. FLTK's value() runs no callback, so building and decoding run
// them by hand.
constexpr int kLeaveAllAction = 2;
constexpr int kLastGroupNumber = 255;   // the command holds the group in one byte

enum GroupPanelChild { kGroupAction = 0, kGroupNumber = 1 };

int TypedGroupNumber(const Fl_Input& input)
{
    return static_cast<int>(GetInputDouble(&input, 0));
}

void OnGroupNumberChanged(Fl_Widget* input, void*)
{
    ShowTargetComments(CommandCategory::kDynamicGroup, TypedGroupNumber(*static_cast<Fl_Input*>(input)), 0);
}

void OnGroupActionChanged(Fl_Widget* choice, void* input)
{
    // The number field arrives as the user data that BuildDynamicGroupPanel gives this callback.
    auto* number = static_cast<Fl_Input*>(input);
    const bool leaveAll = static_cast<Fl_Choice*>(choice)->value() == kLeaveAllAction;
    if (leaveAll)
        number->deactivate();
    else
        number->activate();
    PlaceCommentLabels(CommandCategory::kDynamicGroup, leaveAll ? 1 : 0);
}

Fl_Group* BuildDynamicGroupPanel()
{
    Fl_Group* panel = BeginCommandPanel(32);
    auto* action = new KIVIndexChoice(PanelX, PanelY, 150, 20);
    action->visible_focus(1);
    for (int i = 0; i < Text::kDynamicGroupActions.count; ++i)
        action->AddItem(i, LangText(Text::kDynamicGroupActions[i]));
    action->value(0);
    PanelY += 32;
    auto* number = new KIVInput(PanelX + 80, PanelY, 30, 18, PanelX + 3, 40, LangText(Text::kGroup).c_str());
    number->numeric = true;
    number->minValue = 0;
    number->maxValue = kLastGroupNumber;
    // Group 0 is a group like any other: the field names it rather than standing empty for it.
    number->value("0");
    number->when(FL_WHEN_CHANGED);
    number->callback(OnGroupNumberChanged);
    action->callback(OnGroupActionChanged, number);
    // Brings the labels and the field's active state in line with action 0 before the panel is
    // first shown.
    action->do_callback();
    return panel;
}

void EncodeDynamicGroupPanel(Fl_Group& panel, CommandRecord& record)
{
    const auto& action = static_cast<const Fl_Choice&>(*panel.child(kGroupAction));
    const auto& number = static_cast<const Fl_Input&>(*panel.child(kGroupNumber));
    record = EncodeDynamicGroup({action.value(), TypedGroupNumber(number)});
}

void DecodeDynamicGroupPanel(Fl_Group& panel, const CommandRecord& record)
{
    auto& action = static_cast<Fl_Choice&>(*panel.child(kGroupAction));
    auto& number = static_cast<Fl_Input&>(*panel.child(kGroupNumber));
    // A record that does not decode leaves both widgets as they were; the callbacks below still
    // run, so labels and comments match what is shown.
    if (const auto settings = DecodeDynamicGroup(record)) {
        action.value(settings->action);
        // Leaving all groups names no group, so the field is emptied; TypedGroupNumber then falls
        // back to 0.
        number.value(settings->action == kLeaveAllAction ? "" : std::to_string(settings->group).c_str());
    }
    action.do_callback();
    number.do_callback();
}

}  // namespace

CommandPanelFamily DynamicGroupPanelFamily()
{
    return {BuildDynamicGroupPanel, EncodeDynamicGroupPanel, DecodeDynamicGroupPanel};
}

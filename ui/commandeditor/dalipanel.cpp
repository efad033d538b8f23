// dalipanel.cpp — the panel of the DALI command: an address, a command group and a command, or the frame's two bytes raw.
#include <string>

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/codecs/dalicodec.h"
#include "kivelements/buildinto.h"
#include "kivelements/inputdouble.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/keypanelparts.h"

namespace {

// Builds the DALI panel, checks its input and converts it to and from a command record. Address
// kind, address and command group are permanent children; a change of group rebuilds everything
// after them, and a change of command rebuilds only the parameter. Fields are found by position,
// so their meaning depends on the group, and decoding must select group, then command, then
// parameter. The last shown level text is remembered with its byte, so that an untouched level is
// encoded as the same byte.
constexpr int kDaliKindChoice = 0;
constexpr int kDaliAddress = 1;
constexpr int kDaliGroupChoice = 2;
constexpr int kDaliFixedChildren = 3;
constexpr int kDaliCommandChoice = 3;   // the first raw byte in the raw group
// Child 4 is the second raw byte in the raw group and the parameter in the others, so the group
// has to be known before it is read.
constexpr int kDaliSecondRaw = 4;
constexpr int kDaliParameter = 4;       // the value field or the scene choice
constexpr int kDaliScenes = 16;
constexpr int kLargestRawByte = 255;
// Half the last decimal a level is shown with: a typed level this near the shown step is that step.
constexpr double kShownLevelTolerance = 0.005 + 1e-9;
constexpr const char* kShownLevelFormat = "%.2f";
// An entry's position is the group number that the callbacks and encoding compare with DaliGroup,
// so the order matters.
constexpr int kDaliGroupTexts[4] = {Text::kBrightness, Text::kConfiguration, Text::kSpecial, Text::kRawTelegram};
// In this table and the next two, the position is the command number stored in the settings.
// Moving an entry also changes which command gets a parameter field.
constexpr int kDaliLevelTexts[11] = {Text::kDirectLevel, Text::kOff, Text::kOff_1451, Text::kUp_1452, Text::kDown_1453, Text::kStepUp, Text::kStepDown, Text::kMaximum_1456, Text::kMinimum_1457, Text::kStepDownAndOff, Text::kMask_1459};
constexpr int kDaliSceneCommandTexts[4] = {Text::kReset_1461, Text::kStoreActualLevel, Text::kGoToScene, Text::kTerminate_1464};
constexpr int kDaliStoreTexts[8] = {Text::kDataTransferRegister, Text::kStoreMaximumLevel, Text::kStoreMinimumLevel, Text::kStoreFailureLevel, Text::kStorePowerOnLevel, Text::kStoreFadeTime_1472, Text::kStoreFadeRate, Text::kStoreScene_1474};

// The level text the last decoding showed, and its byte.
struct ShownDaliLevel {
    std::string text;
    // -1 means that no level has been shown yet; the text is compared only when the byte is 0 or
    // more.
    int byte = -1;
};
// Shared by decoding, checking and encoding, and cleared whenever a panel is built.
ShownDaliLevel shownDaliLevel;

KIVIndexChoice& DaliChoiceAt(Fl_Group& panel, int child)
{
    // The cast is unchecked: callers must know that this position holds a choice in the current
    // group.
    return static_cast<KIVIndexChoice&>(*panel.child(child));
}

Fl_Input& DaliInputAt(Fl_Group& panel, int child)
{
    return static_cast<Fl_Input&>(*panel.child(child));
}

// The raw frame carries its own first byte, and the data transfer register is set on every
// device: neither sends the address.
bool DaliAddressUsed(Fl_Group& panel)
{
    // While no command choice exists the address counts as used, and the missing child is not
    // read.
    if (panel.children() <= kDaliCommandChoice)
        return true;
    const int group = DaliChoiceAt(panel, kDaliGroupChoice).value();
    // Tested before child 3 is read as a choice, because in the raw group that child is an input
    // field.
    if (group == DaliGroup::kRaw)
        return false;
    return group != DaliGroup::kStore || DaliChoiceAt(panel, kDaliCommandChoice).value() != 0;
}

// An address outside 1-64 (gear) or 1-16 (group), an empty one too, holds OK and the send buttons.
void CheckDaliAddress(Fl_Group& panel)
{
    const int kind = DaliChoiceAt(panel, kDaliKindChoice).value();
    // An address that is not sent passes with whatever it holds, so a leftover number does not
    // block a raw frame.
    if (!DaliAddressUsed(panel) || DaliAddressValid(kind, WholeNumberOf(DaliInputAt(panel, kDaliAddress))))
        HideUnavailableNote();
    else
        ShowUnavailableNote(390, 64);
}

// The address fields are open only while the frame sends the address.
void ApplyDaliAddressUse(Fl_Group& panel)
{
    const bool used = DaliAddressUsed(panel);
    for (int child : {kDaliKindChoice, kDaliAddress}) {
        if (used)
            panel.child(child)->activate();
        else
            panel.child(child)->deactivate();
    }
    // Checked again here because a change of group or command can make the same address needed or
    // unneeded without any typing.
    CheckDaliAddress(panel);
}

void OnDaliAddressTyped(Fl_Widget* field, void*)
{
    CheckDaliAddress(*field->parent());
}

void OnDaliAddressKindChanged(Fl_Widget* kindChoice, void* addressField)
{
    auto* address = static_cast<Fl_Widget*>(addressField);
    // A broadcast needs no number, so the field is hidden but keeps its text for a return to
    // another kind.
    if (static_cast<Fl_Choice*>(kindChoice)->value() == DaliAddressKind::kBroadcast)
        address->hide();
    else
        address->show();
    CheckDaliAddress(*kindChoice->parent());
    kindChoice->parent()->redraw();
}

KIVInput* AddDaliNumberField(int x, int y, int w, int h, int labelX, int labelWidth, const std::string& label)
{
    auto* field = new KIVInput(x, y, w, h, labelX, labelWidth, label.c_str());
    field->numeric = true;
    return field;
}

// A raw byte is typed as its number: letters, or a number no byte holds, would be sent as another byte.
void AddRawByteField(int x, int labelX, const char* label)
{
    KIVInput* field = AddDaliNumberField(x, 112, 50, 18, labelX, 40, label);
    field->minValue = 0;
    field->maxValue = kLargestRawByte;
}

void OnDaliCommandChanged(Fl_Widget* commandChoice, void* groupChoice)
{
    Fl_Group& panel = *commandChoice->parent();
    // The command choice, child 3, stays: its own callback is running and deleting it would
    // destroy the caller. Only the old parameter goes.
    DeleteChildrenFrom(panel, kDaliFixedChildren + 1);
    const int group = static_cast<Fl_Choice*>(groupChoice)->value();
    const int command = static_cast<Fl_Choice*>(commandChoice)->value();
    const BuildInto building(panel);
    // Command 0 of the level and store groups takes a number, scene command 2 and store command 7
    // take a scene, and the rest have no parameter, which leaves the panel at four children.
    if (command == 0 && (group == DaliGroup::kLevel || group == DaliGroup::kStore)) {
        KIVInput* value = AddDaliNumberField(170, 136, 50, 18, 95, 40, LangText(Text::kValue_303));
        value->allowDecimals = true;
        value->value("0");
        if (group == DaliGroup::kLevel)
            value->SetUnit("%", 1);
    } else if ((group == DaliGroup::kScenes && command == 2) || (group == DaliGroup::kStore && command == 7)) {
        auto* scenes = new KIVIndexChoice(170, 136, 50, 18, 95, 40, LangText(Text::kScene_1477).c_str());
        // Scenes are stored from 0 and shown from 1: value 0 reads "1", value 15 reads "16".
        for (int scene = 0; scene < kDaliScenes; ++scene)
            scenes->AddItem(scene, std::to_string(scene + 1));
        scenes->SelectValue(0);
    }
    panel.end();
    // Runs after the rebuild, since whether the address is used depends on the command now
    // selected.
    ApplyDaliAddressUse(panel);
    panel.redraw();
}

void AddDaliCommands(KIVIndexChoice& commands, int group)
{
    // Any group other than level and scenes gets the store texts, so the raw group must not be
    // passed in.
    const int* texts = group == DaliGroup::kLevel    ? kDaliLevelTexts
                       : group == DaliGroup::kScenes ? kDaliSceneCommandTexts
                                                     : kDaliStoreTexts;
    // The count for a group must not exceed the length of its text table.
    for (int i = 0; i < kDaliCommandsPerGroup[group]; ++i)
        commands.AddItem(i, LangText(texts[i]));
    commands.value(0);
}

void OnDaliCommandGroupChanged(Fl_Widget* groupChoice, void*)
{
    Fl_Group& panel = *groupChoice->parent();
    // Removes command, parameter or raw bytes but keeps the group choice, whose callback is
    // running.
    DeleteChildrenFrom(panel, kDaliFixedChildren);
    const int group = static_cast<Fl_Choice*>(groupChoice)->value();
    const BuildInto building(panel);
    if (group == DaliGroup::kRaw) {
        AddRawByteField(130, 95, "Byte1");
        AddRawByteField(240, 200, "Byte2");
        panel.end();
        // The raw group has no command choice whose callback would do this, so it is called
        // directly.
        ApplyDaliAddressUse(panel);
    } else if (group >= 0) {
        auto* commands = new KIVIndexChoice(170, 112, 200, 18);
        AddDaliCommands(*commands, group);
        // The group choice travels as callback data, so the command callback can tell which group
        // its number belongs to.
        commands->callback(OnDaliCommandChanged, groupChoice);
        panel.end();
        // Builds the parameter of command 0 and updates the address fields. The panel is closed
        // first because that callback opens it again for its own widgets.
        commands->do_callback();
    } else {
        // A choice with nothing selected returns -1; the panel then keeps just its three permanent
        // children.
        panel.end();
    }
    panel.redraw();
}

Fl_Group* BuildDaliPanel()
{
    // A level remembered from an earlier panel must not match a text typed into this one.
    shownDaliLevel = {};
    Fl_Group* panel = BeginCommandPanel(0);
    // Creation order fixes the child positions: kind 0, address 1, group 2.
    auto* kinds = new KIVIndexChoice(170, 64, 80, 20, 95, 50, LangText(Text::kTarget).c_str());
    kinds->AddItem(DaliAddressKind::kShort, LangText(Text::kControlGear));
    kinds->AddItem(DaliAddressKind::kGroup, LangText(Text::kGroup));
    kinds->AddItem(DaliAddressKind::kBroadcast, LangText(Text::kBroadcast_1478));
    kinds->value(0);
    KIVInput* address = AddDaliNumberField(300, 64, 80, 20, 260, 40, LangText(Text::kAddress_1476));
    address->value("1");
    // The address is checked at each keystroke, not only when the field loses focus.
    address->when(FL_WHEN_CHANGED);
    address->callback(OnDaliAddressTyped);
    kinds->callback(OnDaliAddressKindChanged, address);
    auto* groups = new KIVIndexChoice(170, 88, 200, 20, 95, 50, LangText(Text::kMode_237).c_str());
    for (int group = 0; group < 4; ++group)
        groups->AddItem(group, LangText(kDaliGroupTexts[group]));
    groups->value(0);
    groups->callback(OnDaliCommandGroupChanged);
    panel->end();
    // Creates the command choice and parameter of the first group, so a new panel is complete
    // before it is encoded.
    groups->do_callback();
    return panel;
}

void ReadDaliLevel(const Fl_Input& field, DaliSettings& s)
{
    s.level = GetInputDouble(&field, 0);
    // A shown level is rounded to two decimals, and converting it back could give a neighbouring
    // byte. If the text is unchanged, the original byte is used instead.
    if (shownDaliLevel.byte >= 0 && shownDaliLevel.text == field.value())
        s.levelByte = shownDaliLevel.byte;
}

void EncodeDaliPanel(Fl_Group& panel, CommandRecord& record)
{
    DaliSettings s;
    s.addressKind = DaliChoiceAt(panel, kDaliKindChoice).value();
    s.address = WholeNumberOf(DaliInputAt(panel, kDaliAddress));
    s.group = DaliChoiceAt(panel, kDaliGroupChoice).value();
    // The raw case comes first because child 3 is then an input, not a command choice.
    if (s.group == DaliGroup::kRaw) {
        s.raw1 = WholeNumberOf(DaliInputAt(panel, kDaliCommandChoice));
        s.raw2 = WholeNumberOf(DaliInputAt(panel, kDaliSecondRaw));
    } else {
        s.command = DaliChoiceAt(panel, kDaliCommandChoice).value();
        if (panel.children() > kDaliParameter) {
            // The widget's type tells a scene choice from a number field, so the command numbers
            // need not be listed again here.
            if (auto* scenes = dynamic_cast<KIVIndexChoice*>(panel.child(kDaliParameter)))
                s.scene = scenes->GetSelectedValue();
            else if (s.group == DaliGroup::kLevel)
                ReadDaliLevel(DaliInputAt(panel, kDaliParameter), s);
            else
                s.value = WholeNumberOf(DaliInputAt(panel, kDaliParameter));
        }
    }
    // If the settings give no valid frame, the caller's record stays as it was.
    if (const std::optional<CommandRecord> encoded = EncodeDali(s))
        record = *encoded;
}

void SelectDaliItem(Fl_Group& panel, int child, int position)
{
    DaliChoiceAt(panel, child).value(position);
    // value() alone runs no callback; this call rebuilds the children that depend on the choice.
    // References to later children taken before it are no longer valid.
    DaliChoiceAt(panel, child).do_callback();
}

void ShowDaliLevel(Fl_Input& field, const DaliSettings& s)
{
    SetInputDouble(&field, s.level, -1, kShownLevelFormat);
    // The text is read back from the field, so later comparisons use exactly the characters on
    // show.
    shownDaliLevel = {field.value(), s.levelByte};
}

// A level is sent as one of 256 steps: a typed percentage that shows as a step is taken as that
// step, any other is refused with a word and the field shows the nearest step.
bool DaliPanelRefusesValues(Fl_Group& panel)
{
    // Only a level with its number field can be refused; other groups and commands pass.
    if (DaliChoiceAt(panel, kDaliGroupChoice).value() != DaliGroup::kLevel || panel.children() <= kDaliParameter)
        return false;
    auto* field = dynamic_cast<Fl_Input*>(panel.child(kDaliParameter));
    // An untouched level passes without conversion and keeps its remembered byte.
    if (field == nullptr || (shownDaliLevel.byte >= 0 && shownDaliLevel.text == field->value()))
        return false;
    // Copied first, because the check below may replace the field's text.
    const std::string typed = field->value();
    const int byte = NearestDaliLevelByte(GetInputDouble(field, 0));
    // Were a step 33.333 percent, it would show as 33.33, only 0.003 away, and typing that is
    // accepted; 33.40 is 0.067 away and is refused.
    const bool held = HoldsTypedNumber(*field, DaliLevelPercent(byte), kShownLevelFormat, kShownLevelTolerance);
    // Either way the text now in the field is remembered with its byte. After a refusal,
    // confirming the corrected text therefore passes at the first comparison, and encoding uses
    // this byte.
    shownDaliLevel = {held ? typed : std::string(field->value()), byte};
    return !held;
}

void DecodeDaliPanel(Fl_Group& panel, const CommandRecord& record)
{
    const DaliSettings s = DecodeDali(record);
    DaliChoiceAt(panel, kDaliKindChoice).value(s.addressKind);
    // For a broadcast the address keeps its earlier text, as the record has no number to show.
    if (s.addressKind != DaliAddressKind::kBroadcast)
        DaliInputAt(panel, kDaliAddress).value(std::to_string(s.address).c_str());
    DaliChoiceAt(panel, kDaliKindChoice).do_callback();
    // Has to precede the values below: this call deletes and recreates the fields they are written
    // to.
    SelectDaliItem(panel, kDaliGroupChoice, s.group);
    if (s.group == DaliGroup::kRaw) {
        DaliInputAt(panel, kDaliCommandChoice).value(std::to_string(s.raw1).c_str());
        DaliInputAt(panel, kDaliSecondRaw).value(std::to_string(s.raw2).c_str());
        return;
    }
    // Selecting the command creates its parameter field, so the parameter is filled in only
    // afterwards.
    SelectDaliItem(panel, kDaliCommandChoice, s.command);
    if (panel.children() <= kDaliParameter)
        return;
    if (auto* scenes = dynamic_cast<KIVIndexChoice*>(panel.child(kDaliParameter)))
        scenes->SelectValue(s.scene);
    else if (s.group == DaliGroup::kLevel)
        ShowDaliLevel(DaliInputAt(panel, kDaliParameter), s);
    else
        DaliInputAt(panel, kDaliParameter).value(std::to_string(s.value).c_str());
}

}  // namespace

CommandPanelFamily DaliPanelFamily()
{
    // The last entry lets the editor ask for the level check; the fourth is left empty.
    return {BuildDaliPanel, EncodeDaliPanel, DecodeDaliPanel, nullptr, DaliPanelRefusesValues};
}

// modulesums.cpp — the logic sums view (kind 15): operation, LEDs and comment per sum, and the key-C commands it triggers.
#include "ui/views/modulesums.h"

#include <algorithm>

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/access/parameteraccess.h"
#include "database/storedcommandtext.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/views/modulekey.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewstexts.h"

namespace {

// Shows a module's logic sums as a column of equal rows and writes them back. The rows are built
// once for the largest possible number, and Load shows as many as the module has. Data passes
// between a SumsShown and the widgets through nested bindings, which skip rows the module lacks
// and the details of sums not in use. Load runs the same toggle handler as a click on a row's
// check box, so enabling, key buttons and comments are set in one place. The key buttons just
// display commands and open the key view.
constexpr int kSumKeyLabelTexts[3] = {Text::kRed_1911, Text::kGreen_1912, Text::kBlue_1913};
constexpr int kSumKeyLabelTips[3] = {Text::kRedLight, Text::kGreenLight, Text::kBlueLight};
constexpr int kSumKeyButtonTexts[3] = {Text::kShort, Text::kPressed, Text::kReleased};
constexpr int kSumOperationCount = 6;
// Operation value of a sum not in use; it lies outside the selectable operations 0 to 5.
constexpr std::uint8_t kSumNotUsed = 15;
// LED mask stored together with kSumNotUsed; 4095 is 0xFFF, the low twelve bits set.
constexpr std::uint16_t kSumNoLeds = 4095;
constexpr std::size_t kSumFirstTipBytes = 200;
constexpr std::size_t kSumSecondTipBytes = 100;

KIVLabel* AddSumLabel(int x, int y, int w, int h, const std::string& text)
{
    auto* label = new KIVLabel(x, y, w, h, nullptr);
    label->copy_label(text.c_str());
    label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    return label;
}

// The command of the type in the slot of the sum's key, and whether there is one.
bool SumKeyCommandText(int segment, int module, int sum, int slot, int type, std::string& text)
{
    // One entry holds a command for each press type, so the slot selects the entry and the type
    // the command within it.
    KeyEntry entry;
    GetKeyCommand(LiveModel(), segment, module, kSumKeyTable, sum, slot, entry);
    return FormatCommandText(segment, module, entry.commands[static_cast<std::size_t>(type)], text);
}

}  // namespace

ModuleSums::ModuleSums() : PoolGroup(0, 4, 620, 508)
{
    kind = kSumsViewKind;
    title = LangText(Text::kSums);
    // The rows are built for the maximum because the module, and with it the number of sums, is
    // not known until Load. Binding follows in a second pass, once the widgets exist.
    for (int i = 0; i < kSumCountMax; ++i)
        BuildRow(i);
    end();
    for (int i = 0; i < kSumCountMax; ++i)
        BindRow(i);
}

// Rows are 80 pixels apart: sum 0 starts 32 below the top of the view, sum 2 starts 192 below it.
void ModuleSums::BuildRow(int sum)
{
    SumRowWidgets& row = rows[static_cast<std::size_t>(sum)];
    const int left = x();
    const int top = y() + 32 + 80 * sum;
    const int n = sum + 1;
    // Created before the row's group opens, so it belongs to the view itself. Disabling the group
    // for an unused sum therefore leaves this box clickable to switch the sum on again.
    row.used = new Fl_Check_Button(left + 20, top, 100, 16);
    row.used->copy_label(fmt::format("{} {:d}", LangText(Text::kSums), n).c_str());
    row.used->callback(ViewRowCallback<ModuleSums, &ModuleSums::OnSumToggled>, IndexAsData(sum));
    row.group = new Fl_Group(left + 5, top - 8, 610, 80);
    row.group->box(FL_ENGRAVED_FRAME);
    row.comment = new KIVOutput(left + 125, top, 155, 18);
    row.comment->SetClickCallback(ViewRowCallback<ModuleSums, &ModuleSums::OnCommentClicked>, IndexAsData(sum));
    row.comment->color(FL_WHITE);
    auto* operation = new KIVIndexChoice(left + 405, top, 205, 18, left + 290, 110, LangText(Text::kOperation).c_str());
    for (int op = 0; op < kSumOperationCount; ++op)
        operation->AddItem(op, GetChannelModeText(op, false));
    operation->callback(PoolGroupChangedCallback, operation);
    row.operation = operation;
    for (int k = 0; k < kSumLedCount; ++k) {
        auto* led = new Fl_Check_Button(left + 55 + 38 * k, top + 24, 38, 16);
        led->copy_label(fmt::format("{:02d}", k + 1).c_str());
        led->callback(PoolGroupChangedCallback, led);
        row.leds[static_cast<std::size_t>(k)] = led;
    }
    row.toggleAll = new Fl_Button(left + 515, top + 24, 95, 18);
    row.toggleAll->copy_label(LangText(Text::kAllOnOff).c_str());
    row.toggleAll->callback(ViewRowCallback<ModuleSums, &ModuleSums::OnToggleAll>, IndexAsData(sum));
    AddSumLabel(left + 14, top + 24, 42, 16, LangText(Text::kLEDs));
    constexpr int kLabelX[3] = {10, 205, 400};
    for (std::size_t t = 0; t < row.keyButtons.size(); ++t) {
        KIVLabel* label = AddSumLabel(left + kLabelX[t], top + 48, 52, 18, LangText(kSumKeyLabelTexts[t]));
        label->copy_tooltip(LangText(kSumKeyLabelTips[t]).c_str());
        auto* button = new Fl_Light_Button(left + kLabelX[t] + 54, top + 48, 140, 18);
        button->copy_label(fmt::format("C{:d} {}", n, LangText(kSumKeyButtonTexts[t])).c_str());
        button->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
        button->selection_color(FL_WHITE);
        // A light button shows its selection colour while it is on, and that colour tells how many
        // commands are set, so the button is kept on.
        button->value(1);
        // Table and key are packed into one number, the key in the low four bits: sum 2 gives
        // kSumKeyTable * 16 + 2.
        button->callback(ViewRowCallback<ModuleSums, &ModuleSums::OnKeyButton>, IndexAsData(kSumKeyTable * 16 + sum));
        row.keyButtons[t] = button;
    }
    // Without this the next row's widgets would be added to this row's group.
    row.group->end();
}

// Builds three levels: the row counts while the module has the sum, the used box is always handled
// within it, and operation and LEDs follow while the sum is in use.
void ModuleSums::BindRow(int sum)
{
    const auto slot = static_cast<std::size_t>(sum);
    const SumRowWidgets& row = rows[slot];
    // A sum not in use is operation 15 without LEDs; its other fields keep what they showed.
    FieldBindings<SumsShown> usedFields;
    usedFields.Bind<Fl_Check_Button>(
        row.used,
        [slot](Fl_Check_Button& w, const SumsShown& shown) {
            w.value(shown.record.operations[slot] != kSumNotUsed ? 1 : 0);
        },
        [slot](const Fl_Check_Button& w, SumsShown& shown) {
            // Ticked, the sum starts from operation 0 and an empty mask, which the inner bindings
            // then fill in. With operation 3 and LEDs 01 and 03 chosen, the record ends up with 3
            // and 1 + 4 = 5.
            shown.record.operations[slot] = w.value() != 0 ? 0 : kSumNotUsed;
            shown.record.ledMasks[slot] = w.value() != 0 ? 0 : kSumNoLeds;
        });
    FieldBindings<SumsShown> setFields;
    setFields.Bind<KIVIndexChoice>(
        row.operation,
        [slot](KIVIndexChoice& w, const SumsShown& shown) { w.SelectValue(shown.record.operations[slot]); },
        [slot](const KIVIndexChoice& w, SumsShown& shown) {
            // A choice without a selection has a negative value, which would wrap to a large
            // number in the byte; it becomes operation 0 instead.
            shown.record.operations[slot] = static_cast<std::uint8_t>(std::max(0, w.value()));
        });
    for (int k = 0; k < kSumLedCount; ++k)
        BindBits(setFields, row.leds[static_cast<std::size_t>(k)],
                 [slot](auto& shown) -> auto& { return shown.record.ledMasks[slot]; }, std::uint32_t{1} << k);
    // The condition reads the operation, so on storing, the used box must have written its value
    // before this is tested.
    usedFields.BindWhile([slot](const SumsShown& shown) { return shown.record.operations[slot] != kSumNotUsed; },
                         setFields);
    fields_.BindWhile([sum](const SumsShown& shown) { return sum < shown.count; }, usedFields);
}

int ModuleSums::SumCount() const
{
    AllModuleData& model = LiveModel();
    // The lock is held as long as the module pointer is in use. A module that does not exist
    // counts as having no sums, which hides the rows.
    auto lock = model.Lock();
    ModuleData* data = model.GetModuleUnlocked(segment, module);
    return data != nullptr ? data->GetIdentity()->GetSumCount() : 0;
}

void ModuleSums::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kSums);
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    SumsShown shown;
    GetSums(LiveModel(), source.segment, source.module, shown.record);
    // The count comes from the module being edited even if the record comes from another source,
    // and it must be set before the bindings run, since they compare against it.
    shown.count = SumCount();
    fields_.Load(shown);
    for (int i = 0; i < kSumCountMax; ++i) {
        SumRowWidgets& row = rows[static_cast<std::size_t>(i)];
        const bool present = i < shown.count;
        present ? row.used->show() : row.used->hide();
        present ? row.group->show() : row.group->hide();
        if (!present)
            continue;
        // Runs OnSumToggled for the row. That marks the view changed, so the mark can be cleared
        // no earlier than after the loop.
        row.used->do_callback();
        // The handler has just loaded the comment with mode 0; this replaces it with the one that
        // belongs to the current load mode.
        if (row.used->value() != 0)
            LoadSumComment(i, mode);
    }
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

// Switching a sum off disables its row and puts the default comment in the field, but leaves
// operation and LEDs as shown, so they reappear if it is switched on again before a reload.
void ModuleSums::OnSumToggled(int sum)
{
    SumRowWidgets& row = rows[static_cast<std::size_t>(sum)];
    if (row.used->value() == 0) {
        row.group->deactivate();
        LoadSumComment(sum, kViewLoadDefaults);
        SetChanged(true);
        return;
    }
    if (row.operation->value() < 0)
        row.operation->value(0);
    // The braces release the lock before the buttons are filled, as that reads the model again
    // through GetKeyCommand.
    bool twoSlots = false;
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        if (ModuleData* data = model.GetModuleUnlocked(segment, module))
            twoSlots = data->GetIdentity()->SupportsSecondKeyAction();
    }
    for (int t = 0; t < 3; ++t)
        ShowKeyCommandOnButton(twoSlots, sum, t, *row.keyButtons[static_cast<std::size_t>(t)]);
    LoadSumComment(sum, 0);
    row.group->activate();
    SetChanged(true);
}

// White means no command, kSumOneSlotColor a command in one of the two slots, kSumBothSlotsColor
// in both. The second slot is asked just for modules that support it, and its text goes on a line
// of its own in the tooltip.
void ModuleSums::ShowKeyCommandOnButton(bool twoSlots, int sum, int type, Fl_Light_Button& button)
{
    std::string tip;
    const bool first = SumKeyCommandText(segment, module, sum, 0, type, tip);
    CutUtf8(tip, kSumFirstTipBytes);
    Fl_Color color = first ? kSumOneSlotColor : FL_WHITE;
    std::string second;
    if (twoSlots && SumKeyCommandText(segment, module, sum, 1, type, second)) {
        CutUtf8(second, kSumSecondTipBytes);
        tip += "\n" + second;
        color = first ? kSumBothSlotsColor : kSumOneSlotColor;
    }
    button.copy_tooltip(tip.c_str());
    button.selection_color(color);
    button.value(1);
    button.redraw();
}

void ModuleSums::OnKeyButton(Fl_Light_Button& button, int key)
{
    // The click has toggled the light, so it is switched back on to keep the colour visible.
    button.value(1);
    OpenKeyViewAtKey(&button, key);
}

void ModuleSums::OnToggleAll(int sum)
{
    SumRowWidgets& row = rows[static_cast<std::size_t>(sum)];
    // The first LED decides for the row: if 01 is on, the whole row goes off, even when others
    // were off; if it is off, the whole row goes on.
    const int value = row.leds[0]->value() != 0 ? 0 : 1;
    for (Fl_Check_Button* led : row.leds)
        led->value(value);
    // Setting value() from code does not run the LED callbacks, so the change has to be marked
    // here.
    SetChanged(true);
}

void ModuleSums::OnCommentClicked(int sum)
{
    if (EditViewElementComment(*this, CommentKind::kSum, sum, 0))
        LoadSumComment(sum, 0);
}

void ModuleSums::LoadSumComment(int sum, int mode)
{
    rows[static_cast<std::size_t>(sum)].comment->value(
        LoadViewElementComment(*this, CommentKind::kSum, sum, 0, mode).c_str());
}

void ModuleSums::SaveContent(bool toClipboard)
{
    SumsShown shown;
    // Has to be set before Store, because the bindings skip every row at or above the count.
    shown.count = SumCount();
    fields_.Store(shown);
    const SumsRecord& record = shown.record;
    ViewStore store(*this, toClipboard);
    for (int i = 0; i < kSumCountMax; ++i) {
        // A sum not in use is given an empty comment, so an old text does not stay with it. The
        // test uses the collected record, not the check box.
        const bool set = record.operations[static_cast<std::size_t>(i)] != kSumNotUsed;
        store.Comment(CommentKind::kSum, i, 0, set ? rows[static_cast<std::size_t>(i)].comment->value() : "");
    }
    store.Put(record, GetSums, SetSums);
    store.Finish();
}

PoolGroup* MakeModuleSums() { return new ModuleSums(); }

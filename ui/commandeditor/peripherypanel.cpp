// peripherypanel.cpp — the panel of the commands for devices on the target's I-Port: the WSTV, the WK4B and WK10B display key panels and the S0 counter inputs.
#include <algorithm>
#include <string>

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include "buscommunication/sendrequesthandlers.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/nametables.h"
#include "ui/commandeditor/commandeditorstate.h"
#include "ui/commandeditor/commandeditortexts.h"
#include "ui/commandeditor/commandpanelkit.h"
#include "ui/commandeditor/commandpanels.h"
#include "ui/commandeditor/keypanelparts.h"
#include "ui/kit/messageboxes.h"

namespace {

// Builds, reads and fills the command panel for supported devices found on the target's I-Port.
// Its children sit at fixed indices (device choice, command choice, counter field) and exist only
// once such a device has been found, so encoding and decoding check for them first. Choosing a
// device rebuilds the command list, and the position in that list is what the encoder turns into
// record bytes. Decoding selects the device, lets its callback rebuild the list and then picks the
// command. Counter items make no record; SetCounterInstead posts them.
constexpr int kWstvDevice = 57;
constexpr int kWk4bDevice = 64;
constexpr int kWk10bDevice = 76;
constexpr int kS0Device = 140;
constexpr int kS0OtherDevice = 141;
constexpr int kIPortSlots = 5;
constexpr int kDisplayPanelCommands = 9;
constexpr int kS0Channels = 4;
// The S0 list holds "all channels" at position 0 and channels 1 to 4 at positions 1 to 4, so the
// counter items start at 1 + 4 = 5.
constexpr int kFirstCounterItem = 1 + kS0Channels;

// Child indices in creation order: BuildPeripheryPanel must keep creating the three widgets in
// this order, because the other functions cast children by index.
constexpr int kPeripheryDevices = 0;
constexpr int kPeripheryCommands = 1;
constexpr int kPeripheryCounter = 2;

bool IsPeripheryDevice(int type)
{
    return type == kWstvDevice || type == kWk4bDevice || type == kWk10bDevice || type == kS0Device ||
           type == kS0OtherDevice;
}

bool IsDisplayPanel(int type)
{
    return type == kWk4bDevice || type == kWk10bDevice;
}

bool IsS0Input(int type)
{
    return type == kS0Device || type == kS0OtherDevice;
}

KIVIndexChoice& PeripheryChoice(Fl_Group& panel, int child)
{
    return static_cast<KIVIndexChoice&>(*panel.child(child));
}

void OnPeripheryCommandChanged(Fl_Widget* commands, void*)
{
    Fl_Group& panel = *commands->parent();
    // Display panels list nine commands, so their positions 5 to 8 would also pass the counter
    // test below; leaving here keeps the counter field hidden for them.
    if (!IsS0Input(PeripheryChoice(panel, kPeripheryDevices).GetSelectedValue()))
        return;
    Fl_Widget* counter = panel.child(kPeripheryCounter);
    if (static_cast<Fl_Choice*>(commands)->value() >= kFirstCounterItem)
        counter->show();
    else
        counter->hide();
    panel.redraw();
}

int ItemCount(const Fl_Choice& choice)
{
    return choice.size() > 0 ? choice.size() - 1 : 0;   // the menu's end marker is no item
}

void AddPeripheryCommand(KIVIndexChoice& commands, const std::string& text)
{
    // The count before adding is the next free index, so each command's value equals its position.
    commands.AddItem(ItemCount(commands), text);
}

// Counters are set only for the S0 input that the send-request side serves, and only when the
// program itself sends.
bool OffersCounters(int type)
{
    return type == kS0Device && CommandEditorIsProgramSource();
}

void OnPeripheryDeviceChanged(Fl_Widget* devices, void*)
{
    Fl_Group& panel = *devices->parent();
    auto& commands = PeripheryChoice(panel, kPeripheryCommands);
    commands.clear();
    // The values kept beside the menu are emptied with it, so that both stay matched index for
    // index when the new commands are added.
    commands.values.clear();
    auto& counter = static_cast<Fl_Input&>(*panel.child(kPeripheryCounter));
    counter.hide();
    const int type = static_cast<KIVIndexChoice*>(devices)->GetSelectedValue();
    if (type == kWstvDevice) {
        AddPeripheryCommand(commands, LangText(Text::kPeripheralTest));
    } else if (IsDisplayPanel(type)) {
        static_assert(Text::kDisplayLanguageCommands.count == kDisplayPanelCommands);
        for (int c = 0; c < kDisplayPanelCommands; ++c)
            AddPeripheryCommand(commands, LangText(Text::kDisplayLanguageCommands[c]));
    } else if (IsS0Input(type)) {
        AddPeripheryCommand(commands, LangText(Text::kAllChannels_1481));
        for (int n = 1; n <= kS0Channels; ++n)
            AddPeripheryCommand(commands, FormatLangText(Text::kChannel_1482, n));
        // With counters the list has nine items, positions 5 to 8 standing for counters 1 to 4.
        // Without them no position reaches kFirstCounterItem, so the counter field stays hidden.
        if (OffersCounters(type)) {
            for (int n = 1; n <= kS0Channels; ++n)
                AddPeripheryCommand(commands, FormatLangText(Text::kSetCounter, n));
        }
        counter.copy_label(LangText(Text::kChannels_1483).c_str());
        counter.value("0");
    }
    // Position 0 is preselected; -1 leaves nothing selected if no branch above added a command.
    commands.value(ItemCount(commands) == 0 ? -1 : 0);
    panel.redraw();
}

Fl_Group* BuildPeripheryPanel()
{
    Fl_Group* panel = BeginCommandPanel(0);
    const CommandEditorState& editor = CommandEditor();
    KIVIndexChoice* devices = nullptr;
    for (int slot = 0; slot < kIPortSlots; ++slot) {
        std::uint32_t state = 0;
        const int type = GetIPortDeviceState(LiveModel(), editor.targetSegment, editor.targetNumber, slot, state);
        if (!IsPeripheryDevice(type))
            continue;
        // The widgets are created once, at the first supported slot, and before the callback below
        // runs, since that callback reaches for all three children.
        if (!devices) {
            devices = new KIVIndexChoice(180, 64, 180, 20, 95, 50, LangText(Text::kTarget_1479).c_str());
            devices->callback(OnPeripheryDeviceChanged);
            auto* commands = new KIVIndexChoice(180, 88, 180, 20, 95, 50, LangText(Text::kMode_237).c_str());
            commands->callback(OnPeripheryCommandChanged);
            new KIVInput(180, 112, 180, 20);
        }
        devices->AddItem(type, GetPeripheryName(type, 0));
        // Setting value() runs no callback in FLTK, so the callback is called by hand to fill the
        // command list for the first device.
        if (ItemCount(*devices) == 1) {
            devices->value(0);
            devices->do_callback();
        }
    }
    panel->end();
    // Without a periphery device there is nothing to command: the note says so and holds OK and
    // the send buttons, which would otherwise go on without a record.
    if (!devices)
        ShowUnavailableNote(PanelX, PanelY);
    return panel;
}

// The three widgets are created together or not at all, so a child at the counter's index proves
// that the other two are there as well.
bool HasPeripheryWidgets(const Fl_Group& panel)
{
    return panel.children() > kPeripheryCounter;
}

int SelectedPeripheryCommand(Fl_Group& panel)
{
    return PeripheryChoice(panel, kPeripheryCommands).value();
}

bool SetCounterInstead(Fl_Group& panel)
{
    if (!HasPeripheryWidgets(panel) || !IsS0Input(PeripheryChoice(panel, kPeripheryDevices).GetSelectedValue()))
        return false;
    const int command = SelectedPeripheryCommand(panel);
    if (command < kFirstCounterItem)
        return false;
    const CommandEditorState& editor = CommandEditor();
    const int value = WholeNumberOf(static_cast<Fl_Input&>(*panel.child(kPeripheryCounter)));
    // Position 5 becomes counter index 0 and position 8 index 3. A failed post is reported and the
    // result is still true: true means that a counter item was chosen, not that it was sent.
    if (!PostSetGZ4C(editor.sourceSegment, editor.sourceModule, command - kFirstCounterItem, value))
        ShowMessageBox(kErrorBox, LangText(Text::kCounterValueWasNotSent));
    return true;
}

void EncodePeripheryPanel(Fl_Group& panel, CommandRecord& record)
{
    if (!HasPeripheryWidgets(panel))
        return;
    const int type = PeripheryChoice(panel, kPeripheryDevices).GetSelectedValue();
    const int command = SelectedPeripheryCommand(panel);
    if (type == kWstvDevice) {
        record = {PeripheryCode::kDeviceTest, PeripheryCode::kWstvTest, PeripheryCode::kWstvTestOn};
    } else if (IsDisplayPanel(type)) {
        // The first eight items encode as 1 to 8; the last item, and also no selection, encodes as
        // 0. Position 2 gives 3, position 8 gives 0.
        const int n = command >= 0 && command < kDisplayPanelCommands - 1 ? command + 1 : 0;
        record = {LedCode::kLed, LedCode::kPeriphery, static_cast<std::uint8_t>(n)};
    } else if (IsS0Input(type) && command >= 0 && command < kFirstCounterItem) {
        // Each channel is one bit: position 1 gives 1, position 3 gives 1 << 2 = 4. Counter items
        // fail the range test above and leave the record untouched.
        record = {PeripheryCode::kS0, PeripheryCode::kS0Channels,
                  static_cast<std::uint8_t>(command == 0 ? PeripheryCode::kAllS0Channels : 1 << (command - 1))};
    }
}

// Selects the first listed device whose type is wanted and runs the device callback, which
// rebuilds the command list and resets it to position 0. Callers must therefore set the command
// afterwards. When nothing matches, the selection stays as it was.
bool SelectPeripheryDevice(Fl_Group& panel, bool (*wanted)(int type))
{
    auto& devices = PeripheryChoice(panel, kPeripheryDevices);
    for (int i = 0; i < ItemCount(devices); ++i) {
        if (wanted(devices.values[static_cast<std::size_t>(i)])) {
            devices.value(i);
            devices.do_callback();
            return true;
        }
    }
    return false;
}

void DecodePeripheryPanel(Fl_Group& panel, const CommandRecord& record)
{
    if (!HasPeripheryWidgets(panel))
        return;
    const auto [code, p1, p2] = record;
    auto& commands = PeripheryChoice(panel, kPeripheryCommands);
    if (code == LedCode::kLed && p1 == LedCode::kPeriphery) {
        // Reverses the encoder: 0 is the last item, 3 becomes position 2, and anything above 9 is
        // held to the last position, 8.
        if (SelectPeripheryDevice(panel, IsDisplayPanel))
            commands.value(p2 == 0 ? kDisplayPanelCommands - 1 : std::min<int>(p2, kDisplayPanelCommands) - 1);
    } else if (code == PeripheryCode::kDeviceTest && p1 == PeripheryCode::kWstvTest && p2 == PeripheryCode::kWstvTestOn) {
        SelectPeripheryDevice(panel, [](int type) { return type == kWstvDevice; });
    } else if (code == PeripheryCode::kS0 && p1 == PeripheryCode::kS0Channels && SelectPeripheryDevice(panel, IsS0Input)) {
        // Only a mask with exactly one channel bit picks a channel, as 4 picks position 3. A mask
        // such as 3 matches none and leaves "all channels", which the device callback has
        // selected.
        for (int channel = 0; channel < kS0Channels; ++channel) {
            if (p2 == 1 << channel)
                commands.value(1 + channel);
        }
    }
}

}  // namespace

CommandPanelFamily PeripheryPanelFamily()
{
    return {BuildPeripheryPanel, EncodePeripheryPanel, DecodePeripheryPanel, SetCounterInstead};
}

// moduleiportdevice.cpp — the device view's frame: type and state, the page choice, the type pick and the store.
#include "ui/iport/moduleiportdevice.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Select_Browser.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicedata.h"
#include "database/modelflags.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "ui/iport/iporttexts.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewstore.h"
#include "ui/viewframe/viewsave.h"
#include "telegramtexts/nametables.h"
#include "ui/iport/iportdevicestate.h"
#include "ui/viewframe/iportdevicestore.h"
#include "ui/kit/messageboxes.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/iport/moduleiport.h"
#include "ui/displayeditor/wkxbeditor.h"

namespace {

// Shows one device slot of a module and stores its records. Load reads the type and state;
// BuildPages then reads the traits, reads the records those allow, and builds the pages they call
// for, in that order because each step uses the one before. TogglePage moves edits from several
// pages' widgets into the working records before a page hides or reloads, and StoreRecords
// collects once more before handing the records to ViewStore. A type pick changes the model at
// once, so the former device is held until a store drops it or a discard puts it back.
constexpr std::size_t kDeviceTitleMax = 49;

// The types the type pick list offers, in its order, after the empty slot.
constexpr std::uint8_t kPickableDeviceTypes[] = {
    100, 101, 40,  80,  84,  128, 129, 132, 133, 130, 131, 134, 135, 136, 137, 140, 141, 122, 97, 178,
    56,  144, 146, 5,   34,  57,  6,   88,  89,  90,  91,  68,  69,  72,  73,  116, 117, 118, 119, 16,
    20,  17,  21,  18,  22,  19,  23,  33,  76,  64,  66,  67,  123, 124, 125, 126, 120, 31,  29,  30,
    78,  83,  85,  86,  87,  70,  71,  112, 113, 114, 26,  27,  54,  36,  32,  92,  104, 42,  154,
};

// The page group of each page value, as child 4 + n of the view.
constexpr int kPageChildOrder[kIPortDevicePages] = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9};

// These two types get the display page and its editor in place of the general, LED and modes
// pages.
bool IsDisplayKeyPanel(int type) { return type == 76 || type == 64; }

// Types whose changed extended settings renumber the module's devices: their views must close.
bool ClosesDeviceViewsOnChange(int type) { return type == 130 || type == 131 || (type >= 134 && type <= 141); }

Fl_Color DeviceStateColour(ShownDeviceState shown)
{
    constexpr Fl_Color kStateRed = 88;
    constexpr Fl_Color kStateYellow = 95;
    constexpr Fl_Color kStateGreen = 63;
    constexpr Fl_Color kStateWhite = 255;
    switch (shown) {
    case ShownDeviceState::Rejected:
    case ShownDeviceState::Failed: return kStateRed;
    case ShownDeviceState::Unreachable:
    case ShownDeviceState::Present: return kStateYellow;
    case ShownDeviceState::Done: return kStateGreen;
    default: return kStateWhite;
    }
}

// A copy needs a device of the view's type in the clipboard module to land in; slot 0 keeps the
// clipboard's display key panel.
void HoldDeviceType(AllModuleData& model, int segment, int module, std::uint8_t type)
{
    constexpr int kClipboardDeviceSlot = 1;
    auto lock = model.Lock();
    ModuleData* clipboard = model.GetModuleUnlocked(segment, module);
    // A clipboard module that already holds a device of this type keeps its slots as they are.
    if (clipboard != nullptr && clipboard->FindIPortDeviceSlot(type) < 0)
        clipboard->SetIPortDevice(kClipboardDeviceSlot, type);
}

}  // namespace

ModuleIPortDevice::ModuleIPortDevice() : DisplayDeviceView(0, 4, 790, 508)
{
    kind = kIPortDeviceViewKind;
    title = LangText(Text::kIPort);
    typeField = new KIVIndexedInput(70, 16, 170, 20);
    typeField->copy_label(LangText(Text::kDeviceTypeLabel).c_str());
    typeField->SetClickCallback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::PickDeviceType>, nullptr);
    stateField = new KIVOutput(270, 16, 120, 20);
    stateField->textcolor(FL_BLACK);
    pageChoice = new KIVIndexChoice(10, 48, 140, 20);
    pageChoice->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::PageChosen>);
    binarySensorButton = new Fl_Button(660, 45, 120, 20);
    binarySensorButton->copy_label(LangText(Text::kComment).c_str());
    binarySensorButton->callback(ViewCallback<ModuleIPortDevice, &ModuleIPortDevice::OpenBinarySensorView>);
    binarySensorButton->hide();
    noSettingsNote = new Fl_Box(10, 48, 640, 20);
    noSettingsNote->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    noSettingsNote->copy_label(LangText(Text::kDeviceHasNoSettingsToMakeHere).c_str());
    noSettingsNote->hide();
    // The array is in creation order, and kPageChildOrder maps page values onto it: page 3 takes
    // group 4 and page 4 takes group 3.
    std::array<Fl_Group*, kIPortDevicePages> byChild{};
    for (Fl_Group*& group : byChild) {
        group = new Fl_Group(5, 40, 780, 468);
        group->box(FL_ENGRAVED_FRAME);
        // Closed at once, so the next group becomes a sibling and not a child of this one. The
        // page builders fill the groups later.
        group->end();
        group->hide();
    }
    for (int page = 0; page < kIPortDevicePages; ++page)
        pages_[static_cast<std::size_t>(page)] = byChild[static_cast<std::size_t>(kPageChildOrder[page])];
    end();
}

ModuleIPortDevice::~ModuleIPortDevice()
{
    CloseTeachInPopup();
    // The timer holds this view's address and would otherwise fire after the view is gone.
    Fl::remove_timeout(RadioLevelsDue, this);
}

void ModuleIPortDevice::HoldDeviceBeforePick()
{
    if (typePicked_)
        return;  // a second pick keeps the device from before the first
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    // Moved out and not copied, which leaves the slot empty until the picked type is set. An
    // already empty slot moves as null, so a discard empties it again.
    if (ModuleData* data = model.GetModuleUnlocked(segment, module); data != nullptr && slot_ >= 0 && slot_ < kDeviceSlotCount)
        deviceBeforePick_ = std::move(data->devices[static_cast<std::size_t>(slot_)]);
    typePicked_ = true;
}

void ModuleIPortDevice::PutBackDeviceBeforePick()
{
    if (!typePicked_)
        return;
    typePicked_ = false;
    FILE_LOG->info("PutBackDeviceBeforePick S{} M{} slot {}", segment, module, slot_);
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    if (ModuleData* data = model.GetModuleUnlocked(segment, module); data != nullptr && slot_ >= 0 && slot_ < kDeviceSlotCount) {
        data->devices[static_cast<std::size_t>(slot_)] = std::move(deviceBeforePick_);
        data->flags |= ModuleFlag::kDeviceMarks;
    }
    deviceBeforePick_.reset();
}

void ModuleIPortDevice::SetChanged(bool newChanged)
{
    // Checked before the offline case, because reloading alone would read the picked type back
    // from the model.
    if (!newChanged && changed && typePicked_) {
        // A discard: the type picked since the last store goes too.
        PutBackDeviceBeforePick();
        PoolGroup::SetChanged(false);
        Load(segment, module, slot_, kViewLoadOwn);
        return;
    }
    if (!newChanged && changed && !QueryConnected()) {
        // The edits are dropped: the working copies go back to what the project holds. The
        // device record itself stays, so its data survives the discard.
        FILE_LOG->info("SetChanged: S{} M{} slot {} reloads its device records", segment, module, slot_);
        // Comes before Load, which ends with SetChanged(false) itself: with the changed mark still
        // set, that call would enter this branch again and reload without end.
        PoolGroup::SetChanged(false);
        Load(segment, module, slot_, kViewLoadOwn);
        return;
    }
    PoolGroup::SetChanged(newChanged);
}

Fl_Group* ModuleIPortDevice::PageGroup(int page) const
{
    // BeginPageBuild and TogglePage use the result without a null test, so they must be given a
    // page from 0 to kIPortDevicePages - 1.
    return page >= 0 && page < kIPortDevicePages ? pages_[static_cast<std::size_t>(page)] : nullptr;
}

void ModuleIPortDevice::Load(int newSegment, int newModule, int slot, int mode)
{
    // Other modes bring in values from elsewhere but keep the view on its own module.
    if (mode == kViewLoadOwn) {
        segment = newSegment;
        module = newModule;
    }
    subIndex = slot;
    slot_ = slot;
    AllModuleData& model = LiveModel();
    // Cleared so that bits of the slot shown before cannot remain.
    state_ = 0;
    type_ = GetIPortDeviceState(model, segment, module, slot_, state_);
    typeField->selectedValue = type_;
    typeField->value(GetPeripheryName(type_, 1).c_str());
    ShowDeviceState();
    BuildPages(type_, mode);
    std::uint8_t mask = 0;
    int found = -1;
    {
        auto lock = model.Lock();
        // The device is looked up by type, so the slot found can differ from slot_ when two slots
        // hold the same type.
        found = FindIPortDeviceSlotUnlocked(model, segment, module, static_cast<std::uint8_t>(type_));
    }
    if (found >= 0)
        GetIPortDeviceAddressMask(model, segment, module, found, mask);
    if (mask != 0)
        binarySensorButton->show();
    else
        binarySensorButton->hide();
    if (mode == kViewLoadOwn)
        SetChanged(false);
}

void ModuleIPortDevice::ShowDeviceState()
{
    const ShownDeviceState shown = ShownStateOf(state_, true);
    stateField->color(DeviceStateColour(shown));
    stateField->value(LangText(ShownStateText(shown)).c_str());
    stateField->redraw();
}

void ModuleIPortDevice::ReadTraits(int type)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    // Zeroed first: when no slot holds the type, all traits stay 0 and BuildPages shows no page
    // choice.
    traits_ = {};
    ModuleData* data = model.GetModuleUnlocked(segment, module);
    const int slot = data != nullptr ? data->FindIPortDeviceSlot(static_cast<std::uint8_t>(type)) : -1;
    if (slot < 0)
        return;
    const IPortDeviceData& device = *data->devices[static_cast<std::size_t>(slot)];
    // Filled by position, so the order must match the members of the traits structure.
    traits_ = {device.optionMask, device.settingsBits, device.outputCount, device.inputCount, device.keyCount};
}

void ModuleIPortDevice::ReadRecords(int mode)
{
    // Mode 4 reads a module that never exists: only the extended settings change, to zeros.
    const auto [sourceSegment, sourceModule] = ViewLoadSource(segment, module, mode);
    AllModuleData& model = LiveModel();
    const auto type = static_cast<std::uint8_t>(type_);
    // Records the device lacks are neither read here nor stored later, because StoreRecords tests
    // the same bits.
    if ((traits_.partFlags & SettingsBit::kGeneralSettings) != 0)
        model.GetIPortDeviceSettings(sourceSegment, sourceModule, type, false, settings);
    if ((traits_.partFlags & SettingsBit::kExtSettings) != 0)
        model.GetIPortDeviceExtSettings(sourceSegment, sourceModule, type, false, extSettings);
    if ((traits_.partFlags & SettingsBit::kExtendedBlock) != 0)
        model.GetIPortDeviceExtendedBlock(sourceSegment, sourceModule, type, false, keyBlock);
    // Bounded twice: by the device's channel count and by the size of the array.
    for (int i = 0; i < ChannelCount() && i < kIPortChannels; ++i)
        model.GetIPortDeviceChannel(sourceSegment, sourceModule, type, i, false, channels[static_cast<std::size_t>(i)]);
    // Cleared even when the device has no flash block, so no bytes of an earlier device stay
    // behind.
    flashBlock = {};
    if ((traits_.partFlags & SettingsBit::kFlashDump) != 0)
        model.GetIPortDeviceBlock(sourceSegment, sourceModule, type, flashBlock);
}

void ModuleIPortDevice::BuildPages(int type, int mode)
{
    // Set first because several of the steps below go by type_, not by the argument.
    type_ = type;
    const std::string base = fmt::format("M {:d} {}", module, LangText(Text::kIPort));
    // An empty slot is named by its number: slot_ 2 reads as 3.
    title = (type != 0 && type != 255 ? fmt::format("{} - {}", base, GetPeripheryName(type, 1))
                                      : fmt::format("{} - {} {:d}", base, LangText(Text::kDeviceTypeLabel), slot_ + 1))
                .substr(0, kDeviceTitleMax);
    ReadTraits(type);
    ReadRecords(mode);
    BuildDisplayEditor(IsDisplayKeyPanel(type), mode);
    // The widgets still hold the former device's values. With the flags cleared, TogglePage does
    // not collect them over the records just read.
    loaded_.fill(false);
    radioShown_ = false;
    // A position and not a page value, so after a type change the same position can mean another
    // page.
    const int remembered = pageChoice->value();
    pageChoice->clear();
    // The values sit in a list beside the menu items and have to be emptied with them, or the
    // positions would no longer match.
    pageChoice->values.clear();
    pageChoice->value(-1);
    const bool device = type != 0 && type != 255;
    if (traits_.partFlags == 0 && traits_.keys == 0 && ChannelCount() == 0) {
        pageChoice->hide();
        // An empty page would look like one that failed to open: a device says it has nothing.
        if (device)
            noSettingsNote->show();
        else
            noSettingsNote->hide();
        // No page has the value -1, so this hides them all.
        ShowPage(-1);
        return;
    }
    noSettingsNote->hide();
    AddPageItems();
    // size() counts the menu's closing entry: three pages give 4, so positions 0 to 2 are valid.
    const int items = pageChoice->size() - 1;
    const int index = remembered < 0 ? 0 : remembered;
    if (index < items)
        pageChoice->value(index);
    pageChoice->show();
    ShowPage(pageChoice->GetSelectedValue());
}

void ModuleIPortDevice::AddPageItems()
{
    // The Build calls below run with false as well as true. A page that is not wanted must still
    // be cleared, since the widgets of the former type would otherwise stay in it.
    const std::uint32_t flags = traits_.partFlags;
    const bool display = IsDisplayKeyPanel(type_);
    if (display)
        pageChoice->AddItem(kDisplayPage, LangText(Text::kDisplayPages));
    const bool general = (flags & SettingsBit::kGeneralSettings) != 0 && !display;
    if (general)
        pageChoice->AddItem(kGeneralPage, LangText(Text::kGeneral));
    BuildGeneralSettings(general);
    const bool keyTables = (flags & SettingsBit::kExtendedBlock) != 0;
    if (keyTables)
        pageChoice->AddItem(kKeyTablePage, LangText(Text::kKeyTables));
    BuildKeyTables(keyTables);
    const bool channelList = ChannelCount() > 0 && !display;
    if (channelList)
        pageChoice->AddItem(kChannelPage, "LED");
    BuildChannelList(channelList);
    // Type 178 has its extended settings on the colour mapping page, from where StoreRecords
    // collects them.
    const bool modesPage = (flags & SettingsBit::kExtSettings) != 0 && !display && type_ != 178;
    if (modesPage)
        pageChoice->AddItem(kModesPage, LangText(Text::kSettings_2164));
    BuildModesPanel(modesPage);
    const bool dali = (flags & SettingsBit::kDaliGateway) != 0;
    if (dali) {
        pageChoice->AddItem(kColourPage, LangText(Text::kColourMapping));
        pageChoice->AddItem(kDaliPage, "DALI");
    }
    BuildDaliGatewayPanel(dali);
    BuildColourMappingPanel(dali);
    const bool radioPage = (flags & SettingsBit::kRadioDevices) != 0;
    if (radioPage)
        pageChoice->AddItem(kRadioPage, LangText(Text::kRadioDevices));
    BuildRadioDevicesPanel(radioPage);
    const bool commandPage = (flags & SettingsBit::kDeviceCommands) != 0;
    if (commandPage)
        pageChoice->AddItem(kCommandPage, LangText(Text::kDeviceCommands));
    const bool flashPage = (flags & SettingsBit::kFlashDump) != 0;
    if (flashPage)
        pageChoice->AddItem(kFlashDumpPage, LangText(Text::kFlashMemory));
    BuildDeviceCommandPages(commandPage, flashPage);
}

void ModuleIPortDevice::ShowPage(int page)
{
    // All panels are told, not just the chosen one, so that the page being left can collect its
    // edits and hide.
    ShowGeneralSettings(page == kGeneralPage);
    ShowChannelList(page == kChannelPage);
    ShowModesPanel(page == kModesPage);
    // The flash dump collects while it is still the page shown, so a page switch keeps its edits.
    if (page != kFlashDumpPage)
        CollectFlashDump();
    ShowDaliGatewayPanel(page == kDaliPage);
    ShowColourMappingPanel(page == kColourPage);
    ShowRadioDevices(page == kRadioPage, false);
    ShowDeviceCommandPanel(page == kCommandPage);
    ShowFlashDumpPanel(page == kFlashDumpPage);
    ShowKeyTables(page == kKeyTablePage);
    // The display page is filled elsewhere: the frame only shows it when chosen.
    // A page the device lost stays hidden even where its panel has no widgets left to hide.
    for (int other = 0; other < kIPortDevicePages; ++other) {
        Fl_Group* group = PageGroup(other);
        if (other != page)
            group->hide();
        else if (other == kKeyTablePage || other == kDisplayPage)
            group->show();
    }
    redraw();
}

bool ModuleIPortDevice::BeginPageBuild(int page, bool present)
{
    Fl_Group* group = PageGroup(page);
    // clear() deletes the widgets, so pointers to them must not be used afterwards.
    if (!present)
        group->clear();
    // True until widgets have been added; after that the page is reused and merely refilled.
    return present && group->children() == 0;
}

bool ModuleIPortDevice::TogglePage(int page, bool show, bool built)
{
    Fl_Group* group = PageGroup(page);
    bool& loaded = loaded_[static_cast<std::size_t>(page)];
    // Collected before it hides or loads again, so a page switch or a second pick keeps its edits.
    if (loaded && page == kGeneralPage)
        CollectGeneralSettings();
    else if (loaded && page == kChannelPage)
        CollectChannelList();
    else if (loaded && page == kModesPage)
        CollectModesPanel();
    else if (loaded && page == kColourPage)
        CollectColourMappingPanel();
    else if (loaded && page == kKeyTablePage)
        CollectKeyTables();
    if (!show) {
        // The edits are in the records by now. A hidden page must not count as loaded, or a later
        // collect would write its old widgets over newer records.
        loaded = false;
        group->hide();
        return false;
    }
    if (!built)
        return false;
    group->show();
    loaded = true;
    // Tells the caller to fill the widgets from the records.
    return true;
}

bool ModuleIPortDevice::FillDeviceTypeList()
{
    // A type can be picked offline alone; connected, PickDeviceType ends here without opening the
    // list.
    if (QueryConnected())
        return false;
    KIVSelector& selector = EmptySelector();
    selector.AddItem(0, " ");
    for (const std::uint8_t type : kPickableDeviceTypes)
        selector.AddItem(type, GetPeripheryName(type, 1).c_str());
    return true;
}

void ModuleIPortDevice::PageChosen() { ShowPage(pageChoice->GetSelectedValue()); }

void ModuleIPortDevice::OpenBinarySensorView()
{
    OpenAllocPoolGroup(segment, module, kBinarySensorViewKind, 0, 0, ModuleArea(), 0);
}

void ModuleIPortDevice::PickDeviceType()
{
    if (!FillDeviceTypeList())
        return;
    // Remembered before the list opens, so that picking the same type again does not mark an
    // untouched view as changed, yet keeps the mark of earlier edits.
    const bool wasChanged = changed;
    if (!OpenSelectorAndWait(*typeField))
        return;
    const int picked = typeField->selectedValue;
    if (picked == type_) {
        typeField->value(GetPeripheryName(type_, 1).c_str());
        if (!wasChanged)
            SetChanged(false);
        return;
    }
    FILE_LOG->info("PickDeviceType S{} M{} slot {}: {} -> {}", segment, module, slot_, type_, picked);
    HoldDeviceBeforePick();
    // Runs after the hold, which would otherwise save the new device, and before BuildPages, which
    // finds the traits by looking for the picked type in the model.
    SetIPortDevice(LiveModel(), segment, module, slot_, static_cast<std::uint8_t>(picked));
    // The slot's type is in the model at once, before any store: the project holds a change.
    MarkProjectUnsaved();
    BuildPages(picked, 0);
    SetChanged(true);
    if (Fl_Window* holder = window())
        holder->redraw();
}

void ModuleIPortDevice::StoreRecords(ViewStore& store, bool& closeDeviceViews)
{
    const auto type = static_cast<std::uint8_t>(type_);
    const bool display = IsDisplayKeyPanel(type_);
    const std::uint32_t flags = traits_.partFlags;
    if ((flags & SettingsBit::kGeneralSettings) != 0 && !display) {
        CollectGeneralSettings();
        // The radio page edits part of the general settings; its fields are stored after the
        // general page's and win where both set a member.
        if (radioShown_ && radio.teachInOption != nullptr)
            RadioFields().Store(settings);
        if ((flags & SettingsBit::kDimmingSteps) != 0) {
            std::uint32_t word = 0;
            GetConfigWord(LiveModel(), segment, module, word);
            // Bit 14 of the configuration word, taken fresh from the module, replaces the flag in
            // the working copy: 0x4000 gives 1, 0x3FFF gives 0.
            settings.flag800 = static_cast<std::uint8_t>(word >> 14 & 1);
        }
        store.Put(settings, GetDeviceSettings, SetDeviceSettings, type);
    }
    if ((flags & SettingsBit::kExtSettings) != 0 && !display) {
        if (type_ == 178)
            CollectColourMappingPanel();
        else if (type_ != 78)
            CollectModesPanel();
        const bool written = store.Put(extSettings, GetDeviceExtSettings, SetDeviceExtSettings, type);
        // The closing is wanted when the module's settings were in fact written, so not for a
        // copy. It is left to SaveContent, which must finish the store first.
        closeDeviceViews = !store.ToClipboard() && written && ClosesDeviceViewsOnChange(type_);
    }
    if ((flags & SettingsBit::kFlashDump) != 0) {
        CollectFlashDump();
        // The device gives the block at the address the record asks for.
        const auto getBlock = [address = flashBlock.address](AllModuleData& model, int s, int m, std::uint8_t t,
                                                             DkqBlockRecord& held) {
            held.address = address;
            return model.GetIPortDeviceBlock(s, m, t, held);
        };
        // The address counts too: equal bytes at another address are a different block.
        const auto sameBlock = [](const DkqBlockRecord& held, const DkqBlockRecord& record) {
            return held.address == record.address && held.bytes == record.bytes;
        };
        store.PutCompared(sameBlock, flashBlock, getBlock, SetDeviceBlock, type);
    }
    if (display && displayEditor != nullptr)
        displayEditor->StoreToDevice(store);
    if ((flags & SettingsBit::kExtendedBlock) != 0) {
        CollectKeyTables();
        store.Put(keyBlock, GetDeviceExtendedBlock, SetDeviceExtendedBlock, type);
    }
    if (!display && ChannelCount() > 0) {
        CollectChannelList();
        for (int i = 0; i < ChannelCount() && i < kIPortChannels; ++i)
            store.Put(channels[static_cast<std::size_t>(i)], GetDeviceChannel, SetDeviceChannel, type, i);
    }
}

void ModuleIPortDevice::SaveContent(bool toClipboard)
{
    // The held device goes before anything below can call SetChanged(false), which would put it
    // back. A copy to the clipboard leaves the pick open to discard.
    if (!toClipboard) {
        typePicked_ = false;  // the store keeps the picked type
        deviceBeforePick_.reset();
    }
    // A rejected device stores nothing, not even to the clipboard.
    if (ShownStateOf(state_, false) == ShownDeviceState::Rejected) {
        FILE_LOG->info("SaveContent refused: device type {} in S{} M{} is not accepted", type_, segment, module);
        ShowMessageBox(kErrorBox, LangText(Text::kReadModuleFirst));
        SetChanged(false);
        return;
    }
    ClearModuleFlags(LiveModel(), segment, module, ModuleFlag::kDeviceFailed);
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* data = model.GetModuleUnlocked(segment, module);
        const int slot = data != nullptr ? data->FindIPortDeviceSlot(static_cast<std::uint8_t>(type_)) : -1;
        // Leaves before the store starts when the module or a device of this type is gone.
        if (slot < 0)
            return;
        // Cleared like the module's mark above, so an earlier failure does not outlast a new
        // store.
        data->devices[static_cast<std::size_t>(slot)]->state &= ~DeviceState::kFailed;
    }
    ViewStore store(*this, toClipboard);
    // Registered before StoreRecords, since the records are written by type and need a matching
    // device in the clipboard module.
    store.ClipboardStep([type = static_cast<std::uint8_t>(type_)](AllModuleData& model, int s, int m) {
        HoldDeviceType(model, s, m, type);
    });
    bool closeDeviceViews = false;
    StoreRecords(store, closeDeviceViews);
    store.Finish();
    // Comes last because this view can be among those closed.
    if (closeDeviceViews && ModuleArea() != nullptr)
        ModuleArea()->CloseModuleViews(segment, module, 0, kIPortDeviceViewKind);
}

PoolGroup* MakeModuleIPortDevice() { return new ModuleIPortDevice(); }

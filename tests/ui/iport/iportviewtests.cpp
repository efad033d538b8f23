// iportviewtests.cpp — the I-Port view and the device view on the real view pool and model: pages, codes, stores, channels, zones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "common/devicetimezone.h"
#include "common/mailboxes.h"
#include "common/timezones.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicedata.h"
#include "database/iport/iportdevicetypes.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivselector.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/sendrequests.h"
#include "tests/ui/fieldwalk.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/picklist.h"
#include "tests/ui/uievents.h"
#include "ui/kit/eventsourcetext.h"
#include "ui/iport/iportcodes.h"
#include "ui/iport/moduleiport.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/moduleviews.h"
#include "ui/programseams.h"

namespace {

constexpr int kSeg = 5;
// New enough for the device list: hardware 1 shows that list from 0x160101 on, so every module
// made with this firmware and hardware 1 can carry devices in its slots.
constexpr std::int32_t kListingFirmware = 0x160901;
// Kept at namespace scope because the model query below is a lambda without captures. It is read
// at each query, so a test can go online while a view is open, and SetUp resets it so one test's
// value does not reach the next.
bool iportOnline = false;

// Takes no lock itself, so a caller that reads or writes fields through the reference holds
// LiveModel().Lock() meanwhile. The result is dereferenced unchecked: the module has to be in the
// model already.
ModuleData& Module(int id)
{
    return *LiveModel().GetModuleUnlocked(kSeg, id);
}

// A device in the slot, in the given state.
void PutDevice(int id, int slot, std::uint8_t type, std::uint32_t state = DeviceState::kPresent)
{
    // The setter comes first because it fills the slot; the state is then written straight into
    // the slot's record under the lock. The default state is a device that is present, and tests
    // pass other bits to show faults.
    SetIPortDevice(LiveModel(), kSeg, id, slot, type);
    auto lock = LiveModel().Lock();
    Module(id).devices[static_cast<std::size_t>(slot)]->state = state;
}

// A device in slot 0 whose settings record the edit has changed.
template <typename Edit>
void PutDeviceSettings(std::uint8_t type, Edit edit)
{
    PutDevice(12, 0, type);
    IPortSettingsRecord record;
    // Reading the current record before the edit means only the fields the edit names change; the
    // others keep what the model gave the new device.
    LiveModel().GetIPortDeviceSettings(kSeg, 12, type, false, record);
    edit(record);
    LiveModel().SetIPortDeviceSettings(kSeg, 12, type, record);
}

void ForgetWrites(int id)
{
    auto lock = LiveModel().Lock();
    // Adding modules and devices may itself leave edit marks, so tests call this after the setup
    // and after opening the view, directly before the store they want to observe.
    Module(id).flags &= ~ModuleFlag::kEditMarks;
}

// The model's count of edits since ForgetWrites: every accepted record write sets these marks.
bool Written(int id)
{
    auto lock = LiveModel().Lock();
    return (Module(id).flags & ModuleFlag::kEditMarks) != 0;
}


std::vector<int> ChoiceValues(const KIVIndexChoice& choice)
{
    // size() counts the closing entry of the menu as FLTK does, so it is one more than the number
    // of choices. With pages 0, 3 and 7 size() is 4 and the first three values are returned. The
    // choice needs at least its closing entry, or the range would run backwards.
    return {choice.values.begin(), choice.values.begin() + (choice.size() - 1)};
}

// A shown window whose tab area is the module area, over a project of module 12.
std::unique_ptr<ModuleAreaWindow> ShowModuleArea(KIVTabs*& area)
{
    return ShowModuleArea(area, kSeg, 12, kListingFirmware);
}

// Common ground for the view tests: a shown module area, module 12 with device-list firmware, the
// model offline and an empty request mailbox. Tests that need further modules add them under other
// ids, so module 12 stays as set up here.
class IPortViews : public ModuleViewTest {
protected:
    void SetUp() override
    {
        ModuleViewTest::SetUp();
        // Installed after the base SetUp, so the online answer of these tests is the one in force
        // when views open.
        SetModelQueries({[] { return iportOnline; }, nullptr});
        iportOnline = false;
        AddKnownModule(LiveModel(), kSeg, 12, 1, kListingFirmware);
        // Whatever the setup queued is thrown away, so a request popped in a test can only come
        // from that test's own clicks.
        DrainRequests();
    }
    void TearDown() override
    {
        // A test that fails halfway can leave the pick list open. It is closed before the base
        // class takes down the window and views it was opened from.
        if (Selector().shown())
            Selector().Close();
        ModuleViewTest::TearDown();
    }
    ModuleIPort* OpenPort(int id = 12) { return OpenModuleView<ModuleIPort>(area, kSeg, id, kIPortViewKind); }
    ModuleIPortDevice* OpenDevice(int slot, int id = 12)
    {
        // The slot goes into the pool key, so device views for several slots of one module can be
        // open side by side, and opening a closed slot again builds a new view.
        return OpenModuleView<ModuleIPortDevice>(area, kSeg, id, kIPortDeviceViewKind, slot);
    }
};

// ---- I-Port view (kind 12) --------------------------------------------------------------------

TEST_F(IPortViews, ModeShowsOnlyItsOptionsAndTheGridFollowsItsCheckBox)
{
    // Mode 15 is the starting point because it has no options of its own; whatever appears later
    // must come from the mode picked in the test.
    IPortSettings settings;
    settings.mode = 15;
    SetIPortSettings(LiveModel(), kSeg, 12, settings);
    ModuleIPort* view = OpenPort();
    ASSERT_NE(view, nullptr);
    const std::vector<Fl_Widget*> options = {view->mode5Choice, view->mode3Choice, view->mode2Choice,
                                             view->mode2Option, view->codeGridOption, view->codeGrid};
    for (Fl_Widget* widget : options)
        EXPECT_FALSE(widget->visible()) << "mode 15 shows an option";

    // Selecting a value in code does not run the callback in FLTK, so the test calls it by hand to
    // act as a user's pick would.
    view->modeChoice->SelectValue(2);
    view->modeChoice->do_callback();
    EXPECT_TRUE(view->mode2Choice->visible() && view->mode2Option->visible() && view->codeGridOption->visible());
    EXPECT_FALSE(view->codeGrid->visible()) << "the grid shows only while its check box is set";
    EXPECT_TRUE(view->changed);
    view->codeGridOption->value(1);
    view->codeGridOption->do_callback();
    EXPECT_TRUE(view->codeGrid->visible());
    // The grid's check box is still set at this point. Leaving mode 2 must hide the grid all the
    // same: it needs both the mode and the check box.
    view->modeChoice->SelectValue(3);
    view->modeChoice->do_callback();
    EXPECT_TRUE(view->mode3Choice->visible());
    EXPECT_FALSE(view->codeGrid->visible() || view->mode2Choice->visible());
}

// Each digit from 1 to 4 becomes two bits holding the digit less one, first digit highest. 1234
// gives 00 01 10 11, which is 0x1B, and 4443 gives 11 11 11 10, which is 0xFE. 4444 would be 0xFF,
// but 255 marks an empty code, so 4444 counts as no code, like short texts and digits outside 1 to
// 4.
TEST(IPortCodes, PackAndShowFourDigitCodes)
{
    struct Case {
        const char* text;
        int byte;
    };
    for (const Case& c : {Case{"1112", 0x01}, Case{"1234", 0x1B}, Case{"4443", 0xFE}, Case{"1111", 0x00},
                          Case{"12", 255}, Case{"", 255}, Case{"1150", 255}, Case{"4444", 255}, Case{"0999", 255}})
        EXPECT_EQ(PackIPortCode(c.text), c.byte) << c.text;
    EXPECT_EQ(IPortCodeText(0x1B), "1234");
    EXPECT_EQ(IPortCodeText(0xFE), "4443");
    EXPECT_EQ(IPortCodeText(255), "");
}

TEST_F(IPortViews, CodeFieldsRefuseWhatIsNoCodeAndStoreTheGrid)
{
    IPortCodes codes;
    // 255 is the empty mark, so every field but the first starts out blank.
    codes.fill(255);
    codes[0] = 0x1B;
    SetIPortCodes(LiveModel(), kSeg, 12, codes);
    ModuleIPort* view = OpenPort();
    EXPECT_STREQ(view->codeFields[0]->value(), "1234");
    EXPECT_STREQ(view->codeFields[1]->value(), "");

    // Four digits that form no code are refused at once: message 2161 appears and the field is
    // emptied. The robot must exist before the callback, because the message box waits for an
    // answer inside it.
    for (const char* refused : {"0999", "1150", "4444"}) {
        bool seen = false;
        ModalRobot robot({OkSeeing(FixtureText(2161), seen)});
        view->codeFields[2]->value(refused);
        view->codeFields[2]->do_callback();
        EXPECT_TRUE(seen) << refused << " was not refused with the message";
        EXPECT_STREQ(view->codeFields[2]->value(), "") << refused << " stays in the field";
    }
    // The last text is shorter than a code. It may stay in the field as typed, unlike the refused
    // ones, but the store turns it into 255.
    const char* kept[] = {"1112", "4443", "12"};
    for (std::size_t i = 0; i < std::size(kept); ++i) {
        view->codeFields[3 + i]->value(kept[i]);
        view->codeFields[3 + i]->do_callback();
        EXPECT_STREQ(view->codeFields[3 + i]->value(), kept[i]);
    }
    // The argument chooses the target: false stores to the model, true to the clipboard. Only the
    // store to the model clears the changed mark.
    view->SaveContent(false);
    IPortCodes stored;
    ASSERT_TRUE(GetIPortCodes(LiveModel(), kSeg, 12, stored));
    EXPECT_EQ(stored[0], 0x1B);
    EXPECT_EQ(stored[2], 255);
    EXPECT_EQ(stored[3], 0x01);
    EXPECT_EQ(stored[4], 0xFE);
    EXPECT_EQ(stored[5], 255) << "a code of two digits is no code";
    EXPECT_FALSE(view->changed);
}

TEST_F(IPortViews, UntouchedStoreWritesNothingAndTheClipboardKeepsTheMark)
{
    // Options and a flag are set away from zero so that a store which loses or rewrites any of
    // them would show up as a write.
    IPortSettings settings;
    settings.mode = 2;
    settings.options = {1, 1, 1, 0, 0};
    settings.flags[7] = 1;
    SetIPortSettings(LiveModel(), kSeg, 12, settings);
    ModuleIPort* view = OpenPort();
    ForgetWrites(12);
    view->SaveContent(false);
    EXPECT_FALSE(Written(12)) << "an untouched store wrote the module";

    // No callback runs here, so the view is not marked as changed. The store still has to find the
    // edit, which means it compares the widgets with the stored settings instead of trusting the
    // mark.
    view->lateOption->value(0);
    view->SaveContent(false);
    EXPECT_TRUE(Written(12));
    IPortSettings stored;
    GetIPortSettings(LiveModel(), kSeg, 12, stored);
    EXPECT_EQ(stored.flags[7], 0);
    EXPECT_EQ(stored.mode, 2);

    view->SetChanged(true);
    view->SaveContent(true);
    EXPECT_TRUE(view->changed) << "a store to the clipboard cleared the mark";
}

TEST_F(IPortViews, DeviceListFollowsHardwareAndFirmware)
{
    struct Case {
        std::uint8_t hardware;
        std::int32_t firmware;
        bool listed;
    };
    int id = 20;
    // The first two cases sit on either side of the firmware boundary for hardware 1. The third
    // has newer firmware but hardware 33, so firmware alone is not enough for the list to appear.
    for (const Case& c : {Case{1, 0x160100, false}, Case{1, 0x160101, true}, Case{33, kListingFirmware, false}}) {
        AddKnownModule(LiveModel(), kSeg, id, c.hardware, c.firmware);
        // The view is made and loaded directly, outside the pool, so the loop owns it and deletes
        // it before the next module.
        auto* view = new ModuleIPort();
        view->Load(kSeg, id, 0, 0);
        EXPECT_EQ(view->deviceButtons[0]->visible() != 0, c.listed) << std::hex << c.firmware << " type " << int(c.hardware);
        EXPECT_EQ(view->deviceFrame->visible() != 0, c.listed);
        delete view;
        ++id;
    }
}

TEST_F(IPortViews, DeviceRowsShowStateAndName)
{
    // Two faults with different outcomes: an unreachable device gets no tooltip, while an unknown
    // type gets text 364. Slot 2 is left empty to show the dashes of a row without a device.
    PutDevice(12, 0, 68, DeviceState::kUnreachable);
    PutDevice(12, 1, 5, DeviceState::kUnknownType);
    ModuleIPort* view = OpenPort();
    EXPECT_EQ(view->deviceStates[0]->tooltip(), nullptr) << "state 0x8 alone has no rule in the list";
    ASSERT_NE(view->deviceStates[1]->tooltip(), nullptr);
    EXPECT_EQ(std::string(view->deviceStates[1]->tooltip()), FixtureText(364));
    EXPECT_STREQ(view->deviceButtons[2]->label(), "- -");
}

TEST_F(IPortViews, DeviceListRequestGoesOutOnlyOnline)
{
    ModuleIPort* view = OpenPort();
    view->deviceListButton->do_callback();
    SendRequestItem item;
    EXPECT_FALSE(SendRequestMailbox.TryPop(item)) << "offline the request went out";
    // The same open view is used again: whether the model is online is asked at the click, not
    // remembered from loading.
    iportOnline = true;
    view->deviceListButton->do_callback();
    ASSERT_TRUE(SendRequestMailbox.TryPop(item));
    EXPECT_EQ(item, (SendRequestItem{SendRequestKind::EnterProgMode, kSeg, 12, 12, 0}));
}

// ---- Reaching the views ----------------------------------------------------------------------

TEST(IPortViewReach, ProgramRegistrationOpensBothKindsAndTheDeviceRowsOpenTheDeviceView)
{
    // This test does without the fixture because it checks the program's own registration of the
    // views. It therefore starts the interface itself and clears the shared state again at its
    // end.
    StartUi(kLightTheme);
    UseFixtureLanguageTexts();
    InstallProgramServices();
    // Set after the program services so that the offline answer is the last one installed.
    SetModelQueries({[] { return false; }, nullptr});
    KIVTabs* area = nullptr;
    auto window = ShowModuleArea(area);
    PutDevice(12, 3, 68);

    auto* port = OpenModuleView<ModuleIPort>(area, kSeg, 12, kIPortViewKind);
    ASSERT_NE(port, nullptr) << "kind 12 did not open the I-Port view";
    port->deviceButtons[3]->do_callback();
    // The view opened last stands at the front of the pool. The cast gives null if the row opened
    // nothing and the I-Port view is still in front.
    auto* device = dynamic_cast<ModuleIPortDevice*>(ViewPool().front().view);
    ASSERT_NE(device, nullptr) << "the device row did not open the device view";
    EXPECT_EQ(device->Slot(), 3);
    EXPECT_EQ(device->DeviceType(), 68);

    // The order matters: the module area is unset before its window is destroyed, so nothing can
    // reach the dead widget. Pumping then lets deferred work run before the pool and the model are
    // emptied for the next test.
    SetModuleArea(nullptr);
    window.reset();
    Pump(0.01);
    ViewPool().clear();
    LiveModel().Clear();
}

// ---- Device view (kind 13): frame ------------------------------------------------------------

// The device-type traits the pages are chosen by, pinned to the type table the model uses.
TEST(IPortDeviceTraits, TypeTableHoldsTheTraitsThePagesNeed)
{
    // Both ends of a range are included: {16, 19, ...} checks types 16, 17, 18 and 19 against the
    // same traits. partFlags is compared with the table's settingsBits.
    struct Row {
        int first, last;
        std::uint32_t optionMask, partFlags;
        int outputs, inputs, keys;
    };
    const Row rows[] = {
        {5, 5, 0, 0x401801, 0, 0, 0},        {6, 6, 0, 0x8000, 0, 0, 0},          {16, 19, 0, 0x3, 0, 0, 2},
        {20, 23, 0, 0x3, 0, 0, 1},           {26, 27, 0, 0x83, 0, 0, 4},          {29, 30, 0, 0x80B, 4, 0, 4},
        {31, 31, 0x1, 0x10080F, 0, 2, 4},    {32, 32, 0x100, 0, 0, 0, 0},         {33, 34, 0x120, 0x81B, 2, 0, 2},
        {36, 36, 0x100, 0, 0, 0, 0},         {40, 40, 0x100, 0, 0, 0, 0},         {42, 42, 0x200, 0, 0, 0, 0},
        {54, 54, 0, 0x3, 12, 0, 2},          {56, 56, 0, 0x10000, 0, 0, 0},       {57, 57, 0, 0x1000000, 0, 0, 0},
        {64, 64, 0x1, 0x4002802, 0, 0, 4},   {66, 67, 0x20, 0x90B, 6, 0, 6},      {68, 69, 0x21, 0x10090E, 6, 2, 6},
        {70, 71, 0, 0x3, 0, 0, 4},           {72, 73, 0, 0x20000, 0, 0, 6},       {76, 76, 0x1, 0x4002802, 6, 0, 10},
        {78, 78, 0, 0x2000000, 0, 0, 0},     {80, 80, 0, 0, 0, 0, 0},             {83, 83, 0x8, 0x280, 0, 0, 0},
        {84, 84, 0x8, 0, 0, 0, 0},           {85, 87, 0x8, 0x280, 0, 0, 0},       {88, 91, 0x10, 0, 0, 0, 0},
        {92, 92, 0, 0x800000, 0, 0, 0},      {97, 97, 0x40, 0, 0, 0, 0},          {100, 101, 0, 0x4000, 0, 0, 0},
        {104, 104, 0, 0x40000, 0, 0, 0},     {112, 114, 0x1, 0, 0, 0, 0},         {116, 119, 0x21, 0, 0, 0, 0},
        {120, 120, 0x10, 0, 0, 0, 0},        {122, 122, 0x40, 0, 0, 0, 0},        {123, 123, 0x3F, 0x780, 0, 0, 0},
        {124, 124, 0x1F, 0x680, 0, 0, 0},    {125, 126, 0x8, 0x680, 0, 0, 0},     {128, 129, 0, 0x200020, 0, 0, 0},
        {130, 131, 0, 0x200060, 0, 0, 0},    {132, 133, 0, 0x200001, 0, 0, 4},    {134, 135, 0, 0x200041, 0, 0, 4},
        {136, 137, 0, 0x200000, 0, 0, 0},    {140, 141, 0, 0x200000, 0, 0, 0},    {154, 154, 0, 0x40000, 0, 0, 0},
        {178, 178, 0, 0x80000, 0, 0, 0},
    };
    for (const Row& row : rows) {
        // The counter is an int, and each value is narrowed to a byte only for the lookup. The row
        // is asserted before use because a missing type yields null.
        for (int type = row.first; type <= row.last; ++type) {
            const DeviceTypeRow* found = FindDeviceTypeRow(static_cast<std::uint8_t>(type));
            ASSERT_NE(found, nullptr) << type;
            EXPECT_EQ(found->optionMask, row.optionMask) << type;
            EXPECT_EQ(found->settingsBits, row.partFlags) << type;
            EXPECT_EQ(found->outputCount, row.outputs) << type;
            EXPECT_EQ(found->inputCount, row.inputs) << type;
            EXPECT_EQ(found->keyCount, row.keys) << type;
        }
    }
}

TEST_F(IPortViews, FirstLoadOpensTheFirstPageOfTheType)
{
    struct Case {
        std::uint8_t type;
        int page;
        std::vector<int> pages;
    };
    // The page opened is the first in the list for the type, not the lowest number: type 178 lists
    // 6 before 5 and opens on the colour page, and type 76 lists 4 before 1 and opens on the
    // display page.
    const Case cases[] = {{5, kGeneralPage, {0, 3, 7}}, {72, kModesPage, {3}}, {178, kColourPage, {6, 5}},
                          {76, kDisplayPage, {4, 1}},   {57, kModesPage, {3, 8}}};
    int slot = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh module, so its view is opened for the first time and has no
        // earlier page position. The remainder keeps the slot number valid however many cases are
        // added.
        const int id = 30 + slot;
        AddKnownModule(LiveModel(), kSeg, id, 1, kListingFirmware);
        PutDevice(id, slot % kIPortDeviceSlots, c.type);
        ModuleIPortDevice* view = OpenDevice(slot % kIPortDeviceSlots, id);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(ChoiceValues(*view->pageChoice), c.pages) << int(c.type);
        EXPECT_EQ(view->pageChoice->GetSelectedValue(), c.page) << int(c.type);
        // Exactly one page group may be visible; the others must be hidden, not merely covered.
        for (int page = 0; page < kIPortDevicePages; ++page)
            EXPECT_EQ(view->PageGroup(page)->visible() != 0, page == c.page) << int(c.type) << " page " << page;
        ++slot;
    }
}

TEST_F(IPortViews, DeviceWithoutPartsShowsNoPagesButItsSensorButton)
{
    // Type 80 has no option, settings, output, input or key traits in the table above, so no page
    // applies to it.
    PutDevice(12, 1, 80);
    ModuleIPortDevice* view = OpenDevice(1);
    EXPECT_FALSE(view->pageChoice->visible());
    for (int page = 0; page < kIPortDevicePages; ++page)
        EXPECT_FALSE(view->PageGroup(page)->visible()) << page;
    EXPECT_TRUE(view->binarySensorButton->visible()) << "type 80 carries an address mask";
    EXPECT_FALSE(view->changed);
    EXPECT_TRUE(view->noSettingsNote->visible()) << "the page says it has nothing rather than stay blank";
    EXPECT_STREQ(view->noSettingsNote->label(), "T2841");

    // The LSK has nothing to set either: the same note; an empty slot has no device to speak of.
    PutDevice(12, 2, 97);
    EXPECT_TRUE(OpenDevice(2)->noSettingsNote->visible()) << "the LSK page is blank";
    ModuleIPortDevice* empty = OpenDevice(3);
    EXPECT_FALSE(empty->noSettingsNote->visible());
    EXPECT_FALSE(empty->pageChoice->visible());
}

TEST_F(IPortViews, TypePickIsOfflineOnlyAndThePickedTypeReplacesTheDevice)
{
    PutDevice(12, 0, 5);
    ModuleIPortDevice* view = OpenDevice(0);
    iportOnline = true;
    // When offline this call waits until the list is answered. Online it has to return at once
    // without opening the list, or the test would hang here.
    view->PickDeviceType();
    EXPECT_FALSE(Selector().shown()) << "online the type list opened";
    iportOnline = false;
    // Filling the list without opening it lets the offered types be checked with nobody there to
    // pick.
    ASSERT_TRUE(view->FillDeviceTypeList());
    const std::vector<int> offered = OfferedPicks();
    ASSERT_EQ(offered.size(), 80u);
    EXPECT_EQ(std::vector<int>(offered.begin(), offered.begin() + 4), (std::vector<int>{0, 100, 101, 40}));
    EXPECT_EQ(offered.back(), 154);

    {
        // The pick is armed before the call, since PickDeviceType returns only after the list has
        // closed. The inner scope ends this pick before the next one is armed.
        PickOnceOpen pick(5);
        view->PickDeviceType();
    }
    EXPECT_FALSE(view->changed) << "picking the current type marked the view";
    EXPECT_EQ(view->DeviceType(), 5);

    // Cleared here so that the flag checked below can only come from the second pick.
    LiveModel().ClearFlags(ModelFlag::kUnsaved);

    {
        PickOnceOpen pick(72);
        view->PickDeviceType();
    }
    // The type is read back from the model, not from the view: picking another type replaces the
    // device at once, before any store.
    std::uint32_t state = 0;
    EXPECT_EQ(GetIPortDeviceState(LiveModel(), kSeg, 12, 0, state), 72);
    EXPECT_EQ(view->DeviceType(), 72);
    EXPECT_TRUE(view->changed);
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u) << "the type is in the model before any store";
    EXPECT_EQ(ChoiceValues(*view->pageChoice), std::vector<int>{kModesPage});
}

// The views may be closed while the type list waits for a pick (the bus side closes a module's
// views): the list closes with them and the pick touches nothing of the view that went.
void CloseViewsOnceListed(void*)
{
    // Checks again every 0.02 seconds until the list is up, because closing the views any earlier
    // would not exercise the wait inside the pick.
    if (Selector().shown())
        CloseAllModuleViews();
    else
        Fl::repeat_timeout(0.02, CloseViewsOnceListed);
}

TEST_F(IPortViews, TheTypeListClosesWithItsViewAndThePickTouchesNothing)
{
    PutDevice(12, 0, 5);
    ModuleIPortDevice* view = OpenDevice(0);
    ASSERT_NE(view, nullptr);
    // The timer has to be set before the pick, because the pick blocks and only its inner event
    // loop can run the timer.
    Fl::add_timeout(0.05, CloseViewsOnceListed);
    view->PickDeviceType();
    // Removes a timer that is still waiting in case the list never opened; otherwise it would fire
    // in a later test. Removing one that has already run does nothing.
    Fl::remove_timeout(CloseViewsOnceListed);
    // The view was destroyed during the pick, so its pointer must not be used any more. The pool
    // is searched by key instead.
    EXPECT_EQ(FindPoolGroupByKey(MakePoolKey(kSeg, 12, kIPortDeviceViewKind, 0)), nullptr);
    EXPECT_FALSE(Selector().shown());
}

TEST_F(IPortViews, StoreWritesOnlyWhatDiffersAndRefusesARejectedDevice)
{
    PutDevice(12, 0, 33);
    // A store copies a bit of the configuration word into the device settings, as the type 68 test
    // below shows. A known word of 0 keeps that from looking like an edit.
    SetConfigWord(LiveModel(), kSeg, 12, 0);
    ModuleIPortDevice* view = OpenDevice(0);
    ForgetWrites(12);
    view->SaveContent(false);
    EXPECT_FALSE(Written(12)) << "an untouched store wrote the device";

    // This device is both unknown and rejected. The store answers with text 364, writes nothing,
    // and still clears the mark, so the view does not go on asking to be saved.
    PutDevice(12, 1, 68, DeviceState::kUnknownType | DeviceState::kRejected);
    ModuleIPortDevice* rejected = OpenDevice(1);
    rejected->SetChanged(true);
    ForgetWrites(12);
    bool seen = false;
    {
        ModalRobot robot({OkSeeing(FixtureText(364), seen)});
        rejected->SaveContent(false);
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Written(12));
    EXPECT_FALSE(rejected->changed);
}

TEST_F(IPortViews, ChangedRenumberingDeviceClosesTheModuleDeviceViewsAskingFirst)
{
    // Storing the changed device in slot 0 closes all device views of the module, its own
    // included. Slot 1 holds unsaved changes so that there is one view to ask about.
    PutDevice(12, 0, 130);
    PutDevice(12, 1, 33);
    ModuleIPortDevice* other = OpenDevice(1);
    other->SetChanged(true);
    ModuleIPortDevice* view = OpenDevice(0);
    view->ShowPage(kModesPage);
    ASSERT_TRUE(view->modes.threeWay->visible());
    view->modes.threeWay->value(1);
    RecordingUi ui;
    ui.answer = 1;   // discard the other view's changes
    view->SaveContent(false);
    // The views close through the event loop and are gone only after this pump. From here on
    // neither view pointer may be used; the stored value is read from the model.
    Pump(0.05);
    EXPECT_EQ(ui.questions.size(), 1u) << "the changed device view was not asked about";
    for (const PoolEntry& entry : ViewPool())
        EXPECT_NE(entry.view->kind, kIPortDeviceViewKind) << "a device view of the module stayed open";
    IPortExtSettingsRecord stored;
    LiveModel().GetIPortDeviceExtSettings(kSeg, 12, 130, false, stored);
    EXPECT_EQ(stored[0], 1);
}

// ---- General settings page -------------------------------------------------------------------

TEST_F(IPortViews, GeneralSettingsOfType68RoundTripAndKeepEditsAcrossPages)
{
    // Functions 1, 0 and 3 on the three rows give one row that shows a step and others that do
    // not.
    PutDeviceSettings(68, [](IPortSettingsRecord& record) {
        record.flag7 = 1;
        record.ledMode1 = 1;
        record.ledMode2 = 0;
        record.ledMode3 = 3;
    });
    SetConfigWord(LiveModel(), kSeg, 12, 0);
    ModuleIPortDevice* view = OpenDevice(0);
    ASSERT_EQ(view->pageChoice->GetSelectedValue(), kGeneralPage);
    // The choices depend on the row: the first offers only function 1, the second also 0 and 3. A
    // step field is visible only on a row whose function is 3.
    EXPECT_EQ(ChoiceValues(*view->general.function[0]), std::vector<int>{1}) << "row 1 offers one function";
    EXPECT_EQ(ChoiceValues(*view->general.function[1]), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(view->general.step[2]->visible()) << "function 3 shows its step";
    EXPECT_FALSE(view->general.step[1]->visible());

    ForgetWrites(12);
    view->SaveContent(false);
    EXPECT_FALSE(Written(12)) << "a shown, untouched page wrote the device";
    // Bytes no widget edits travel through the page as they are.
    view->settings.minorVersion = 7;
    view->settings.reserved2[1] = 10;
    view->settings.reserved41 = 41;
    view->settings.reserved45[0] = 45;
    view->settings.reserved45[2] = 47;
    view->ShowPage(kGeneralPage);

    // No callback runs. The page has to take its widgets into the view's record whenever it is
    // shown again or left, otherwise refilling it would overwrite the edit.
    view->general.twoWay->value(0);
    view->ShowPage(kGeneralPage);
    EXPECT_EQ(view->general.twoWay->value(), 0) << "the edit was lost on picking the page again";
    view->ShowPage(kChannelPage);
    view->ShowPage(kGeneralPage);
    EXPECT_EQ(view->general.twoWay->value(), 0) << "the edit was lost on the page switch";
    view->SaveContent(false);
    // A second edit and store on the same view shows that the first store left the view ready for
    // more. The option is flipped rather than set, so the value always differs from what was
    // there.
    view->general.keyOption->value(view->general.keyOption->value() == 0 ? 1 : 0);
    view->SaveContent(false);
    IPortSettingsRecord stored;
    LiveModel().GetIPortDeviceSettings(kSeg, 12, 68, false, stored);
    EXPECT_EQ(stored.flag7, 0);
    EXPECT_EQ(stored.flag0, view->general.keyOption->value()) << "the second store lost the edit";
    // These bytes are checked in the view's own record, where the test put them, after several
    // page changes and two stores.
    const IPortSettingsRecord& kept = view->settings;
    EXPECT_EQ(kept.minorVersion, 7);
    EXPECT_EQ(kept.reserved2[1], 10);
    EXPECT_EQ(kept.reserved41, 41);
    EXPECT_EQ(kept.reserved45[0], 45);
    EXPECT_EQ(kept.reserved45[2], 47);
    EXPECT_EQ(stored.ledMode3, 3);

    // Only the configuration word changes here, no widget. The store reads the word as it stands
    // at that moment and puts its bit 14 into flag800.
    SetConfigWord(LiveModel(), kSeg, 12, 1U << 14);
    view->SaveContent(false);
    LiveModel().GetIPortDeviceSettings(kSeg, 12, 68, false, stored);
    EXPECT_EQ(stored.flag800, 1) << "byte 10 does not follow the configuration word";
}

// A type-66 device in slot 0 whose three function rows hold these functions.
void PutFunctionRows(std::uint8_t first, std::uint8_t second, std::uint8_t third)
{
    PutDeviceSettings(66, [&](IPortSettingsRecord& record) {
        record.ledMode1 = first;
        record.ledMode2 = second;
        record.ledMode3 = third;
    });
}

TEST_F(IPortViews, FunctionThreeOnEveryRowIsRefused)
{
    // Rows 1 and 2 already hold function 3, so picking it on row 3 would make all three the same.
    // That is refused with text 2187, and the row goes to function 1 rather than back to the 0 it
    // had.
    PutFunctionRows(3, 3, 0);
    ModuleIPortDevice* view = OpenDevice(0);
    bool seen = false;
    ModalRobot robot({OkSeeing(FixtureText(2187), seen)});
    view->general.function[2]->SelectValue(3);
    view->general.function[2]->do_callback();
    EXPECT_TRUE(seen);
    EXPECT_EQ(view->general.function[2]->GetSelectedValue(), 1);
    EXPECT_FALSE(view->general.step[2]->visible());
    // The refused pick still marks the view, since the row now holds 1 where the record holds 0.
    EXPECT_TRUE(view->changed);
}

TEST_F(IPortViews, ADiscardShowsTheStoredFunctionRowsWithoutAWord)
{
    // The values are chosen as a trap. The edits make the rows 1, 3, 3 and the stored rows are 3,
    // 1, 3. Refilled one by one, row 1 would become 3 while the others still hold 3, and the rule
    // against three equal rows would raise its message although the stored rows are allowed.
    PutFunctionRows(3, 1, 3);
    ModuleIPortDevice* view = OpenDevice(0);
    // Rows 2 and 3 pulse, row 1 does not: allowed, and different from the stored rows.
    for (const auto& [row, function] : {std::pair{0, 1}, std::pair{1, 3}}) {
        view->general.function[static_cast<std::size_t>(row)]->SelectValue(function);
        view->general.function[static_cast<std::size_t>(row)]->do_callback();
    }
    bool seen = false;
    ModalRobot robot({OkSeeing(FixtureText(2187), seen)});
    // Clearing the mark discards the edits and brings the stored values back into the widgets.
    view->SetChanged(false);
    EXPECT_FALSE(seen) << "the stored rows are no three pulsing rows";
    std::vector<int> shown;
    for (const KIVIndexChoice* function : view->general.function)
        shown.push_back(function->GetSelectedValue());
    EXPECT_EQ(shown, (std::vector<int>{3, 1, 3}));
}

// Every field the settings pages of a device type show, filled as a user would, comes back in a
// view opened anew after the store: a type for each section the pages hold.
TEST_F(IPortViews, EveryFieldOfTheSettingsPagesComesBackAfterStoreAndReopen)
{
    const std::uint8_t types[] = {5, 6, 26, 31, 33, 56, 68, 72, 92, 123, 128, 130, 178};
    for (const std::uint8_t type : types) {
        PutDevice(12, 0, type);
        ModuleIPortDevice* view = OpenDevice(0);
        ASSERT_NE(view, nullptr);
        int filledOfType = 0;
        // The page numbers are copied out before the loop starts. This matters because the view,
        // with its page choice, is closed and replaced inside the loop.
        for (const int page : ChoiceValues(*view->pageChoice)) {
            // Only the three pages with plain settings fields are filled; the other pages have
            // tests of their own or no such fields to compare.
            if (page != kGeneralPage && page != kModesPage && page != kColourPage)
                continue;
            SCOPED_TRACE(::testing::Message() << "type " << int{type} << ", page " << page);
            view->pageChoice->SelectValue(page);
            view->PageChosen();
            const int filled = FillFields(*view->PageGroup(page), Fill::Other);
            filledOfType += filled;
            // The expected values are read back from the widgets after filling, so a field that
            // limits or reformats its input is compared with what it really showed.
            const std::vector<ShownField> typed = ShownFields(*view->PageGroup(page));
            view->SaveContent(false);
            // Without this the next open would find the same view in the pool, and the comparison
            // would only prove that the widgets kept their contents. The old pointer is dead from
            // here on.
            area->CloseModuleViews(kSeg, 12, false, kIPortDeviceViewKind);
            view = OpenDevice(0);
            ASSERT_NE(view, nullptr);
            view->pageChoice->SelectValue(page);
            view->PageChosen();
            EXPECT_EQ(FieldDifferences(typed, ShownFields(*view->PageGroup(page))), "") << filled << " fields filled";
        }
        // Guards against an empty pass: if no page of a type had a field to fill, the comparisons
        // above would hold without testing anything.
        EXPECT_GT(filledOfType, 0) << "type " << int{type} << " showed nothing to fill";
        area->CloseModuleViews(kSeg, 12, false, kIPortDeviceViewKind);
    }
}

// ---- Channel list page -----------------------------------------------------------------------

TEST_F(IPortViews, ChannelRowsNumberOutputsAndInputs)
{
    PutDevice(12, 0, 68);
    {
        auto lock = LiveModel().Lock();
        IPortDeviceData& device = *Module(12).devices[0];
        // The type table gives type 68 six outputs. The device's own count of 2 is what the rows
        // must follow, so 2 outputs and 2 inputs give four rows.
        device.outputCount = 2;
        device.inputCount = 2;
    }
    ModuleIPortDevice* view = OpenDevice(0);
    view->pageChoice->SelectValue(kChannelPage);
    view->pageChoice->do_callback();
    const char* expected[] = {"1", "2", "I1", "I2"};
    for (int i = 0; i < kIPortChannels; ++i) {
        const ChannelRowWidgets& row = view->channelRows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.row->visible() != 0, i < 4) << i;
        if (i < 4) {
            EXPECT_STREQ(row.number->label(), expected[i]);
        }
    }
    // Row index 2 is the first input. Its list starts with 255, the code of an unused channel,
    // followed by the codes an input may have.
    view->FillChannelCodeList(2);
    EXPECT_EQ(OfferedPicks(), (std::vector<int>{255, 0, 1, 2, 3, 16, 17, 18, 19, 20, 21, 22, 23}))
        << "an input offers more than its codes";
}

TEST_F(IPortViews, ChannelCodeAndModePicksReachTheRecord)
{
    PutDevice(12, 0, 54);
    ModuleIPortDevice* view = OpenDevice(0);
    view->ShowPage(kChannelPage);
    ChannelRowWidgets& row = view->channelRows[0];
    EXPECT_FALSE(row.row->active()) << "code 255 leaves the row inactive";
    // This click returns with the list filled, so the pick follows it. The type, zone and event
    // source lists wait inside their call instead, which is why those tests arm the pick
    // beforehand.
    view->OnChannelCodeClicked(0);
    PickOffered(17);
    EXPECT_TRUE(row.row->active());
    EXPECT_FALSE(row.modes[2]->visible()) << "code 17 has no third mode";
    view->OnChannelModeClicked(*row.modes[0], 0);
    EXPECT_EQ(OfferedPicks(), (std::vector<int>{0, 2})) << "type 54 offers modes 0 and 2";
    PickOffered(2);
    view->SaveContent(false);
    IPortChannelRecord stored;
    // The record keeps the two picks apart: the code in channelMode and the mode value in bits6.
    // The mode is stored as its value 2, not as its position 1 in the list.
    LiveModel().GetIPortDeviceChannel(kSeg, 12, 54, 0, false, stored);
    EXPECT_EQ(stored.channelMode, 17);
    EXPECT_EQ(stored.bits6, 2);
    EXPECT_TRUE(view->changed == false);
}

// ---- Modes page ------------------------------------------------------------------------------

class IPortModes : public IPortViews {
protected:
    void SetUp() override
    {
        IPortViews::SetUp();
        // Two zones cover both cases: one with summer time and one without. The biases are in
        // minutes to be added to local time to reach UTC, so UTC+1 is -60 and UTC+9 is -540.
        DeviceZone summer;
        summer.keyName = "W. Europe Standard Time";
        summer.displayName = "(UTC+01:00) Berlin";
        summer.bias = -60;
        summer.daylightBias = -60;
        summer.daylightDate = {3, 5, 0, 0, 2, 0};
        summer.standardDate = {10, 5, 0, 0, 3, 0};
        DeviceZone plain;
        plain.keyName = "Tokyo Standard Time";
        plain.displayName = "(UTC+09:00) Tokyo";
        plain.bias = -540;
        // The zones are picked by their position in this list: 0 has summer time, 1 does not.
        SetDeviceZones({summer, plain});
    }
    void TearDown() override
    {
        // The zone list outlives a single test, so it is emptied here to keep these two zones out
        // of other tests.
        SetDeviceZones({});
        IPortViews::TearDown();
    }
    // Picks a zone as a user would and returns the first 12 extended settings bytes as the view
    // holds them, before any store. A zone of -1 closes the list without a pick.
    std::array<std::uint8_t, 12> PickZone(ModuleIPortDevice& view, int zone)
    {
        {
            PickOnceOpen pick(zone);
            view.OnTimeZoneClicked();
        }
        std::array<std::uint8_t, 12> bytes{};
        std::copy_n(view.extSettings.bytes.begin(), bytes.size(), bytes.begin());
        return bytes;
    }
};

TEST_F(IPortModes, ZonePickWritesBiasRulesAndId)
{
    PutDevice(12, 0, 104);
    ModuleIPortDevice* view = OpenDevice(0);
    ASSERT_EQ(view->pageChoice->GetSelectedValue(), kModesPage);

    const auto summer = PickZone(*view, 0);
    const std::uint32_t berlin = TimeZoneIdOfKeyName("W. Europe Standard Time");
    // The first two bytes count quarter hours: -60 / 15 is -4, or 0xFC, for the bias and again for
    // the summer time shift. The last four hold the zone id, lowest byte first; it is computed
    // here from the key name, so the test repeats no table value.
    EXPECT_EQ(summer, (std::array<std::uint8_t, 12>{0xFC, 0xFC, 0x22, 0x00, 0x02, 0x29, 0x00, 0x03,
                                                    static_cast<std::uint8_t>(berlin), static_cast<std::uint8_t>(berlin >> 8),
                                                    static_cast<std::uint8_t>(berlin >> 16),
                                                    static_cast<std::uint8_t>(berlin >> 24)}));
    EXPECT_TRUE(view->changed);

    const auto plain = PickZone(*view, 1);
    // -540 / 15 is -36. Bytes 1 to 7 must be cleared, or the rules of the zone picked before would
    // remain for a zone without summer time.
    EXPECT_EQ(plain[0], static_cast<std::uint8_t>(-36));
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(plain[static_cast<std::size_t>(i)], 0) << "byte " << i << " without summer time";

    view->SaveContent(false);
    view->ShowPage(kModesPage);
    const auto kept = PickZone(*view, -1);
    EXPECT_EQ(kept, plain) << "closing the list unpicked changed the zone";
    EXPECT_STREQ(view->modes.timeZone->value(), "(UTC+09:00) Tokyo") << "the reopened page shows another zone";
}

TEST_F(IPortModes, UnknownZoneIdStaysAndIsShownAsIt)
{
    PutDevice(12, 0, 104);
    IPortExtSettingsRecord record;
    // The id sits in bytes 8 to 11 and belongs to no listed zone. The bias byte 0xF8 is -8 quarter
    // hours, so a page that replaced the unknown zone would visibly change it.
    record.Put<std::uint32_t>(8, 0x12345678);
    record[0] = 0xF8;
    LiveModel().SetIPortDeviceExtSettings(kSeg, 12, 104, record);
    ModuleIPortDevice* view = OpenDevice(0);
    EXPECT_STREQ(view->modes.timeZone->value(), "id 0x12345678");
    EXPECT_EQ(PickZone(*view, -1)[0], 0xF8);
    ForgetWrites(12);
    view->SaveContent(false);
    EXPECT_FALSE(Written(12));
}

TEST_F(IPortModes, DmxFieldsStoreChannelMinusOne)
{
    PutDevice(12, 0, 56);
    ModuleIPortDevice* view = OpenDevice(0);
    ASSERT_EQ(view->pageChoice->GetSelectedValue(), kModesPage);
    KIVInput& first = *view->modes.dmx[0];
    // The field takes channels 1 to 512, so the test tries the nearest number outside each end.
    // Either one empties the field.
    for (const char* refused : {"0", "513"}) {
        first.value(refused);
        view->OnDmxChannelInput(first);
        EXPECT_STREQ(first.value(), "") << refused;
    }
    first.value("512");
    view->OnDmxChannelInput(first);
    // An empty field is stored as 0xFFFF. So is 65535, which is set without running the input
    // check: the store must test the range itself, as simply subtracting one would give 0xFFFE.
    view->modes.dmx[1]->value("");
    view->modes.dmx[2]->value("65535");
    view->modes.dmx[5]->value("1");
    view->SaveContent(false);
    IPortExtSettingsRecord stored;
    LiveModel().GetIPortDeviceExtSettings(kSeg, 12, 56, false, stored);
    // Field n is stored as 16 bits at offset 4 + 2n, as the channel less one. Field 0 with 512
    // gives 511 at offset 4, and field 5 with 1 gives 0 at offset 14.
    EXPECT_EQ(stored.Get<std::uint16_t>(4), 511);
    EXPECT_EQ(stored.Get<std::uint16_t>(6), 0xFFFF);
    EXPECT_EQ(stored.Get<std::uint16_t>(8), 0xFFFF);
    EXPECT_EQ(stored.Get<std::uint16_t>(14), 0);
}

TEST_F(IPortViews, EventSourceTexts)
{
    UseFixtureLanguageTexts();
    struct Case {
        int code;
        std::string text;
    };
    // In the cases from 10 on, 41 aside, the tens choose the group and the units plus one give the
    // number: 27 is number 8, 57 is A8, 81 is D2. Below that, 3 is number 3 of one group and 6 is
    // number 2 of the next. Codes in the gaps, such as 9, 58 and 88, give an empty text.
    const Case cases[] = {{0, "---"}, {3, "T275 3 T308"}, {6, "T275 2 T309"}, {10, "T285 1 T308"},
                          {27, "T285 8 T309"}, {30, "T285 1 T310"}, {41, "T2216"}, {57, "T289 A8 T297"},
                          {81, "T289 D2 T297"}, {9, ""}, {58, ""}, {88, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatEventSourceText(c.code), c.text) << c.code;
}

TEST_F(IPortViews, EventRowsStoreNumbersChoiceAndSources)
{
    PutDevice(12, 0, 72);
    ModuleIPortDevice* view = OpenDevice(0);
    ForgetWrites(12);
    view->SaveContent(false);
    EXPECT_FALSE(Written(12)) << "an untouched event page wrote the device";

    EventRowWidgets& row = view->modes.events[1];
    // Setting a value in code neither flags the input nor calls anything, so both are done by hand
    // to act like typing.
    row.numberA->value("12");
    row.numberA->set_changed();
    row.numberA->do_callback();
    EXPECT_TRUE(view->changed) << "a typed number leaves the view unchanged, so it is lost on closing";
    row.choice->SelectValue(2);
    row.numberB->value("");
    {
        PickOnceOpen pick(57);
        view->OnEventSourceClicked(*row.source2);
    }
    view->SaveContent(false);
    IPortExtSettingsRecord stored;
    LiveModel().GetIPortDeviceExtSettings(kSeg, 12, 72, false, stored);
    // Each column of the event table takes six bytes, one per row, and this is row index 1. The
    // first number is at 0 + 1, the choice at 6 + 1, the second number at 12 + 1 and the second
    // source at 24 + 1.
    EXPECT_EQ(stored[1], 12);
    EXPECT_EQ(stored[7], 2);
    EXPECT_EQ(stored[25], 57);
    EXPECT_EQ(stored[13], 0xFF) << "an empty number is no number";
}

TEST_F(IPortViews, ValueSourceFollowsVariableAndKind)
{
    PutDevice(12, 0, 68);
    ModuleIPortDevice* view = OpenDevice(0);
    // Placed in the view's record before the page is shown, so the page fills its widgets from
    // these values. Byte 1 has no visible widget for type 68 and must come through unchanged.
    view->extSettings[1] = 1;
    view->extSettings[3] = 0;
    view->pageChoice->SelectValue(kModesPage);
    view->pageChoice->do_callback();
    ValueSourceWidgets& source = view->modes.source;
    EXPECT_FALSE(source.byte1->visible()) << "type 68 shows the choice of byte 1";
    EXPECT_EQ(ChoiceValues(*source.variable), std::vector<int>{15}) << "the module defines no variable";

    // The dependent list is rebuilt for each kind: two items for kind 3, four for kind 1. Its
    // selection goes back to the first item, as an old position might not exist in the new list.
    source.kind->value(3);
    source.kind->do_callback();
    EXPECT_EQ(ChoiceValues(*source.dependent), (std::vector<int>{0, 1}));
    EXPECT_EQ(source.dependent->value(), 0);
    source.kind->value(1);
    source.kind->do_callback();
    EXPECT_EQ(ChoiceValues(*source.dependent), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(source.dependent->value(), 0) << "switching kinds keeps an old dependent item";

    // The module has no variable, so the test enables this button itself to reach the state of a
    // variable being the source. Choosing 15, which stands for no variable, must then disable it
    // and move the source back to the kind.
    source.fromVariable->activate();
    source.fromVariable->value(1);
    source.fromVariable->do_callback();
    EXPECT_EQ(source.fromKind->value(), 0);
    source.variable->SelectValue(15);
    source.variable->do_callback();
    EXPECT_FALSE(source.fromVariable->active());
    // Leaving the page takes the widgets into the view's record, which is checked below without a
    // store.
    view->ShowPage(kChannelPage);
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(view->extSettings[3], 1) << "no variable leaves the variable as source";
    // Byte 0 is shared: the low four bits hold the variable and the top two the kind. Variable 15
    // with kind 1 gives 0x4F when the bits between are zero.
    EXPECT_EQ(view->extSettings[0] & 0xF, 15);
    EXPECT_EQ(view->extSettings[0] >> 6, 1);
    EXPECT_EQ(view->extSettings[1], 1) << "the hidden choice of byte 1 changed it";
}

TEST_F(IPortViews, DeleteLoadsNothingAndMarksTheViewChanged)
{
    PutDevice(12, 0, 104);
    // The model holds a value other than zero, so the 0 found after the delete can only come from
    // the defaults and not from loading the record again.
    IPortExtSettingsRecord record;
    record[0] = 0xF8;
    LiveModel().SetIPortDeviceExtSettings(kSeg, 12, 104, record);
    ModuleIPortDevice* view = OpenDevice(0);
    RecordingUi ui;
    ui.answer = 0;
    view->Delete();
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(view->extSettings[0], 0) << "the defaults keep the zone";
}

TEST_F(IPortViews, CopiedDeviceIsPastedIntoAnotherModule)
{
    PutDevice(12, 0, 68);
    AddKnownModule(LiveModel(), kSeg, 13, 1, kListingFirmware);
    // The same type in another module and another slot, so the paste has to carry the settings
    // without their place.
    PutDevice(13, 2, 68);
    ModuleIPortDevice* source = OpenDevice(0);
    source->general.twoWay->value(1);
    source->SetChanged(true);
    source->Copy();
    EXPECT_TRUE(source->changed) << "a copy stored the edits nowhere but in the clipboard";
    ModuleIPortDevice* target = OpenDevice(2, 13);
    ASSERT_NE(target, source);
    // Checked before the paste, so that the 1 seen afterwards must have come from the clipboard.
    EXPECT_EQ(target->general.twoWay->value(), 0);
    target->Paste();
    EXPECT_TRUE(target->changed);
    EXPECT_EQ(target->general.twoWay->value(), 1) << "the copy did not reach the other module";
    target->SaveContent(false);
    IPortSettingsRecord stored;
    LiveModel().GetIPortDeviceSettings(kSeg, 13, 68, false, stored);
    EXPECT_EQ(stored.flag7, 1);
}

// A reload keeps the page choice's position, not its value: fewer pages than that leave none shown.
TEST_F(IPortViews, ReloadKeepsThePagePosition)
{
    PutDevice(12, 0, 5);
    ModuleIPortDevice* view = OpenDevice(0);
    // Type 5 has pages 0, 3 and 7, so position 2 is the radio page. After the change to type 31,
    // with pages 0, 2 and 3, the same position is the modes page.
    view->pageChoice->value(2);
    view->pageChoice->do_callback();
    ASSERT_EQ(view->pageChoice->GetSelectedValue(), kRadioPage);
    PutDevice(12, 0, 31);
    view->Load(kSeg, 12, 0, 0);
    EXPECT_EQ(ChoiceValues(*view->pageChoice), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(view->pageChoice->GetSelectedValue(), kModesPage);
    // Type 72 has a single page, so position 2 no longer exists. The choice then has no selection
    // and every page group is hidden.
    PutDevice(12, 0, 72);
    view->Load(kSeg, 12, 0, 0);
    EXPECT_EQ(view->pageChoice->value(), -1);
    for (int page = 0; page < kIPortDevicePages; ++page)
        EXPECT_FALSE(view->PageGroup(page)->visible()) << page;
}

// Each section's choice reaches its bytes; an untouched page writes nothing first.
TEST_F(IPortViews, ModeChoicesReachTheirBytes)
{
    struct Case {
        std::uint8_t type;
        // Lambdas without captures convert to this pointer type, so each row can name its widget
        // before any view exists.
        KIVIndexChoice* (*choice)(ModesWidgets&);
        int value;
        std::size_t offset;
        bool word;   // a 32-bit field
    };
    const Case cases[] = {
        {100, [](ModesWidgets& m) { return m.ranges[1]; }, 3, 4, true},
        {6, [](ModesWidgets& m) { return m.outputMode; }, 12, 4, true},
        {6, [](ModesWidgets& m) { return m.frequency; }, 4, 0, true},
        {92, [](ModesWidgets& m) { return m.secondNumber; }, 4, 1, false},
        {130, [](ModesWidgets& m) { return m.threeWay; }, 2, 0, false},
    };
    // Each case has its own module, so the two type 6 cases do not see each other's stored bytes.
    int id = 40;
    for (const Case& c : cases) {
        AddKnownModule(LiveModel(), kSeg, id, 1, kListingFirmware);
        PutDevice(id, 0, c.type);
        ModuleIPortDevice* view = OpenDevice(0, id);
        view->ShowPage(kModesPage);
        KIVIndexChoice* choice = c.choice(view->modes);
        ASSERT_TRUE(choice->visible()) << int(c.type);
        ForgetWrites(id);
        view->SaveContent(false);
        EXPECT_FALSE(Written(id)) << int(c.type) << ": an untouched page wrote the device";
        view->ShowPage(kModesPage);
        choice->SelectValue(c.value);
        // No callback has run for the selection; the store has to read the choice itself.
        view->SaveContent(false);
        IPortExtSettingsRecord stored;
        LiveModel().GetIPortDeviceExtSettings(kSeg, id, c.type, false, stored);
        EXPECT_EQ(c.word ? stored.Get<std::int32_t>(c.offset) : stored[c.offset], c.value) << int(c.type);
        ++id;
    }
}

}  // namespace

// overviewtests.cpp — the module overview and its key menu on the real view pool and model: identity, key grid, function buttons, popup, transfers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicedata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/comments/commentaccess.h"
#include "database/modelcomponents.h"
#include "database/modelflags.h"
#include "database/moduleflags.h"
#include "database/moduleitem.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivhoverbutton.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sendrequests.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/layoutrules.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/views/keytargetpopup.h"
#include "ui/iport/moduleiport.h"
#include "ui/views/moduleoverview.h"
#include "ui/moduleviews.h"
#include "ui/views/overviewkeymenu.h"
#include "ui/viewframe/treeselection.h"
#include "ui/viewframe/viewframeanswers.h"

namespace {

// The module under test lives in this segment; some tests add a module in segment 6 or 127,
// because the segment number is hidden while there is just one segment.
constexpr int kOvSeg = 5;
constexpr int kOvMod = 20;
// The lower edge of the newer variables form in the test below: 0x160900 opens the old form,
// 0x160901 the new one.
constexpr std::int32_t kOvFirmware = 0x160901;
// The answer of the online query installed in SetUp. It is global because that query is a lambda
// without captures, and it has to be reset around each test.
bool overviewOnline = false;

// Builds a valid entry with one command filled. The target is what makes entries differ from one
// another.
KeyEntry OverviewKeyEntry(std::uint8_t target)
{
    KeyEntry entry;
    entry.valid = 1;
    entry.target = target;
    entry.commands[0] = {0x10, 1, 0};
    return entry;
}

// A list of `count` unlinked entries.
KeyCommandList OverviewKeyList(int count)
{
    // Entries beyond the count keep their default state. A count of 2 fills targets 30 and 31, so
    // a list never repeats a target; the count must not exceed the list's size, which is not
    // checked.
    KeyCommandList list{};
    for (int i = 0; i < count; ++i)
        list[static_cast<std::size_t>(i)] = OverviewKeyEntry(static_cast<std::uint8_t>(30 + i));
    return list;
}

// The return value of GetKeyCommands is the number of entries. The list is needed for the call but
// dropped, as the tests compare counts.
int CountKeyEntries(int module, int table, int key)
{
    KeyCommandList list;
    return GetKeyCommands(LiveModel(), kOvSeg, module, table, key, list);
}

// Each test starts with an emptied live model, an offline program and a module area of its own.
// Views are opened through the pool, and its front entry tells which view a click brought up. The
// key popup, the flags and the online state outlive a single view, so both ends of the fixture
// take care of them.
class Overviews : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterFakeViews();
        RegisterModuleViews();
        SetTreeModuleSelector(SelectMainTreeModule);
        // The query reads the variable each time it is called, so a test can go online in the
        // middle without installing anything again.
        SetModelQueries({[] { return overviewOnline; }, nullptr});
        overviewOnline = false;
        shown = std::make_unique<ModuleAreaWindow>(1000, 800);
        area = shown->area;
        LiveModel().Clear();
        LiveModel().ClearFlags(~0u);
        // Requests left in the mailbox by an earlier test would otherwise appear among those a
        // test expects to have posted itself.
        DrainRequests();
    }
    void TearDown() override
    {
        // The popup does not close with the view it describes. It may not have been created at
        // all, hence the null test.
        if (ModuleKeyTableOverview* popup = KeyTargetPopup())
            popup->hide();
        CloseModuleArea(shown);
        LiveModel().ClearFlags(~0u);
        overviewOnline = false;
    }
    // Adds the module and opens its overview, which the pool then holds at its front. The result
    // is null if the pool opened a different kind of view, as it does for a coupler.
    ModuleOverview* Open(int module = kOvMod, std::uint8_t type = 1, std::int32_t firmware = kOvFirmware)
    {
        AddKnownModule(LiveModel(), kOvSeg, module, type, firmware);
        OpenAllocPoolGroup(kOvSeg, module, kOverviewViewKind, 0, 0, area, 0);
        return ViewPool().empty() ? nullptr : dynamic_cast<ModuleOverview*>(ViewPool().front().view);
    }
    // An empty pool answers 0, so a comparison with a real key fails instead of reading past the
    // end.
    std::uint32_t FrontKey() const { return ViewPool().empty() ? 0 : ViewPool().front().key; }
    void PutDevice(int module, int slot, std::uint8_t type, std::uint32_t state = DeviceState::kPresent)
    {
        // The device is set first, because its state is written straight through the slot's
        // pointer below. The lock is taken only for that direct access.
        SetIPortDevice(LiveModel(), kOvSeg, module, slot, type);
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(kOvSeg, module)->devices[static_cast<std::size_t>(slot)]->state = state;
    }

    std::unique_ptr<ModuleAreaWindow> shown;
    KIVTabs* area = nullptr;
};

// ---- Identity -------------------------------------------------------------------------------------

TEST_F(Overviews, IdentityTitleAndTheSegmentNumberOfSeveralSegments)
{
    AddKnownModule(LiveModel(), kOvSeg, kOvMod, 12, 0x210B02);
    SetModuleName(LiveModel(), kOvSeg, kOvMod, "Flur");
    SetModuleComment(LiveModel(), kOvSeg, kOvMod, "Licht");
    // Made by hand, because the frame gives a type 12 module a different overview. The pool does
    // not know this view, so the test deletes it at the end.
    auto* view = static_cast<ModuleOverview*>(MakeModuleOverview());
    EXPECT_EQ(view->title, "T1938") << "before the first load";
    view->Load(kOvSeg, kOvMod, 0, 0);
    EXPECT_EQ(view->title, "M 20 T1938");
    EXPECT_STREQ(view->moduleNumber->value(), "20");
    EXPECT_STREQ(view->name->value(), "Flur");
    EXPECT_STREQ(view->comment->value(), "Licht");
    // The version doubles as a date: 0x21 is 33, counted from 1990, 0x0B is month 11 and 0x02 the
    // day, which gives 02.11.2023.
    EXPECT_STREQ(view->firmware->value(), "210B02 (02.11.2023)");
    EXPECT_EQ(std::string(view->typeName->value()), GetModuleTypeName(212, false)) << "a type 12 of that date is a 212";
    EXPECT_FALSE(view->segmentNumber->visible()) << "one segment shows no segment number";
    EXPECT_FALSE(view->changed);

    AddKnownModule(LiveModel(), 6, 30, 1, kOvFirmware);
    // The last argument asks for a reload, in which the zero addresses are ignored and the view
    // keeps its own. The second segment added above must now make the number appear.
    view->Load(0, 0, 0, 1);
    EXPECT_EQ(view->module, kOvMod) << "a reload keeps the address";
    EXPECT_TRUE(view->segmentNumber->visible());
    EXPECT_STREQ(view->segmentNumber->value(), "5");
    delete view;
}

// Ids of three digits fit their fields: module 254 in segment 127.
TEST_F(Overviews, ThreeDigitModuleAndSegmentNumbersFitTheirFields)
{
    // The first module is there to make a second segment, without which the segment field would
    // stay hidden and could not be measured.
    AddKnownModule(LiveModel(), kOvSeg, kOvMod, 1, kOvFirmware);
    AddKnownModule(LiveModel(), 127, 254, 1, kOvFirmware);
    OpenAllocPoolGroup(127, 254, kOverviewViewKind, 0, 0, area, 0);
    auto* view = ViewPool().empty() ? nullptr : dynamic_cast<ModuleOverview*>(ViewPool().front().view);
    ASSERT_NE(view, nullptr);
    // Lets pending events run, so that the window is laid out before its labels are measured.
    Pump(0.01);
    ASSERT_STREQ(view->moduleNumber->value(), "254");
    ASSERT_STREQ(view->segmentNumber->value(), "127");
    std::string cut;
    // The check reports collisions for the whole view. Only lines about cut labels that quote 254
    // or 127 count here, so an unrelated finding does not fail this test.
    for (const std::string& line : LabelCollisions(*shown->window, view))
        if (line.find("is cut:") != std::string::npos && (line.find("\"254\"") != std::string::npos || line.find("\"127\"") != std::string::npos))
            cut += line + "\n";
    EXPECT_TRUE(cut.empty()) << cut;
}

// Segment 5 planned offline shows as 0 in the tree; its modules' overviews name it alike.
TEST_F(Overviews, APlannedSegmentShowsItsNumberAsTheTreeDoes)
{
    // The segment is created with the placeholder id and marked as planned before Open adds the
    // module, while segment 6 makes the number visible at all.
    LiveModel().CreateSegment(kOvSeg, kPlaceholderId);
    SetSegmentFlags(LiveModel(), kOvSeg, SegmentFlag::kPlaceholderCoupler);
    AddKnownModule(LiveModel(), 6, 30, 1, kOvFirmware);
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->segmentNumber->visible());
    EXPECT_STREQ(view->segmentNumber->value(), "0");
}

TEST_F(Overviews, NameAndCommentAreSavedOnlyWhenTheyDiffer)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    SetModuleName(LiveModel(), kOvSeg, kOvMod, "Alt");
    // Loads again, since the name was changed in the model behind the view and the field still
    // shows the old one.
    view->Load(kOvSeg, kOvMod, 0, 0);
    view->name->value("Neu");
    // Runs what typing would trigger; setting the value alone leaves the view unmarked.
    view->name->do_callback();
    EXPECT_TRUE(view->changed) << "an edit of the name marks the view";
    view->SaveContent(false);
    std::string stored;
    GetModuleName(LiveModel(), kOvSeg, kOvMod, stored);
    EXPECT_EQ(stored, "Neu");
    EXPECT_FALSE(view->changed);

    SetModuleComment(LiveModel(), kOvSeg, kOvMod, "");
    {
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(kOvSeg, kOvMod)->flags &= ~ModuleFlag::kEditMarks;
    }
    // The first save and the direct writes left marks on the module and the segment. With both
    // cleared, an edit flag after the next save can come from that save alone.
    ClearSegmentFlags(LiveModel(), kOvSeg, ~0u);
    view->SaveContent(false);
    EXPECT_EQ(GetSegmentFlags(LiveModel(), kOvSeg, SegmentFlag::kEdited), 0u) << "an unchanged save wrote the texts";
}

// ---- Key grid -------------------------------------------------------------------------------------

TEST_F(Overviews, KeyButtonsAreColouredByTheirEntriesAndFollowTheTableCount)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    // Key 0 stays empty, key 1 gets one entry and key 2 gets two, so that one load shows all three
    // colours side by side.
    SetKeyCommands(LiveModel(), kOvSeg, kOvMod, 0, 1, OverviewKeyList(1));
    SetKeyCommands(LiveModel(), kOvSeg, kOvMod, 0, 2, OverviewKeyList(2));
    view->Load(kOvSeg, kOvMod, 0, 0);
    // 49 is the index of FLTK's background colour; the other two values carry red, green and blue
    // in their upper three bytes.
    EXPECT_EQ(view->keyButtons[0][0]->color(), 49u);
    EXPECT_EQ(view->keyButtons[0][1]->color(), 0x02C0FF00u);
    EXPECT_EQ(view->keyButtons[0][2]->color(), 0x044BFF00u);
    EXPECT_TRUE(view->keyButtons[3][7]->active());

    struct Case {
        std::uint8_t type;
        std::int32_t firmware;
        bool groupActive;
        int activeRows;
    };
    int id = 40;
    // A type 4 module of this firmware has one key table, the type 12 module none. In the first
    // case the group stays active with a single usable row, in the second it is off as a whole.
    for (const Case& c : {Case{4, 0x080102, true, 1}, Case{12, 0x210B01, false, 0}}) {
        ModuleOverview* other = Open(id, c.type, c.firmware);
        if (c.type == 12) {
            // Couplers get their own overview from the frame: the grid is tried on the view itself.
            other = static_cast<ModuleOverview*>(MakeModuleOverview());
            other->Load(kOvSeg, id, 0, 0);
        }
        ASSERT_NE(other, nullptr);
        // active() tells a widget's own state and ignores its parents, so the group and its
        // buttons need separate checks.
        EXPECT_EQ(other->keyGroup->active() != 0, c.groupActive) << int(c.type);
        for (int table = 0; table < kOverviewKeyTables; ++table)
            EXPECT_EQ(other->keyButtons[static_cast<std::size_t>(table)][0]->active() != 0, table < c.activeRows)
                << "type " << int(c.type) << " row " << table;
        // Just the hand-made view is deleted here; the one from Open belongs to the pool.
        if (c.type == 12)
            delete other;
        ++id;
    }
}

TEST_F(Overviews, DeviceRowsShowOnlyForDevicesThatTakeKeys)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->deviceKeyRows->visible());

    // A WK10B takes keys once its key mode is set.
    PutDevice(kOvMod, 2, 76);
    view->Load(kOvSeg, kOvMod, 0, 0);
    EXPECT_FALSE(view->deviceKeyRows->visible());
    IPortExtSettingsRecord ext;
    // The settings are read, changed in one place and written back, so that the other values keep
    // what the model gave them.
    LiveModel().GetIPortDeviceExtSettings(kOvSeg, kOvMod, 76, false, ext);
    ext[2] = 15;
    LiveModel().SetIPortDeviceExtSettings(kOvSeg, kOvMod, 76, ext);
    SetKeyCommands(LiveModel(), kOvSeg, kOvMod, 7, 0, OverviewKeyList(1));
    // One byte per row: bits 0 to 7 are the keys of the first row and bits 8 to 15 those of the
    // second. Both must have keys, or the loop below would merely compare hidden buttons.
    const std::uint32_t mask = GetIPortDeviceKeyMask(LiveModel(), kOvSeg, kOvMod, 76);
    ASSERT_NE(mask & 0xFF, 0u);
    ASSERT_NE(mask >> 8 & 0xFF, 0u);
    view->Load(kOvSeg, kOvMod, 0, 0);
    EXPECT_TRUE(view->deviceKeyRows->visible());
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_STREQ(view->deviceKeyLabels[row]->label(), "WK10B");
        // For a mask of 0x0201, row 0 yields 0x01 and shows its first key, while row 1 yields 0x02
        // and shows its second.
        const std::uint32_t rowMask = mask >> (8 * row) & 0xFF;
        for (std::size_t key = 0; key < 8; ++key)
            EXPECT_EQ(view->deviceKeyButtons[row][key]->visible() != 0, (rowMask >> key & 1) != 0) << row << key;
    }
    // The colour is worth checking only if the device offers this key. Rows are lettered by table
    // number, so table 7 is row H.
    if ((mask & 1) != 0) {
        EXPECT_EQ(view->deviceKeyButtons[0][0]->color(), 0x02C0FF00u) << "H1 is coloured by key table 7";
    }
}

// ---- Function buttons -----------------------------------------------------------------------------

TEST_F(Overviews, FunctionButtonsShowTheirUsageAndOpenTheirKind)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    // The expected numbers come from the model's own summary, so the test checks how the label is
    // put together, not what the module type can hold.
    const ModuleUsageSummary summary = GetModuleUsageSummary(LiveModel(), kOvSeg, kOvMod);
    const UsagePair outputs = summary[UsageResource::Outputs];
    EXPECT_EQ(std::string(view->outputsButton->label()),
              "T276 (" + std::to_string(outputs.used) + "/" + std::to_string(outputs.available) + ")");
    EXPECT_STREQ(view->settingsButton->label(), "T1975") << "the settings button keeps its label";
    EXPECT_STREQ(view->iPortButton->label(), "T1946");

    // Pointers to members let a single loop press ten different buttons of the same view and
    // compare the kind each of them opens.
    struct Case {
        Fl_Button* ModuleOverview::*button;
        int kind;
    };
    const Case cases[] = {
        {&ModuleOverview::outputsButton, kOutputsViewKind},       {&ModuleOverview::binarySensorButton, kBinarySensorViewKind},
        {&ModuleOverview::iPortButton, kIPortViewKind},           {&ModuleOverview::lampsButton, kLampsViewKind},
        {&ModuleOverview::sumsButton, kSumsViewKind},             {&ModuleOverview::timerButton, kTimerViewKind},
        {&ModuleOverview::settingsButton, kSettingsViewKind},     {&ModuleOverview::commandsButton, kCommandsViewKind},
        {&ModuleOverview::regulatorsButton, kRegulatorsViewKind}, {&ModuleOverview::transponderButton, kTransponderViewKind},
    };
    for (const Case& c : cases) {
        (view->*c.button)->do_callback();
        // The overview stays in the pool behind the view just opened, so its buttons can be
        // pressed again in the next round.
        EXPECT_EQ(FrontKey(), MakePoolKey(kOvSeg, kOvMod, c.kind, 0)) << "kind " << c.kind;
    }
    view->deviceButtons[3]->do_callback();
    // The slot number travels as the last part of the key, which keeps the views of several
    // devices apart.
    EXPECT_EQ(FrontKey(), MakePoolKey(kOvSeg, kOvMod, kIPortDeviceViewKind, 3));
    view->iPortButton->do_callback();
    EXPECT_NE(dynamic_cast<ModuleIPort*>(ViewPool().front().view), nullptr) << "the I-Port button reaches the I-Port view";
}

TEST_F(Overviews, DeviceSlotsShowTheFirstStateThatApplies)
{
    struct Case {
        std::uint8_t type;
        std::uint32_t state;
        const char* tooltip;   // null: none
        const char* name;
    };
    // Combined bits test the precedence: kFailed beside kUnreachable does not give its own text
    // T244, kFailed outranks kDone, and kUnknownType outranks kPresent. The second round tries
    // single states.
    const Case rounds[][kOverviewDeviceSlots] = {
        {{68, DeviceState::kUnreachable | DeviceState::kFailed, "T365", nullptr},
         {178, DeviceState::kUnreachable, "T366 5", nullptr},
         {68, DeviceState::kFailed | DeviceState::kDone, "T244", nullptr},
         {68, DeviceState::kUnknownType | DeviceState::kPresent, "T364", nullptr},
         {0, 0, nullptr, "- -"}},
        {{68, DeviceState::kDone, "T350", nullptr},
         {68, DeviceState::kPresent, "T345", nullptr},
         {68, DeviceState::kReadRunning, nullptr, nullptr},
         {0, 0, nullptr, "- -"},
         {0, 0, nullptr, "- -"}},
    };
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    for (const auto& round : rounds) {
        for (int slot = 0; slot < kOverviewDeviceSlots; ++slot) {
            const Case& c = round[slot];
            // A slot of type 0 is emptied instead of filled, so that the second round also removes
            // the device the first one left in slot 3.
            if (c.type != 0)
                PutDevice(kOvMod, slot, c.type, c.state);
            else
                SetIPortDevice(LiveModel(), kOvSeg, kOvMod, slot, 0);
        }
        // The same view shows both rounds, so old tooltips have to go: slot 2 changes from T244 to
        // none.
        view->Load(kOvSeg, kOvMod, 0, 0);
        for (int slot = 0; slot < kOverviewDeviceSlots; ++slot) {
            const Case& c = round[slot];
            const char* tooltip = view->deviceLabels[static_cast<std::size_t>(slot)]->tooltip();
            // A null tooltip becomes a word of its own, which lets both sides be compared as
            // strings and keeps a missing tooltip apart from an empty one.
            EXPECT_EQ(tooltip != nullptr ? std::string(tooltip) : "<none>", c.tooltip != nullptr ? c.tooltip : "<none>")
                << "slot " << slot << " state " << std::hex << c.state;
            const std::string name = c.name != nullptr ? c.name : GetPeripheryName(c.type, 0);
            EXPECT_EQ(std::string(view->deviceButtons[static_cast<std::size_t>(slot)]->label()), name);
        }
    }
}

TEST_F(Overviews, ThresholdButtonsAreMarkedByTheirUseAndCarryTheirComments)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    // Reads the register before changing it, so that fields the test does not name keep their
    // values.
    const auto put = [](int reg, std::uint8_t source, std::initializer_list<std::uint16_t> limits) {
        ThresholdRegisterRecord record{};
        GetThresholdRegister(LiveModel(), kOvSeg, kOvMod, reg, record);
        record.mode = source;
        record.values[0] = 10;
        int i = 0;
        for (const std::uint16_t limit : limits)
            record.limits[i++] = limit;
        SetThresholdRegister(LiveModel(), kOvSeg, kOvMod, reg, record);
    };
    // Register 0 uses all four limits. Register 1 uses one, with 0xFFFF standing for an unused
    // limit. Register 2 has limits but the source 255, which counts as none.
    put(0, 1, {100, 200, 300, 400});
    put(1, 1, {100, 0xFFFF, 0xFFFF, 0xFFFF});
    put(2, 255, {100, 200, 300, 400});
    // Kind 6 is the comment of a whole register, kind 7 that of a single threshold. The second
    // threshold has index 1 and is shown with the number 2 in the tooltip.
    SetElementComment(LiveModel(), kOvSeg, kOvMod, 6, 0, 0, "Heizung");
    SetElementComment(LiveModel(), kOvSeg, kOvMod, 7, 0, 1, "warm");
    SetElementComment(LiveModel(), kOvSeg, kOvMod, 6, 2, 0, "unused");
    view->Load(kOvSeg, kOvMod, 0, 0);

    EXPECT_EQ(view->thresholdButtons[0]->color(), 0x044BFF00u) << "all four thresholds used";
    EXPECT_EQ(view->thresholdButtons[1]->color(), 0x02C0FF00u);
    EXPECT_EQ(view->thresholdButtons[2]->color(), 49u) << "a register without source";
    ASSERT_NE(view->thresholdButtons[0]->tooltip(), nullptr);
    EXPECT_STREQ(view->thresholdButtons[0]->tooltip(), "Heizung\n2: warm\n");
    EXPECT_EQ(view->thresholdButtons[1]->tooltip(), nullptr) << "no comments, no tooltip";
    EXPECT_EQ(view->thresholdButtons[2]->tooltip(), nullptr) << "an unmarked register shows no comment";
}

TEST_F(Overviews, LightScenesLeftForLaterAreReadOnlineInsteadOfOpened)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    view->sceneButtons[3]->do_callback();
    EXPECT_EQ(FrontKey(), MakePoolKey(kOvSeg, kOvMod, kLightScenesViewKind, 3)) << "read scenes open at once";

    SetModuleFlags(LiveModel(), kOvSeg, kOvMod, ModuleFlag::kPresent);
    // From here on the scenes count as not yet read, which is what makes the button ask before it
    // opens them.
    SetItemStatusBits(LiveModel(), kOvSeg, kOvMod, Item::kLightSceneFirst, ItemStatus::kOnDemand);
    struct Case {
        bool online;
        const char* answer;
        bool opened;
    };
    // The question appears offline too, but only online does the first answer ask for a read. That
    // case comes last, because it sets kToRequest and nothing in the loop clears the bit for a
    // later one.
    for (const Case& c : {Case{false, "T240", true}, Case{true, "T241", true}, Case{true, "T240", false}}) {
        SCOPED_TRACE(std::string(c.online ? "online " : "offline ") + c.answer);
        overviewOnline = c.online;
        // Brings the overview back to the front; otherwise the scenes view opened by the case
        // before would still be there and pass for a new one.
        OpenAllocPoolGroup(kOvSeg, kOvMod, kOverviewViewKind, 0, 0, area, 0);
        bool asked = false;
        {
            ModalRobot robot({[&asked, &c](Fl_Window& window) {
                // The text is looked up before the click, which may close the box.
                asked = FindByLabel(window, "T2033") != nullptr;
                Click(c.answer)(window);
            }});
            view->sceneButtons[4]->do_callback();
        }
        EXPECT_TRUE(asked);
        EXPECT_EQ(FrontKey() == MakePoolKey(kOvSeg, kOvMod, kLightScenesViewKind, 4), c.opened);
        EXPECT_EQ(GetItemStatus(LiveModel(), kOvSeg, kOvMod, Item::kLightSceneFirst, ItemStatus::kToRequest) != 0,
                  !c.opened)
            << "the scenes are marked for reading instead";
    }
}

TEST_F(Overviews, VariablesOpenTheFormOfTheFirmware)
{
    struct Case {
        std::int32_t firmware;
        int kind;
    };
    int id = 30;
    // Two neighbouring versions, so that the switch between the forms is pinned to the exact step.
    for (const Case& c : {Case{0x160900, kVariablesOldViewKind}, Case{0x160901, kVariablesViewKind}}) {
        ModuleOverview* view = Open(id, 1, c.firmware);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->variablesButton->active());
        view->variablesButton->do_callback();
        EXPECT_EQ(FrontKey(), MakePoolKey(kOvSeg, id, c.kind, 0)) << std::hex << c.firmware;
        // Raised at the end because the expected key needs the id of this round as well.
        ++id;
    }
}

TEST_F(Overviews, ThresholdRegistersAndLightScenesFollowTheCapacities)
{
    struct Case {
        std::int32_t firmware;
        int registers;
        int scenes;
    };
    int id = 30;
    for (const Case& c : {Case{0x160700, 1, 10}, Case{kOvFirmware, 4, 10}, Case{0x090500, 1, 5}}) {
        ModuleOverview* view = Open(id++, 1, c.firmware);
        ASSERT_NE(view, nullptr);
        // Buttons beyond the capacity are hidden, not just inactive: with one register, index 0 is
        // visible and indices 1 to 3 are not.
        for (int r = 0; r < kOverviewThresholdRegisters; ++r)
            EXPECT_EQ(view->thresholdButtons[static_cast<std::size_t>(r)]->visible() != 0, r < c.registers)
                << std::hex << c.firmware << " register " << r;
        for (int v = 0; v < kOverviewLightScenes; ++v)
            EXPECT_EQ(view->sceneButtons[static_cast<std::size_t>(v)]->visible() != 0, v < c.scenes)
                << std::hex << c.firmware << " scene " << v;
    }
    // The front view belongs to the last case, whose module got the id 32 after 30 and 31.
    ModuleOverview* view = static_cast<ModuleOverview*>(ViewPool().front().view);
    view->thresholdButtons[0]->do_callback();
    EXPECT_EQ(FrontKey(), MakePoolKey(kOvSeg, 32, kThresholdViewKind, 0));
}

// ---- Key buttons: popup, key view, menu -----------------------------------------------------------

TEST_F(Overviews, HoveringAKeyShowsItsTargetsAndAClickOpensTheKeyView)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    Pump(0.02);
    // Table 1 and key 2, both counted from zero, make the key called B3. As one number it is 1 *
    // 16 + 2, or 0x12.
    KIVHoverButton* b3 = view->keyButtons[1][2];

    Fl::focus(nullptr);
    b3->handle(FL_ENTER);
    // The popup is shared and may exist from an earlier test, so being hidden is as good as not
    // being there.
    EXPECT_EQ(KeyTargetPopup() != nullptr && KeyTargetPopup()->visible(), false) << "no focus, no popup";

    Fl::focus(view->name);
    b3->handle(FL_ENTER);
    ModuleKeyTableOverview* popup = KeyTargetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->visible());
    EXPECT_EQ(popup->shownModule, kOvMod);
    EXPECT_EQ(popup->shownTable, 1);
    EXPECT_EQ(popup->shownKey, 2);
    b3->handle(FL_LEAVE);
    // Leaving does not hide the popup at once but starts a timeout, so the test looks for the
    // timeout instead of waiting for it.
    EXPECT_TRUE(Fl::has_timeout(ModuleKeyTableOverview::HideLater, popup)) << "leaving arms the hide";

    // The callback reads the mouse state from FLTK's globals, which no real event has set here;
    // these two lines make it look like a plain left click.
    Fl::e_is_click = 1;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    b3->do_callback();
    EXPECT_FALSE(popup->visible()) << "a click hides the popup at once";
    EXPECT_EQ(FrontKey(), MakePoolKey(kOvSeg, kOvMod, kKeyViewKind, 0x12));
    // The event state is global, so it is put back before the next simulated event.
    Fl::e_is_click = 0;

    // The key view stands over the overview now: a button the pointer still rests on shows no
    // popup over it.
    Fl::focus(view->name);
    // The focus was restored just before this call. Without it the popup would stay away for lack
    // of focus, and the check would prove nothing about the covering view.
    b3->handle(FL_ENTER);
    EXPECT_FALSE(popup->visible()) << "no popup over the key view";
}

TEST_F(Overviews, AViewOpenedOverTheOverviewTakesTheKeyPopupAway)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    Pump(0.02);
    Fl::focus(view->name);
    view->keyButtons[0][0]->handle(FL_ENTER);
    ModuleKeyTableOverview* popup = KeyTargetPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->visible());
    // Opens the view without a click or a leave event on the button, so nothing but the opening
    // itself can take the popup away.
    view->OpenFunction(kKeyViewKind, 0);
    EXPECT_EQ(FrontKey(), MakePoolKey(kOvSeg, kOvMod, kKeyViewKind, 0));
    EXPECT_FALSE(popup->visible());
}

TEST_F(Overviews, KeyMenuOffersTableEntriesAndPastesByTheClipboardMask)
{
    overviewOnline = false;
    AddKnownModule(LiveModel(), kOvSeg, kOvMod, 1, kOvFirmware);
    // Table 8 is row I, whose menu still has all 11 entries; the four for whole tables are hidden,
    // so positions stay the same for all rows.
    const std::vector<OverviewKeyMenuEntry> rowI = OverviewKeyMenuEntries(8, 0);
    ASSERT_EQ(rowI.size(), 11u);
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_FALSE(rowI[i].visible) << "row I has no table entries";
    EXPECT_FALSE(rowI[8].active) << "offline no key test";
    EXPECT_EQ(rowI[8].label, "T2024 I1 T297");
    // A menu value packs the command times 256 with the key in the low byte, table in the upper
    // four bits: 0x80 is table 8, key 0.
    EXPECT_EQ(rowI[8].value, 16 * 256 + 0x80);

    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    RunOverviewKeyMenuEntry(*view, kCopyKey * 256 + 0x00);
    std::vector<OverviewKeyMenuEntry> entries = OverviewKeyMenuEntries(0, 1);
    EXPECT_EQ(entries[0].label, "T2013 A2");
    EXPECT_TRUE(entries[1].active) << "a copied key can be pasted";
    EXPECT_FALSE(entries[5].active);
    RunOverviewKeyMenuEntry(*view, kCopyKeyTable * 256 + 0x10);
    // Of the three clipboard kinds masked here, just bit 21 may remain: copying a table replaces
    // the key copied before it.
    EXPECT_EQ(LiveModel().clipboardKindMask & ((1u << 3) | (1u << 21) | (1u << 22)), 1u << 21);
    entries = OverviewKeyMenuEntries(0, 1);
    EXPECT_FALSE(entries[1].active) << "the table replaced the key";
    EXPECT_TRUE(entries[5].active);
}

TEST_F(Overviews, KeyTransfersMoveCommandsThroughTheClipboard)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    // Key A1 gets two entries and B4 one, so that the counts tell which of them arrived at a
    // target.
    SetKeyCommands(LiveModel(), kOvSeg, kOvMod, 0, 0, OverviewKeyList(2));
    SetKeyCommands(LiveModel(), kOvSeg, kOvMod, 1, 3, OverviewKeyList(1));

    RunOverviewKeyMenuEntry(*view, kCutKey * 256 + 0x00);
    EXPECT_EQ(CountKeyEntries(kOvMod, 0, 0), 0) << "cut empties the key";
    EXPECT_EQ(view->keyButtons[0][0]->color(), 49u) << "the view was reloaded";
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
    // Cutting has set the flag already; it is cleared so that the paste has to set it again by
    // itself.
    LiveModel().ClearFlags(ModelFlag::kUnsaved);
    RunOverviewKeyMenuEntry(*view, kPasteKey * 256 + 0x21);
    EXPECT_EQ(CountKeyEntries(kOvMod, 2, 1), 2);
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u) << "paste marks the project unsaved";
    EXPECT_TRUE(DrainRequests().empty()) << "offline nothing is programmed";

    // A table command takes the table from the upper four bits, here B to D. Keys keep their
    // position, so the entry of B4 must arrive at D4.
    RunOverviewKeyMenuEntry(*view, kCopyKeyTable * 256 + 0x10);
    RunOverviewKeyMenuEntry(*view, kPasteKeyTable * 256 + 0x30);
    EXPECT_EQ(CountKeyEntries(kOvMod, 3, 3), 1) << "the table came along key by key";
    RunOverviewKeyMenuEntry(*view, kDeleteKeyTable * 256 + 0x30);
    EXPECT_EQ(CountKeyEntries(kOvMod, 3, 3), 0);

    overviewOnline = true;
    RunOverviewKeyMenuEntry(*view, kDeleteKey * 256 + 0x21);
    // Draining also empties the mailbox, which is why the key test below can compare the whole
    // list with one request.
    const std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), (SendRequestItem{SendRequestKind::SendData, kOvSeg, kOvMod, 0, 0}));
    // Online, a changed key must reach the module, so the segment is marked for programming as
    // well as the request being posted.
    EXPECT_NE(GetSegmentFlags(LiveModel(), kOvSeg, SegmentFlag::kProgrammingPending), 0u);
    RunOverviewKeyMenuEntry(*view, kTestKeyLong * 256 + 0x12);
    // The request names the key as 0x12, the same number as in the menu value, and carries 1 for
    // the long press.
    EXPECT_EQ(DrainRequests(),
              (std::vector<SendRequestItem>{{SendRequestKind::TestKey, kOvSeg, kOvMod, 0x12, 1}}));
}

TEST_F(Overviews, KeyTransfersAreRefusedByAnOpenKeyViewOrATargetThatCannotHoldThem)
{
    ModuleOverview* view = Open();
    ASSERT_NE(view, nullptr);
    SetKeyCommands(LiveModel(), kOvSeg, kOvMod, 0, 0, OverviewKeyList(2));
    // The copied key with its two entries stays in the clipboard through the refusals below and
    // serves the last part of the test too.
    RunOverviewKeyMenuEntry(*view, kCopyKey * 256 + 0x00);
    OpenAllocPoolGroup(kOvSeg, kOvMod, kKeyViewKind, 0, 0x12, area, 0x12);
    ASSERT_EQ(FrontKey(), MakePoolKey(kOvSeg, kOvMod, kKeyViewKind, 0x12));

    struct Case {
        int value;
        std::string shown;
    };
    // The open key view is that of B3. The second case aims at table B as a whole, yet its message
    // names B3, since one open key of the table is enough to stop the cut.
    const Case cases[] = {
        {kPasteKey * 256 + 0x12, "T2019 B3"},
        {kCutKeyTable * 256 + 0x10, "T440 B3"},
        {kDeleteKey * 256 + 0x12, "T441 B3"},
    };
    for (const Case& c : cases) {
        bool seen = false;
        {
            ModalRobot robot({OkSeeing(c.shown, seen)});
            RunOverviewKeyMenuEntry(*view, c.value);
        }
        EXPECT_TRUE(seen) << c.shown;
    }
    // The refused paste must not have left anything behind; B3 was empty from the start.
    EXPECT_EQ(CountKeyEntries(kOvMod, 1, 2), 0);

    // Firmware of this age holds one entry per key. Module 41 has no key view open, so this
    // refusal can come from the capacity alone.
    ModuleOverview* old = Open(41, 1, 0x08060C);
    ASSERT_NE(old, nullptr);
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T2015T2016", seen)});
        RunOverviewKeyMenuEntry(*old, kPasteKey * 256 + 0x00);
    }
    EXPECT_TRUE(seen) << "two entries into a module of one entry per key";
    // The paste is refused as a whole: not even the first of the two entries is stored.
    EXPECT_EQ(CountKeyEntries(41, 0, 0), 0);
}

}  // namespace

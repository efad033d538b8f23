// settingsviewtests.cpp — the module settings view on the real view pool: configuration bits, mains, groups, status receivers and the password notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulesettings.h"

namespace {

// The address that the fixture and its tests share. The module number also shows up in the view
// title, "M 20 T1974".
constexpr int kSettingsSeg = 5;
constexpr int kSettingsMod = 20;
// The lowest firmware tried here that still shows the receiver list: with 0x0E0500, one below it,
// the list is hidden. Open uses it by default, so tests that don't care about firmware get the
// full view.
constexpr std::int32_t kReceiverFirmware = 0x0E0501;

// Copies the browser's lines from top to bottom, so that a test can compare the whole list, order
// included, in one expectation.
std::vector<std::string> Lines(const Fl_Hold_Browser& list)
{
    std::vector<std::string> lines;
    // FLTK browsers number their lines from 1, so the loop starts at 1 and includes size().
    for (int i = 1; i <= list.size(); ++i)
        lines.emplace_back(list.text(i));
    return lines;
}

// Selects by text instead of position. The loop doesn't stop at a match, so of two equal lines the
// last stays selected, and a text that isn't listed leaves the selection as it was.
void SelectLine(Fl_Hold_Browser& list, const std::string& text)
{
    for (int i = 1; i <= list.size(); ++i)
        if (text == list.text(i))
            list.value(i);
}

// Fixture around one module in the live model. Tests write raw records into the model, call Load
// so that the view picks them up, act on the widgets, and read the model back after SaveContent.
// The helpers that touch module data directly take the model lock themselves and release it on
// return, before the test goes back to the view.
class SettingsView : public ModuleViewFrameTest {
protected:
    // Prepares the model first and opens the view last, so that its first load finds an empty
    // settings record and a receiver item with room for eight and no ids. The module has to be
    // added before SetReceiverItem, which dereferences it without a check. A test may call this
    // again with another firmware for the same address.
    ModuleSettings* Open(std::int32_t firmware = kReceiverFirmware, std::uint8_t type = 1)
    {
        AddKnownModule(LiveModel(), kSettingsSeg, kSettingsMod, type, firmware);
        SetSettingsRecord(LiveModel(), kSettingsSeg, kSettingsMod, SettingsRecord{});
        SetReceiverItem(8, {});
        return OpenModuleView<ModuleSettings>(area, kSettingsSeg, kSettingsMod, kSettingsViewKind);
    }
    // The receivers as the module reports them: its capacity, then the ids.
    void SetReceiverItem(std::uint8_t capacity, std::vector<std::uint8_t> ids)
    {
        // Held for the whole function, because GetModuleUnlocked leaves the locking to its caller.
        auto lock = LiveModel().Lock();
        auto& data = LiveModel().GetModuleUnlocked(kSettingsSeg, kSettingsMod)->items[Item::kReceivers].data;
        // 0xFF marks an unused place, so whatever an earlier call left behind the new ids is gone.
        // Byte 0 stays 0xFF as well.
        std::fill(data.begin(), data.end(), 0xFF);
        // Capacity in byte 1, ids from byte 2: SetReceiverItem(5, {1, 2}) gives FF 05 01 02 FF and
        // so on. The ids have to fit behind those two bytes, since the copy doesn't check the
        // length.
        data[1] = capacity;
        std::copy(ids.begin(), ids.end(), data.begin() + 2);
    }
    // Clears the edit marks that the test's own setup may have left on the module, so that a
    // following Written() speaks for the view's save alone.
    void ForgetWrites()
    {
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(kSettingsSeg, kSettingsMod)->flags &= ~ModuleFlag::kEditMarks;
    }
    // True once a bit of kEditMarks is set again. Meaningful only after ForgetWrites.
    bool Written()
    {
        auto lock = LiveModel().Lock();
        return (LiveModel().GetModuleUnlocked(kSettingsSeg, kSettingsMod)->flags & ModuleFlag::kEditMarks) != 0;
    }
    // The raw start of the settings record: the group count, byte1 and twelve group places make 14
    // bytes. The bytes are copied while the lock is held, so the result stays valid afterwards.
    std::vector<std::uint8_t> SettingsItem()
    {
        auto lock = LiveModel().Lock();
        const auto& data = LiveModel().GetModuleUnlocked(kSettingsSeg, kSettingsMod)->items[Item::kSettingsRecord].data;
        return {data.begin(), data.begin() + 14};
    }
};

// After Delete the widgets show a preset, not blanks: the module is active with option 1 on and
// condition 1, while groups and receivers are empty. The view counts as changed, because the
// preset still has to be saved.
TEST_F(SettingsView, DefaultsAfterDeleteShowThePresetWord)
{
    ModuleSettings* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title, "M 20 T1974");
    // Has to exist before Delete runs, so that a question raised there gets the scripted answer 0.
    // With that answer the deletion goes through.
    RecordingUi ui;
    ui.answer = 0;
    view->Delete();
    EXPECT_TRUE(view->active->value());
    EXPECT_TRUE(view->option1->value());
    EXPECT_FALSE(view->option2->value());
    EXPECT_TRUE(view->option1->active());
    EXPECT_EQ(view->condition->value(), 1);
    EXPECT_FALSE(view->inverted->value());
    EXPECT_STREQ(view->mains->value(), "50 Hz");
    EXPECT_EQ(view->groupList->size(), 0);
    EXPECT_EQ(view->receiverChoice->value(), 0);
    EXPECT_FALSE(view->receiverList->active());
    EXPECT_TRUE(view->changed);
}

TEST_F(SettingsView, ConfigurationBitsLoadAndStoreKeepingTheOthers)
{
    ModuleSettings* view = Open();
    ASSERT_NE(view, nullptr);
    // Open has already loaded the view, so a word written now reaches the widgets only through the
    // Load that follows.
    SetConfigWord(LiveModel(), kSettingsSeg, kSettingsMod, 0x40F8C0);   // inactive, no condition, 0x40 set
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    EXPECT_FALSE(view->active->value());
    EXPECT_FALSE(view->option1->active());
    EXPECT_FALSE(view->option2->active());
    EXPECT_EQ(view->condition->value(), 0);
    EXPECT_FALSE(view->inverted->value());
    EXPECT_FALSE(view->changed);

    // Setup has written to the module by now, so the marks are cleared first; otherwise they could
    // be mistaken for a write by the save.
    ForgetWrites();
    view->SaveContent(false);
    EXPECT_FALSE(Written()) << "an unchanged save wrote the module";

    view->active->value(1);
    // Setting a value in FLTK doesn't run the callback, so it is called by hand as a click would.
    // The callback frees the options and marks the view as changed.
    view->active->do_callback();
    EXPECT_TRUE(view->option1->active()) << "the active box frees its options";
    EXPECT_TRUE(view->changed);
    // These three are set without their callbacks and still reach the word, so SaveContent reads
    // the widgets themselves. It writes because the active box has already marked the view as
    // changed.
    view->option2->value(1);
    view->condition->value(2);
    view->inverted->value(1);
    view->SaveContent(false);
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(LiveModel(), kSettingsSeg, kSettingsMod, word));
    // Low byte traced: 0xC0 with 0x20, 0x02 and 0x04 added and 0x40 removed is 0xA6. The upper
    // bytes 0x40F8 have no widget changed here and come back as they were read.
    EXPECT_EQ(word, 0x40F8A6u) << "0x20, 0x02, 0x04 set, 0x40 cleared, the rest as read";
    EXPECT_FALSE(view->changed);

    SetConfigWord(LiveModel(), kSettingsSeg, kSettingsMod, 0x0300E1);
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    EXPECT_TRUE(view->option1->active()) << "a later load of an active module frees them again";
    EXPECT_TRUE(view->option1->value());
}

// Copy takes what the source view has loaded, and Paste puts it into another view as an unsaved
// change. The second module receives nothing until its own SaveContent.
TEST_F(SettingsView, CopyAndPasteCarryWordAndGroupsToAnotherModule)
{
    ModuleSettings* source = Open();
    ASSERT_NE(source, nullptr);
    SettingsRecord groups;
    // byte1 counts the free places in these records: twelve minus the groups held, so one group
    // goes with 11.
    groups.groupCount = 1;
    groups.byte1 = 11;
    groups.groups[0] = 42;
    SetSettingsRecord(LiveModel(), kSettingsSeg, kSettingsMod, groups);
    SetConfigWord(LiveModel(), kSettingsSeg, kSettingsMod, 0x40F8E3);
    // Without this the view would still hold the empty record from Open, and Copy would pass that
    // on.
    source->Load(kSettingsSeg, kSettingsMod, 0, 0);
    source->Copy();

    AddKnownModule(LiveModel(), kSettingsSeg, 21, 1, kReceiverFirmware);
    SetSettingsRecord(LiveModel(), kSettingsSeg, 21, SettingsRecord{});
    auto* target = OpenModuleView<ModuleSettings>(area, kSettingsSeg, 21, kSettingsViewKind);
    ASSERT_NE(target, nullptr);
    // Two modules have to give two views. If the pool handed back the source view, the paste would
    // prove nothing.
    ASSERT_NE(target, source);
    target->Paste();
    EXPECT_TRUE(target->changed);
    // A line is the group number, a space and the name. Group 42 has no name here, which leaves
    // the trailing space.
    EXPECT_EQ(Lines(*target->groupList), std::vector<std::string>{"42 "});
    target->SaveContent(false);
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(LiveModel(), kSettingsSeg, 21, word));
    // Just the low byte is compared: 0xE3 from the copied 0x40F8E3.
    EXPECT_EQ(word & 0xFF, 0xE3u);
    SettingsRecord stored;
    ASSERT_TRUE(GetSettingsRecord(LiveModel(), kSettingsSeg, 21, stored));
    EXPECT_EQ(stored.groupCount, 1);
    EXPECT_EQ(stored.groups[0], 42);
}

TEST_F(SettingsView, DoubleClickNamesTheGroup)
{
    LiveModel().CreateSegment(kSettingsSeg, 30);
    AddKnownModule(LiveModel(), kSettingsSeg, 30, 1, kReceiverFirmware);
    ModuleSettings* view = Open();
    ASSERT_NE(view, nullptr);
    SettingsRecord groups;
    groups.groupCount = 1;
    groups.byte1 = 11;
    groups.groups[0] = 42;
    SetSettingsRecord(LiveModel(), kSettingsSeg, kSettingsMod, groups);
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    // The callback works on the selected line, so the group is selected first.
    view->groupList->value(1);
    {
        // The robot is set up before the callback because the name dialog is modal: do_callback
        // returns only after the dialog has closed, so the typing and the OK have to happen from
        // inside it.
        ModalRobot robot({[](Fl_Window& dialog) { TypeText(&dialog, "Hall"); }, Click("OK")});
        // FLTK reports a double click as a click count of 1; a single click is 0.
        Fl::event_clicks(1);
        view->groupList->do_callback();
    }
    EXPECT_EQ(Lines(*view->groupList), std::vector<std::string>{"42 Hall"});
    EXPECT_TRUE(view->changed);
}

// Bit 0x8000 means 50 Hz, but it counts only from firmware 0x0E0908 on. With the word 0, 0x0E0907
// still shows "50 Hz" while 0x0E0908 shows "60 Hz".
TEST_F(SettingsView, MainsFrequencyIsReportedFromItsFirmwareOn)
{
    struct Case {
        std::int32_t firmware;
        std::uint32_t word;
        const char* shown;
    };
    for (const Case& c : {Case{0x0E0907, 0x0000, "50 Hz"}, Case{0x0E0908, 0x0000, "60 Hz"},
                          Case{0x0E0908, 0x8000, "50 Hz"}}) {
        SCOPED_TRACE(c.firmware);
        // Each round sets up the same address with another firmware. The word is written after
        // Open, hence the extra Load.
        ModuleSettings* view = Open(c.firmware);
        ASSERT_NE(view, nullptr);
        SetConfigWord(LiveModel(), kSettingsSeg, kSettingsMod, c.word);
        view->Load(kSettingsSeg, kSettingsMod, 0, 0);
        EXPECT_STREQ(view->mains->value(), c.shown);
    }
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T2313", seen)});
        // The view pointer of the loop is out of scope here, so the view is taken from the front
        // of the pool. A click on the field brings up a box with T2313.
        dynamic_cast<ModuleSettings*>(ViewPool().front().view)->mains->do_callback();
    }
    EXPECT_TRUE(seen);
}

// Follows one list through loading, adding, refusing, saving and removing. The steps build on each
// other, so their order matters.
TEST_F(SettingsView, GroupsStayAscendingWithinTwelve)
{
    ModuleSettings* view = Open();
    ASSERT_NE(view, nullptr);
    SettingsRecord held;
    held.groupCount = 2;
    held.byte1 = 10;
    held.groups[0] = 5;
    held.groups[1] = 9;
    SetSettingsRecord(LiveModel(), kSettingsSeg, kSettingsMod, held);
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    EXPECT_EQ(Lines(*view->groupList), (std::vector<std::string>{"5 ", "9 "}));

    // The scripted target that AddGroup gets when it asks; the third byte is the group number.
    // Group 7 lands between 5 and 9, not at the end.
    tools.nextTarget = CommandTargetBytes{1, 0, 7};
    view->AddGroup();
    EXPECT_EQ(tools.targetMode, 4) << "groups only";
    EXPECT_EQ(Lines(*view->groupList), (std::vector<std::string>{"5 ", "7 ", "9 "}));
    EXPECT_TRUE(view->changed);
    // None of these may change the list: 7 is already in it, 4 is too low and 255 stands for no
    // group.
    for (const CommandTargetBytes& ignored : {CommandTargetBytes{1, 0, 7}, CommandTargetBytes{1, 0, 4},
                                              CommandTargetBytes{1, 0, 255}}) {
        tools.nextTarget = ignored;
        view->AddGroup();
    }
    // With no scripted target left, the request counts as cancelled.
    tools.nextTarget.reset();
    view->AddGroup();
    EXPECT_EQ(view->Groups().groupCount, 3) << "an existing group, one below 5, none or a cancel add nothing";
    view->SaveContent(false);
    // Count 3, then 12 - 3 = 9 free places, then the groups in ascending order. The unused places
    // up to byte 14 are 0xFF.
    std::vector<std::uint8_t> expected{3, 9, 5, 7, 9};
    expected.resize(14, 0xFF);
    EXPECT_EQ(SettingsItem(), expected);

    SelectLine(*view->groupList, "5 ");
    // Removing 5 from 5, 7, 9 moves the others forward and refills the freed last place with 0xFF,
    // while byte1 rises from 9 to 10.
    view->RemoveGroup();
    EXPECT_EQ(Lines(*view->groupList), (std::vector<std::string>{"7 ", "9 "}));
    EXPECT_EQ(view->Groups().groupCount, 2);
    EXPECT_EQ(view->Groups().byte1, 10);
    EXPECT_EQ(view->Groups().groups[0], 7);
    EXPECT_EQ(view->Groups().groups[2], 0xFF);
}

TEST_F(SettingsView, ReceiversAreOfferedFromTheirFirmwareOn)
{
    ModuleSettings* older = Open(0x0E0500);
    ASSERT_NE(older, nullptr);
    // The cast is needed because Fl_Browser has its own visible(int line), which hides the
    // widget's visible() without arguments.
    EXPECT_FALSE(static_cast<Fl_Widget*>(older->receiverList)->visible());
    EXPECT_FALSE(older->addReceiverButton->visible());
    // The size of an FLTK menu includes its terminator, hence the minus one: one entry for the
    // older firmware, two from kReceiverFirmware on.
    EXPECT_EQ(older->receiverChoice->size() - 1, 1);

    AddKnownModule(LiveModel(), kSettingsSeg, 21, 1, 0x160101);
    ModuleSettings* view = Open(kReceiverFirmware);
    ASSERT_NE(view, nullptr);
    // Five ids with a capacity of five, so the list is full from the start. Ids 1 to 4 are shown
    // under server names, 21 under its module name.
    SetReceiverItem(5, {1, 2, 3, 4, 21});
    SetModuleName(LiveModel(), kSettingsSeg, 21, "Flur");
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    EXPECT_TRUE(static_cast<Fl_Widget*>(view->receiverList)->visible());
    EXPECT_EQ(view->receiverChoice->size() - 1, 2);
    EXPECT_EQ(view->receiverChoice->value(), 1);
    EXPECT_TRUE(view->receiverList->active());
    EXPECT_EQ(Lines(*view->receiverList),
              (std::vector<std::string>{"3 Vek+", "2 QXW", "3 Vek+", "4 VRTK", "21 Flur"}));

    tools.nextTarget = CommandTargetBytes{0, 0, 30};
    view->AddReceiver();
    EXPECT_EQ(tools.targetCalls, 0) << "a full list asks for no target";

    // The first "3 Vek+" line is id 1: "-" takes 1 out, not 3.
    view->receiverList->value(1);
    view->RemoveReceiver();
    EXPECT_EQ(view->Receivers().validCount, 4);
    EXPECT_EQ(view->Receivers().ids[0], 2);
    EXPECT_EQ(view->Receivers().ids[1], 3);
    // The scripted target 30 is still waiting, since the full list never asked for it. Four of
    // five places are taken now, so the request goes out and 30 is appended at the end.
    view->AddReceiver();
    EXPECT_EQ(tools.targetMode, 3);
    EXPECT_EQ(Lines(*view->receiverList), (std::vector<std::string>{"2 QXW", "3 Vek+", "4 VRTK", "21 Flur", "30 "}));
    view->SaveContent(false);
    StatusReceivers withServers;
    ASSERT_TRUE(GetStatusReceivers(LiveModel(), kSettingsSeg, kSettingsMod, withServers));
    EXPECT_EQ(withServers.validCount, 5) << "the servers are stored with the modules";
    EXPECT_EQ(withServers.ids[0], 2);

    // "None" only hides the list: the receivers are kept and stored as they are.
    view->receiverChoice->value(0);
    view->receiverChoice->do_callback();
    EXPECT_FALSE(view->receiverList->active());
    EXPECT_EQ(view->Receivers().validCount, 5);
    // Replaces the stored five with 21 alone. The Load then drops what the view held, so 22
    // becomes the second receiver.
    SetReceiverItem(5, {21});
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    tools.nextTarget = CommandTargetBytes{0, 0, 22};
    view->AddReceiver();
    view->SaveContent(false);
    StatusReceivers stored;
    ASSERT_TRUE(GetStatusReceivers(LiveModel(), kSettingsSeg, kSettingsMod, stored));
    EXPECT_EQ(stored.validCount, 2);
    EXPECT_EQ(stored.ids[1], 22);
}

// The record holds twelve receivers: a module that takes twelve gets all of them listed, added and stored.
TEST_F(SettingsView, TwelveReceiversAreListedAddedAndStored)
{
    ModuleSettings* view = Open();
    ASSERT_NE(view, nullptr);
    // Ten of twelve places are taken, so two more fit.
    SetReceiverItem(12, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    EXPECT_EQ(view->receiverList->size(), 10);
    // 40 and 41 become the eleventh and twelfth receivers and 42 is refused, which is why the last
    // stored id is 41.
    for (std::uint8_t id : {40, 41, 42}) {
        tools.nextTarget = CommandTargetBytes{0, 0, id};
        view->AddReceiver();
    }
    EXPECT_EQ(view->receiverList->size(), 12) << "the thirteenth does not fit";
    view->SaveContent(false);
    StatusReceivers stored;
    ASSERT_TRUE(GetStatusReceivers(LiveModel(), kSettingsSeg, kSettingsMod, stored));
    EXPECT_EQ(stored.validCount, 12);
    EXPECT_EQ(stored.ids[11], 41);
}

// The notice on saving needs a combination: server 3 and the module's own number 20 in the list,
// and no password. Adding module 21, setting a password or leaving out the server each keeps it
// away.
TEST_F(SettingsView, ServerReceiversOfAModuleWithoutPasswordAreNoticed)
{
    ModuleSettings* view = Open();
    ASSERT_NE(view, nullptr);
    struct Case {
        std::vector<std::uint8_t> ids;
        bool withPassword;
        bool notice;
    };
    const Case cases[] = {
        {{3, kSettingsMod}, false, true},
        {{3, kSettingsMod, 21}, false, false},
        {{3, kSettingsMod}, true, false},
        {{kSettingsMod}, false, false},
    };
    for (const Case& c : cases) {
        // Gives every case its own number in a failure message: the id count times ten, plus one
        // with a password, so 20, 30, 21 and 10.
        SCOPED_TRACE(c.ids.size() * 10 + c.withPassword);
        ModulePassword password{};
        // A password of nothing but 0xFF counts as none. It is written in each round, so the
        // password of the third case doesn't reach the fourth.
        password.fill(0xFF);
        if (c.withPassword)
            password = {'a', 'b', ' ', ' ', ' '};
        SetModulePassword(LiveModel(), kSettingsSeg, kSettingsMod, password, ModuleData::PasswordKind::Current);
        SetReceiverItem(8, c.ids);
        view->Load(kSettingsSeg, kSettingsMod, 0, 0);
        bool seen = false;
        // The robot gets a step only where a box is expected; in the other cases seen has to stay
        // false.
        std::vector<ModalRobot::Step> steps;
        if (c.notice)
            steps.push_back(OkSeeing("T2314", seen));
        ModalRobot robot(steps);
        // Nothing is edited between Load and this save, so the notice doesn't depend on a change.
        view->SaveContent(false);
        EXPECT_EQ(seen, c.notice);
    }
}

TEST_F(SettingsView, PasswordFieldShowsStarsAndOfflineOnlyExplains)
{
    ModuleSettings* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->password->value(), "");
    SetModulePassword(LiveModel(), kSettingsSeg, kSettingsMod, ModulePassword{'a', 'b', ' ', ' ', ' '},
                      ModuleData::PasswordKind::Current);
    view->Load(kSettingsSeg, kSettingsMod, 0, 0);
    // Five stars for a password of two letters and three spaces: the field shows the full width
    // and not how long the password is.
    EXPECT_STREQ(view->password->value(), "*****");
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T2305", seen)});
        // The test never puts the view online, so the click is answered with the T2305 box.
        view->password->do_callback();
    }
    EXPECT_TRUE(seen);
}

}  // namespace

// keyviewtests.cpp — the key-table view, the comment dialog and the key-target popup on the real view pool and model.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>
#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/usagetext.h"
#include "database/allmoduledata.h"
#include "database/commentelementid.h"
#include "database/comments/commentaccess.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "kivelements/kivlayout.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/uicallqueue.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "protocol/sendrequestitem.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sendrequests.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/scriptedtoolwindows.h"
#include "tests/ui/uievents.h"
#include "ui/fltkuserinterface.h"
#include "ui/views/keyentrylist.h"
#include "ui/views/keytargetpopup.h"
#include "ui/views/modulecomment.h"
#include "ui/views/modulekey.h"
#include "ui/moduleviews.h"
#include "ui/dialogs/searchresults.h"

namespace {

// Runs the key view, the comment dialog and the key-target popup against the live model and the
// real view pool. Most tests put a module and its key entries into the model, open the view on
// them, act through callbacks or menu entries, and read back the view's working entries, the
// model, the undo list or the queued requests. Target and command choices come from scripted tool
// windows. A modal dialog blocks its caller, so its ModalRobot is set up before the call that
// opens it. Key stepping and the joining of usage texts are checked without a window.
constexpr int kKeyViewSeg = 5;
constexpr int kKeyViewMod = 12;
// The lowest firmware used here that takes more than two entries on a key. The tests use 0x160118,
// one below it, for modules that stop at two.
constexpr std::int32_t kKeyLinkFirmware = 0x160119;

KeyEntry KeyListEntry(std::uint8_t target, KeyCommand shortPress, std::uint8_t group = 0)
{
    KeyEntry entry;
    entry.valid = 1;
    entry.groupFlag = group;
    entry.targetSegment = 0;
    entry.target = target;
    entry.commands[0] = shortPress;
    return entry;
}

// A list of `count` entries, the pairs after the first linked through continuation keys J4, J5 ...
KeyCommandList LinkedKeyList(int count)
{
    KeyCommandList list{};
    for (int i = 0; i < count; ++i) {
        list[static_cast<std::size_t>(i)] = KeyListEntry(static_cast<std::uint8_t>(20 + i), {0x10, static_cast<std::uint8_t>(i), 0});
        // A key holds two entries, so the second of a pair carries the link, and only if more
        // entries follow. With a count of 4, entry 1 links to key 3 of table 9 (J4) and entry 3
        // has no link. With a count of 8, entries 1, 3 and 5 link to J4, J5 and J6.
        if (i % 2 == 1 && i + 1 < count) {
            list[static_cast<std::size_t>(i)].linkFlag = 1;
            list[static_cast<std::size_t>(i)].linkTable = 9;
            list[static_cast<std::size_t>(i)].linkKey = static_cast<std::uint8_t>(3 + i / 2);
        }
    }
    return list;
}

class KeyViews : public ModuleViewFrameTest {
protected:
    void SetUp() override
    {
        ModuleViewFrameTest::SetUp();
    }
    ModuleKey* Open(int id, int sub = 0)
    {
        // The sub index holds the table in its high digit and the key in its low digit: 0x24 is
        // table 2, key 4, shown as C5.
        return OpenModuleView<ModuleKey>(area, kKeyViewSeg, id, kKeyViewKind, sub);
    }
    // A module with an entry list on A1, its view open.
    ModuleKey* OpenWith(std::int32_t firmware, const KeyCommandList& list, int id = kKeyViewMod)
    {
        AddKnownModule(LiveModel(), kKeyViewSeg, id, 1, firmware);
        // The list goes into the model before the view opens, because the view works on its own
        // copy taken when it loads.
        SetKeyCommands(LiveModel(), kKeyViewSeg, id, 0, 0, list);
        return Open(id);
    }
    // Reads a comment back from the model, empty if there is none. In these tests kind 13 is the
    // comment of a whole key, 14 that of one entry (slot) and 15 that of one command of an entry.
    std::string Comment(int kind, int table, int key, int slot, int command, int id = kKeyViewMod)
    {
        std::string text;
        GetSubElementComment(LiveModel(), kKeyViewSeg, id, kind, table, key, slot, command, text);
        return text;
    }
    int FreeSlots(int id = kKeyViewMod)
    {
        // GetModuleUnlocked takes no lock itself, so the lock is held until the count is read.
        auto lock = LiveModel().Lock();
        return LiveModel().GetModuleUnlocked(kKeyViewSeg, id)->CountFreeTimedKeySlots();
    }
};

// ---- Comment dialog -----------------------------------------------------------------------------

// Leaves `room` bytes free in the module's comment store: 40-byte comments on the keys of
// tables D to G, the last one cut to fit.
void LeaveCommentRoom(int room)
{
    AllModuleData& model = LiveModel();
    const auto free = [&] { return GetFreeCommentBytes(model, kKeyViewSeg, kKeyViewMod); };
    // Elements count through the tables in steps of eight: 24 is D1 and 55 is G8. Keys in tables A
    // to C stay free for the comments under test.
    int element = 24;
    for (; free() > room + 45 && element < 56; ++element)
        SetSubElementComment(model, kKeyViewSeg, kKeyViewMod, 13, element / 8, element % 8, 0, 0, std::string(40, 'x'));
    std::string last(1, 'x');
    // The store's overhead per comment is not assumed but measured. The first round writes one
    // character and sees what is left, then the text grows by the surplus and the same element is
    // written again. With 25 bytes free and 5 wanted, the text becomes 1 + 25 - 5 = 21 characters,
    // and the next round hits the mark.
    for (int i = 0; i < 3 && free() != room; ++i) {
        SetSubElementComment(model, kKeyViewSeg, kKeyViewMod, 13, element / 8, element % 8, 0, 0, last);
        last.resize(static_cast<std::size_t>(std::max(1, static_cast<int>(last.size()) + free() - room)), 'x');
    }
    // A failed ASSERT leaves only this helper. The calling test goes on with the wrong room.
    ASSERT_EQ(free(), room);
}

TEST_F(KeyViews, CommentDialogLimitsTheTextToTheStoresRoomCountedInStoredBytes)
{
    AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 13, 2, 4, 0, 0, "0123456789");
    LeaveCommentRoom(5);
    std::string startCount;
    std::string endCount;
    std::string typed;
    ModalRobot robot({[&](Fl_Window& dialog) {
                          auto& comment = static_cast<ModuleComment&>(dialog);
                          // The dialog is gone once the edit call returns, so its texts are copied
                          // out while it is open.
                          startCount = comment.roomLeft->value();
                          // The old text's own bytes count as available: 10 stored and 5 free make
                          // 15. Of the seven letters typed at the end, five are taken.
                          EXPECT_EQ(comment.maxLength, 15);
                          EXPECT_NE(FindByLabel(dialog, "T289 C5"), nullptr) << "the element's name";
                          comment.input->position(comment.input->size());
                          TypeText(&dialog, "abcdefg");
                          typed = comment.input->value();
                          endCount = comment.roomLeft->value();
                      },
                      Click("OK")});
    EXPECT_TRUE(EditSubElementComment(13, 2, MakePoolKey(kKeyViewSeg, kKeyViewMod, 3, 0), 4, 0, 0));
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(startCount, "5");
    EXPECT_EQ(typed, "0123456789abcde");
    EXPECT_EQ(endCount, "0");
    EXPECT_EQ(Comment(13, 2, 4, 0, 0), "0123456789abcde");
}

TEST_F(KeyViews, CommentDialogCountsAnUmlautAsTheOneByteTheStoreKeeps)
{
    AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 13, 0, 0, 0, 0, "ab");
    LeaveCommentRoom(3);
    ModalRobot robot({[](Fl_Window& dialog) {
                          static_cast<ModuleComment&>(dialog).input->position(2);
                          // Each of these letters is two bytes in UTF-8 but one in the store. The
                          // three free bytes therefore take three of them and the fourth is
                          // refused. Counted in UTF-8, the second would already not fit.
                          TypeText(&dialog, "äöüß");
                      },
                      Click("OK")});
    EXPECT_TRUE(EditSubElementComment(13, 0, MakePoolKey(kKeyViewSeg, kKeyViewMod, 3, 0), 0, 0, 0));
    EXPECT_EQ(Comment(13, 0, 0, 0, 0), "abäöü");
}

TEST_F(KeyViews, CommentDialogDelRemovesWithUndoAndTheCloseBoxChangesNothing)
{
    AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 14, 0, 1, 1, 0, "old");
    const std::uint32_t viewKey = MakePoolKey(kKeyViewSeg, kKeyViewMod, 3, 1);
    {
        ModalRobot robot({CloseBox()});
        // Closing the dialog by its box returns false and leaves neither a changed text nor an
        // undo entry.
        EXPECT_FALSE(EditSubElementComment(14, 0, viewKey, 1, 1, 0));
    }
    EXPECT_EQ(Comment(14, 0, 1, 1, 0), "old");
    EXPECT_TRUE(CommentUndoList().empty());
    {
        ModalRobot robot({Click(LangText(373))});
        // Removing the text counts as a change, so the call returns true. The undo entry keeps
        // what a restore needs: the earlier text, the element and the view it was edited from.
        EXPECT_TRUE(EditSubElementComment(14, 0, viewKey, 1, 1, 0));
    }
    EXPECT_EQ(Comment(14, 0, 1, 1, 0), "");
    const CommentElementId id = EncodeCommentElementId(14, 0, 1, 1, 0);
    ASSERT_EQ(CommentUndoList().size(), 1U);
    EXPECT_EQ(CommentUndoList().front().earlierText, "old");
    EXPECT_EQ(CommentUndoList().front().elementId, id.id);
    EXPECT_EQ(CommentUndoList().front().viewKey, viewKey);
}

TEST_F(KeyViews, ElementCommentIsStoredUnderTheElementWithItsName)
{
    AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    bool named = false;
    ModalRobot robot({[&](Fl_Window& dialog) {
                          // The element is passed as index 1 and shown counting from one, as 2.
                          named = FindByLabel(dialog, "T275 2") != nullptr;
                          TypeText(&dialog, "Lamp");
                      },
                      Click("OK")});
    EXPECT_TRUE(EditElementComment(1, 1, MakePoolKey(kKeyViewSeg, kKeyViewMod, 8, 0), 0));
    EXPECT_TRUE(named);
    std::string text;
    GetElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, 1, 0, text);
    EXPECT_EQ(text, "Lamp");
    ASSERT_EQ(CommentUndoList().size(), 1U);
    // The undo entry is filed under the same id that the element's kind and number encode to, with
    // the unused parts zero.
    EXPECT_EQ(CommentUndoList().front().elementId, EncodeCommentElementId(1, 1, 0, 0, 0).id);
}

TEST_F(KeyViews, GroupZeroIsNamedAsGroupOne)
{
    LiveModel().CreateSegment(kKeyViewSeg, 30);
    AddKnownModule(LiveModel(), kKeyViewSeg, 30, 1, kKeyLinkFirmware);
    AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    ModalRobot robot({[](Fl_Window& dialog) {
                          EXPECT_NE(FindByLabel(dialog, "T301 0"), nullptr);
                          TypeText(&dialog, "Hall");
                      },
                      Click("OK")});
    // The dialog shows the group as 0, but the name is stored under group 1 and the undo entry
    // carries 1 as its sub index, so that a restore reaches the same name.
    EXPECT_TRUE(EditGroupComment(kKeyViewSeg, kKeyViewMod, 0));
    std::string name;
    GetGroupName(LiveModel(), kKeyViewSeg, 1, name);
    EXPECT_EQ(name, "Hall");
    ASSERT_EQ(CommentUndoList().size(), 1U);
    EXPECT_EQ(CommentUndoList().front().sub, 1);
    EXPECT_EQ(CommentUndoList().front().viewKey, MakePoolKey(kKeyViewSeg, kKeyViewMod, 19, 0));
}

// ---- Rows and entries ---------------------------------------------------------------------------

TEST_F(KeyViews, RowsFollowTheFirmware)
{
    struct Case {
        std::int32_t firmware;
        int rows;   // after pressing "+" wherever it is shown
        bool firstAdd;
    };
    // Twelve entries are six pairs and need five links, which uses up the five continuation keys
    // J4 to J8. Below that firmware no links are made, so "+" ends at two rows, or is missing from
    // the start.
    const Case cases[] = {{0x08060C, 1, false}, {0x08060D, 2, true}, {0x160118, 2, true}, {kKeyLinkFirmware, 12, true}};
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        // Each case gets a module of its own, so no entries or links carry over from the case
        // before.
        ModuleKey* view = OpenWith(c.firmware, KeyCommandList{}, ++id);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->RowCount(), 1);
        EXPECT_EQ(view->rows[0]->add->visible() != 0, c.firstAdd);
        EXPECT_FALSE(view->rows[0]->remove->visible());
        EXPECT_FALSE(view->rows[0]->add->active()) << "no command yet";
        EXPECT_EQ(view->rows[0]->target->size(), 0);
        EXPECT_STREQ(view->rows[0]->commands[1]->value(), "T672");
        EXPECT_STREQ(view->rows[0]->entryComment->value(), "T284");
        // AddEntry is called directly because "+" is visible but inactive as long as the row has
        // no command. The ASSERT also ends the loop if a visible "+" adds nothing.
        while (view->rows.back()->add->visible() != 0)
            ASSERT_TRUE(view->AddEntry(view->RowCount() - 1));
        EXPECT_EQ(view->RowCount(), c.rows);
        for (int i = 1; i < view->RowCount(); ++i)
            EXPECT_TRUE(view->rows[static_cast<std::size_t>(i)]->remove->visible());
    }
}

TEST_F(KeyViews, ThirdEntryTakesAContinuationKeyAndNoneLeftIsRefused)
{
    ModuleKey* view = OpenWith(kKeyLinkFirmware, KeyCommandList{});
    ASSERT_TRUE(view->AddEntry(0));
    // The key itself holds the first two entries, so the third opens a new pair. Entry 1 gets the
    // link to it, and one of the five slots is taken.
    ASSERT_TRUE(view->AddEntry(1));
    EXPECT_EQ(view->RowCount(), 3);
    const KeyEntry& lead = view->entries[1];
    EXPECT_EQ(lead.linkFlag, 1);
    EXPECT_EQ(lead.linkTable, 9);
    EXPECT_GE(lead.linkKey, 3);
    EXPECT_LE(lead.linkKey, 7);
    EXPECT_EQ(FreeSlots(), 4);

    // The other four slots go to other keys: the next pair finds none.
    {
        // The braces release the model's lock before the view is used again.
        auto lock = LiveModel().Lock();
        ModuleData* data = LiveModel().GetModuleUnlocked(kKeyViewSeg, kKeyViewMod);
        for (int key = 1; key <= 4; ++key)
            ASSERT_GE(data->FindTimedKeySlot(1, key), 3);
    }
    // The fourth entry completes the pair on the continuation key and needs no new slot. The fifth
    // would, and is refused with a message, leaving the rows and the link of entry 3 as they were.
    ASSERT_TRUE(view->AddEntry(2));
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T1958", seen)});
        EXPECT_FALSE(view->AddEntry(3));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(view->RowCount(), 4);
    EXPECT_EQ(view->entries[3].linkFlag, 0);
}

TEST_F(KeyViews, DeletingTheMiddleOfThreeMovesTheLastUpAndFreesItsSlot)
{
    ModuleKey* view = OpenWith(kKeyLinkFirmware, KeyCommandList{});
    ASSERT_TRUE(view->AddEntry(0));
    ASSERT_TRUE(view->AddEntry(1));
    // The entries are filled in directly with targets 30, 31 and 32, so that the one that moves up
    // can be told by its number.
    for (int i = 0; i < 3; ++i) {
        KeyEntry& entry = view->entries[static_cast<std::size_t>(i)];
        entry.valid = 1;
        entry.targetSegment = 0;
        entry.target = static_cast<std::uint8_t>(30 + i);
        entry.commands[0] = KeyCommand{0x10, 1, 0};
    }
    // Read before the deletion, which clears the link.
    const int slotKey = view->entries[1].linkKey;
    // The third entry is slot 0 of the continuation key, not slot 2 of A1, so its comments are
    // stored under table 9. After the deletion it is slot 1 of A1 and its comments have to move
    // there with it.
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 14, 9, slotKey, 0, 0, "third");
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 15, 9, slotKey, 0, 2, "third release");
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 14, 0, 0, 1, 0, "second");

    view->DeleteEntry(1);

    EXPECT_EQ(view->RowCount(), 2);
    EXPECT_EQ(view->entries[1].target, 32);
    // With two entries left the pair on A1 is enough. A link left behind would keep its slot
    // occupied, and the free count would not return to five.
    EXPECT_EQ(view->entries[1].linkFlag, 0) << "entry 1 no longer continues";
    EXPECT_EQ(view->entries[2].valid, 0);
    EXPECT_EQ(FreeSlots(), 5);
    EXPECT_EQ(Comment(14, 0, 0, 1, 0), "third");
    EXPECT_EQ(Comment(15, 0, 0, 1, 2), "third release");
    EXPECT_EQ(Comment(14, 9, slotKey, 0, 0), "");
    EXPECT_STREQ(view->rows[1]->entryComment->value(), "third");
    EXPECT_TRUE(view->rows[1]->add->visible());
    EXPECT_TRUE(view->changed);
    const auto remembered = std::any_of(CommentUndoList().begin(), CommentUndoList().end(),
                                        [](const CommentUndoEntry& e) { return e.earlierText == "second"; });
    EXPECT_TRUE(remembered) << "the overwritten comment can be restored";
}

TEST_F(KeyViews, TargetNumberKeepsOnlyTheCommandsItTakes)
{
    struct Case {
        CommandTargetBytes target;
        std::vector<std::uint8_t> kept;   // first bytes of the commands that stay
    };
    // The target bytes are the group flag, the segment and the number. All three commands are set
    // before each case: module 4 keeps only 0x07, module 2 only 0x6D, module 20 keeps 0x07 and
    // 0x10, and group 4 keeps 0x07 as module 4 does.
    const Case cases[] = {
        {{0, 0, 4}, {0x07}},
        {{0, 0, 2}, {0x6D}},
        {{0, 0, 20}, {0x07, 0x10}},
        {{1, 0, 4}, {0x07}},
    };
    ModuleKey* view = OpenWith(kKeyLinkFirmware, KeyCommandList{});
    for (const Case& c : cases) {
        KeyEntry& entry = view->entries[0];
        entry.commands = {KeyCommand{0x07, 1, 1}, KeyCommand{0x6D, 1, 1}, KeyCommand{0x10, 1, 1}};
        tools.nextTarget = c.target;
        EXPECT_TRUE(view->EditTarget(0));
        std::vector<std::uint8_t> kept;
        for (int k = 0; k < 3; ++k) {
            const KeyCommand& command = entry.commands[static_cast<std::size_t>(k)];
            // Code 0xFF marks an empty command, and its field must then show the text for no
            // command.
            if (command.code != 0xFF)
                kept.push_back(command.code);
            else
                EXPECT_STREQ(view->rows[0]->commands[static_cast<std::size_t>(k)]->value(), "T672");
        }
        EXPECT_EQ(kept, c.kept) << int{c.target[2]};
    }
}

TEST_F(KeyViews, GroupThreeIsWarnedButKept)
{
    ModuleKey* view = OpenWith(kKeyLinkFirmware, KeyCommandList{});
    tools.nextTarget = CommandTargetBytes{1, 0, 3};
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T1973", seen)});
        // The message is a warning only: EditTarget still returns true and the entry takes group
        // 3.
        EXPECT_TRUE(view->EditTarget(0));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(view->entries[0].target, 3);
    EXPECT_EQ(view->entries[0].groupFlag, 1);
    EXPECT_TRUE(view->changed);
}

TEST_F(KeyViews, ACommandClickWithoutTargetAsksForTheTargetFirst)
{
    ModuleKey* view = OpenWith(kKeyLinkFirmware, KeyCommandList{});
    // Without a scripted target the target window answers as if it had been cancelled. The click
    // must then stop before the command editor and leave the entry invalid.
    tools.nextTarget.reset();
    tools.nextCommand = CommandRecord{0x10, 2, 3};
    view->rows[0]->commands[1]->do_callback();
    EXPECT_EQ(tools.targetCalls, 1);
    EXPECT_TRUE(tools.editorCalls.empty()) << "no editor without a target";
    EXPECT_EQ(view->entries[0].valid, 0);

    tools.nextTarget = CommandTargetBytes{0, 0, 21};
    // The same click now goes on from the target to the editor, so one click fills in both.
    view->rows[0]->commands[1]->do_callback();
    ASSERT_EQ(tools.editorCalls.size(), 1U);
    EXPECT_EQ(tools.editorCalls[0][1], 21);
    EXPECT_EQ(tools.editorFlags, 127);
    EXPECT_EQ(view->entries[0].commands[1], (KeyCommand{0x10, 2, 3}));
    EXPECT_EQ(view->entries[0].valid, 1);
    EXPECT_TRUE(view->rows[0]->add->active());
}

TEST_F(KeyViews, LaterRowWithTargetButNoCommandFailsThePlausibilityCheck)
{
    KeyCommandList list{};
    list[0] = KeyListEntry(20, {0x10, 1, 0});
    list[1] = KeyListEntry(21, {0x10, 1, 0});
    ModuleKey* view = OpenWith(0x160118, list);
    ASSERT_EQ(view->RowCount(), 2);
    EXPECT_TRUE(view->CheckPlausibility());
    // The target stays while the only command goes, which is what the check refuses in a row after
    // the first.
    view->entries[1].commands[0] = KeyCommand{};
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T2283", seen)});
        EXPECT_FALSE(view->CheckPlausibility());
    }
    EXPECT_TRUE(seen);
    // 88 is FLTK's red. The empty command field is marked, not the target, which is filled in.
    EXPECT_EQ(view->rows[1]->commands[0]->labelcolor(), 88U);
    EXPECT_EQ(view->rows[1]->target->labelcolor(), FL_FOREGROUND_COLOR);
    EXPECT_EQ(view->rows[0]->commands[0]->labelcolor(), FL_FOREGROUND_COLOR) << "row 0 is never checked";
}

TEST_F(KeyViews, PastingAKeyTheModuleCannotHoldIsRefusedWithItsReason)
{
    struct Case {
        std::int32_t firmware;
        int entries;
        std::string shown;   // empty: the paste is taken
    };
    const Case cases[] = {
        {0x160118, 4, "T2015T2018"},
        {0x08060C, 2, "T2015T2016"},
        {0x08060C, 1, ""},
        {kKeyLinkFirmware, 4, ""},
    };
    ModuleKey* source = OpenWith(kKeyLinkFirmware, LinkedKeyList(4), 40);
    ASSERT_EQ(source->RowCount(), 4);
    // Module 40 holds the source, so the targets start at 41 and the source is not overwritten.
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        SetKeyCommands(LiveModel(), kKeyViewSeg, 40, 0, 0, LinkedKeyList(c.entries));
        // The view does not follow changes in the model by itself. Without the reload, Copy would
        // take the list of the case before.
        source->Load(kKeyViewSeg, 40, 0, 0);
        source->Copy();
        ModuleKey* target = OpenWith(c.firmware, KeyCommandList{}, ++id);
        bool seen = false;
        if (c.shown.empty()) {
            target->Paste();
            EXPECT_EQ(target->RowCount(), c.entries);
            // Targets count up from 20, so the last of four pasted entries has 23. This shows that
            // the entries beyond the first pair came over too.
            EXPECT_EQ(target->entries[static_cast<std::size_t>(c.entries - 1)].target, 20 + c.entries - 1);
        } else {
            ModalRobot robot({OkSeeing(c.shown, seen)});
            target->Paste();
            EXPECT_TRUE(seen);
            EXPECT_EQ(target->RowCount(), 1) << "the view keeps its content";
        }
    }
}

TEST_F(KeyViews, CopiedEntryPastesAtTheEndAndTheMenusOfferOnlyWhatTheClipboardHolds)
{
    KeyCommandList list{};
    list[0] = KeyListEntry(20, {0x10, 1, 0});
    list[1] = KeyListEntry(21, {0x10, 2, 0});
    ModuleKey* view = OpenWith(kKeyLinkFirmware, list);
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 14, 0, 0, 1, 0, "copied");
    // Entry 0 of the row menu copies, 1 pastes and 2 cuts. A copied entry and a copied key exclude
    // each other, so each menu offers pasting only for its own sort.
    view->RunRowMenuItem(1, 0);
    EXPECT_TRUE(view->RowMenuItemActive(0, 1));
    EXPECT_FALSE(view->KeyMenuItemActive(1)) << "an entry is no whole key";
    EXPECT_FALSE(view->RowMenuItemActive(0, 2)) << "row 0 is not cut";

    // Pasting from row 0 still appends at the end. The entry becomes the third, so entry 1 is
    // linked to a continuation key and the copied comment is stored under that key in slot 0.
    view->RunRowMenuItem(0, 1);
    ASSERT_EQ(view->RowCount(), 3);
    EXPECT_EQ(view->entries[2].target, 21);
    EXPECT_EQ(view->entries[1].linkFlag, 1) << "the pasted entry took a continuation key";
    EXPECT_EQ(Comment(14, 9, view->entries[1].linkKey, 0, 0), "copied");

    view->RunKeyMenuItem(0);
    EXPECT_TRUE(view->KeyMenuItemActive(1));
    EXPECT_FALSE(view->RowMenuItemActive(0, 1)) << "a whole key is no entry";
}

TEST_F(KeyViews, CutLeavesOneEmptyRowAndKeepsTheCommentsForUndo)
{
    KeyCommandList list{};
    list[0] = KeyListEntry(20, {0x10, 1, 0});
    list[1] = KeyListEntry(21, {0x10, 2, 0});
    ModuleKey* view = OpenWith(0x160118, list);
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 13, 0, 0, 0, 0, "key");
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 14, 0, 0, 0, 0, "first");
    // The comments were set after the view was opened, so it is loaded again before the cut.
    view->Load(kKeyViewSeg, kKeyViewMod, 0, 0);
    view->RunKeyMenuItem(2);
    EXPECT_EQ(view->RowCount(), 1);
    EXPECT_EQ(view->rows[0]->target->size(), 0);
    EXPECT_TRUE(view->changed);
    EXPECT_EQ(Comment(13, 0, 0, 0, 0), "");
    EXPECT_EQ(Comment(14, 0, 0, 0, 0), "");
    EXPECT_STREQ(view->keyComment->value(), "T284");
    int kept = 0;
    for (const CommentUndoEntry& entry : CommentUndoList())
        kept += entry.earlierText == "key" || entry.earlierText == "first";
    EXPECT_EQ(kept, 2);
    std::string clipped;
    // The clipboard is kept in the same model, as segment 128, module 0, and is read like a
    // module's comments.
    GetSubElementComment(LiveModel(), 128, 0, 14, 0, 0, 0, 0, clipped);
    EXPECT_EQ(clipped, "first") << "the cut key's comments went to the clipboard";
}

TEST_F(KeyViews, SaveWritesTheWorkingListIntoTheModule)
{
    ModuleKey* view = OpenWith(kKeyLinkFirmware, KeyCommandList{});
    tools.nextTarget = CommandTargetBytes{0, 0, 21};
    tools.nextCommand = CommandRecord{0x10, 4, 5};
    // The entry has no target yet, so this one callback asks for the target and then for the
    // command, both answered by the script.
    view->rows[0]->commands[2]->do_callback();
    ASSERT_TRUE(view->changed);
    // Until here the edit exists only in the view's working entries. Saving writes them into the
    // model and clears the changed mark.
    view->SaveContent(false);
    EXPECT_FALSE(view->changed);
    KeyCommandList stored{};
    EXPECT_EQ(GetKeyCommands(LiveModel(), kKeyViewSeg, kKeyViewMod, 0, 0, stored), 1);
    EXPECT_EQ(stored[0].target, 21);
    EXPECT_EQ(stored[0].commands[2], (KeyCommand{0x10, 4, 5}));
}

// ---- Stepping between keys -----------------------------------------------------------------------

TEST(KeyStepping, StepsOverTheOfferedKeysOnly)
{
    struct Case {
        OfferedKeys offered;
        KeyPosition from;
        bool tableStep;
        bool backward;
        KeyPosition to;
    };
    // The first number counts the full tables from A, so 4 means A to D. In the mask the low byte
    // stands for keys H1 to H8 and the high byte for I1 to I8: 0x000C offers H3 and H4, 0xF000
    // offers I5 to I8. Tables without an offered key are passed over, as H is with 0x0300. A table
    // step that lands on a key not offered goes down to the next one that is: from C7 with 0x0003
    // it lands on H2.
    const Case cases[] = {
        {{4, 0}, {3, 7}, false, false, {0, 0}},          // forward from the last table's key 8: A1
        {{4, 0}, {0, 0}, false, true, {3, 7}},           // backward from A1: the last table's key 8
        {{4, 0xF000}, {0, 0}, false, true, {8, 7}},      // a device takes I5-I8: backward from A1 is I8
        {{4, 0xF000}, {8, 4}, false, true, {3, 7}},      // I5 backward leaves table I
        {{3, 0x000C}, {2, 7}, false, false, {7, 2}},     // forward into H, which offers H3 and H4
        {{3, 0x000C}, {7, 3}, false, false, {0, 0}},
        {{4, 0}, {1, 4}, true, false, {2, 4}},           // table steps keep the key
        {{4, 0}, {0, 4}, true, true, {3, 4}},
        {{3, 0x0003}, {2, 6}, true, false, {7, 1}},      // H offers H1, H2 only: key 7 searches down
        {{3, 0x0300}, {0, 1}, true, true, {8, 1}},
    };
    for (const Case& c : cases) {
        const KeyPosition to = StepKey(c.offered, c.from, c.tableStep, c.backward);
        EXPECT_EQ(to, c.to) << c.from.table << "/" << c.from.key << " -> " << to.table << "/" << to.key;
    }
}

TEST_F(KeyViews, NavigationButtonMovesTheViewToTheNextKey)
{
    ModuleKey* view = OpenWith(kKeyLinkFirmware, KeyCommandList{});
    // Button 2 steps one key forward, from A1 to A2. Button 3 then steps one table forward and
    // keeps the key, so 0x01 becomes 0x11, B2.
    view->stepButtons[2]->do_callback();
    EXPECT_EQ(view->subIndex, 1);
    EXPECT_NE(std::string(view->caption->label()).find("T289 A2"), std::string::npos);
    view->stepButtons[3]->do_callback();
    EXPECT_EQ(view->subIndex, 0x11);
    EXPECT_EQ(view->title, "T1955 12 B2");
}

// ---- Test buttons and reach ----------------------------------------------------------------------

TEST_F(KeyViews, TestButtonsAskTheBusOnlyWhenConnected)
{
    AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    ModuleKey* view = Open(kKeyViewMod, 0x24);
    ASSERT_NE(view, nullptr);
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T399", seen)});
        view->testButtons[1]->do_callback();
    }
    EXPECT_TRUE(seen);
    // Offline, the press must end at the message. A request left in the queue would go out at the
    // next connection.
    EXPECT_TRUE(DrainRequests().empty());
    viewOnline = true;
    view->testButtons[1]->do_callback();
    const std::vector<SendRequestItem> sent = DrainRequests();
    ASSERT_EQ(sent.size(), 1U);
    // The request names the key by its packed sub index, 0x24 for C5, and the command by the
    // number of the test button, 1.
    EXPECT_EQ(sent[0], (SendRequestItem{SendRequestKind::TestKey, kKeyViewSeg, kKeyViewMod, 0x24, 1}));
}

TEST_F(KeyViews, KeyViewIsReachedByAResultHitARememberedClickAndTheBusThreads)
{
    AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    AddKnownModule(LiveModel(), kKeyViewSeg, 13, 1, kKeyLinkFirmware);
    // Names the module and the sub index in decimal, so 0x23 appears as 35. An empty pool or
    // another sort of view in front gives "none" instead of a crash.
    const auto shownKey = [] {
        auto* view = ViewPool().empty() ? nullptr : dynamic_cast<ModuleKey*>(ViewPool().front().view);
        return view == nullptr ? std::string("none") : fmt::format("{} {}", view->module, view->subIndex);
    };
    {
        auto lock = LiveModel().Lock();
        LiveModel().searchResults[0] = {MakePoolKey(kKeyViewSeg, kKeyViewMod, kKeyViewKind, 0x23)};
    }
    OpenSearchHit(0, 1);
    EXPECT_EQ(shownKey(), "12 35");
    EXPECT_EQ(RememberedViewState().kind, kKeyViewKind);
    EXPECT_EQ(RememberedViewState().subIndex, 0x23);

    // The remembered kind also brings the remembered key with it: the sub index passed is 0, yet
    // the other module opens on 35.
    OpenAllocPoolGroup(kKeyViewSeg, 13, kRememberedKind, 0, 0, area, 0);
    EXPECT_EQ(shownKey(), "13 35") << "a left click opens the key view used last";

    FltkUserInterface ui;
    SetUserInterface(&ui);
    Ui().OpenModuleView(kKeyViewSeg, kKeyViewMod, kKeyViewKind, 0x05);
    // The user interface only queues the opening, as bus threads may not touch widgets. The view
    // changes when the queued calls are run.
    RunQueuedUiCalls();
    // The object lives on the stack, so it is unregistered before it goes out of scope.
    SetUserInterface(nullptr);
    EXPECT_EQ(shownKey(), "12 5");

    // Another view of the module jumps to a key of its own module.
    auto* keyView = dynamic_cast<ModuleKey*>(ViewPool().front().view);
    ASSERT_NE(keyView, nullptr);
    // The module is found from the view that the given widget lies in. A widget outside any view
    // gives 0 and opens nothing.
    EXPECT_EQ(OpenKeyViewAtKey(keyView->caption, 0x31), 1);
    EXPECT_EQ(shownKey(), "12 49");
    Fl_Box outside(0, 0, 10, 10);
    EXPECT_EQ(OpenKeyViewAtKey(&outside, 0x31), 0);
}

// ---- Key-target popup ----------------------------------------------------------------------------

class KeyTargetPopupTest : public KeyViews {
protected:
    void SetUp() override
    {
        KeyViews::SetUp();
        RegisterFakeViews();
        RegisterModuleViews();
        AddKnownModule(LiveModel(), kKeyViewSeg, kKeyViewMod, 1, kKeyLinkFirmware);
    }
};

TEST_F(KeyTargetPopupTest, EightEntriesShowSixDisplaysAndTheCountOfTheRest)
{
    SetKeyCommands(LiveModel(), kKeyViewSeg, kKeyViewMod, 2, 4, LinkedKeyList(8));
    // The fifth entry starts the third pair. The first pair is on C5 and the second on J4, so the
    // fifth entry is slot 0 of J5, table 9, key 4.
    SetSubElementComment(LiveModel(), kKeyViewSeg, kKeyViewMod, 15, 9, 4, 0, 1, "fifth long");
    ModuleKeyTableOverview& popup = OpenKeyTargetPopup();
    popup.ShowKeyTargets(kKeyViewSeg, kKeyViewMod, 2, 4);
    for (int i = 0; i < kShownKeyTargets; ++i)
        EXPECT_TRUE(popup.displays[static_cast<std::size_t>(i)]->visible()) << i;
    EXPECT_TRUE(popup.moreLabel->visible());
    // Six of the eight entries have a display, which leaves 2 for the label.
    EXPECT_STREQ(popup.moreLabel->label(), "T1959 2");
    EXPECT_STREQ(popup.usageLine->label(), "T1960");
    EXPECT_STREQ(popup.displays[4]->commandComments[1]->value(), "fifth long");
    EXPECT_EQ(std::string(popup.caption->label()).substr(0, 6), "M12 C5");
    EXPECT_EQ(popup.w(), popup.layout->w());

    // A key without entries still shows one empty display. The others and the count from the key
    // before must disappear.
    SetKeyCommands(LiveModel(), kKeyViewSeg, kKeyViewMod, 2, 5, KeyCommandList{});
    popup.ShowKeyTargets(kKeyViewSeg, kKeyViewMod, 2, 5);
    EXPECT_TRUE(popup.displays[0]->visible());
    EXPECT_FALSE(popup.displays[1]->visible());
    EXPECT_FALSE(popup.moreLabel->visible());
    EXPECT_EQ(popup.displays[0]->target->size(), 0);
    EXPECT_STREQ(popup.displays[0]->commands[2]->value(), "T672");
}

TEST_F(KeyTargetPopupTest, FastHoveringLeavesOneUsageRequest)
{
    ModuleKeyTableOverview& popup = OpenKeyTargetPopup();
    for (int key = 0; key < 5; ++key)
        popup.ShowKeyTargets(kKeyViewSeg, kKeyViewMod, 0, key);
    int usage = 0;
    SendRequestItem last;
    for (const SendRequestItem& item : DrainRequests()) {
        if (item.kind == SendRequestKind::ChangeVHZSpeed) {
            ++usage;
            last = item;
        }
    }
    // A new request for usage replaces the one still waiting, so five hovers leave the request for
    // the last key, 4. Otherwise the bus would be asked about keys no longer shown.
    EXPECT_EQ(usage, 1);
    EXPECT_EQ(last, (SendRequestItem{SendRequestKind::ChangeVHZSpeed, kKeyViewSeg, kKeyViewMod, 0, 4}));
}

TEST_F(KeyTargetPopupTest, UsageAnswersReachOnlyTheKeyShownWhileTheOverviewIsOpen)
{
    ModuleKeyTableOverview& popup = OpenKeyTargetPopup();
    popup.ShowKeyTargets(kKeyViewSeg, kKeyViewMod, 1, 2);
    FltkUserInterface ui;
    struct Case {
        int module;
        int table;
        int key;
    };
    OpenAllocPoolGroup(kKeyViewSeg, kKeyViewMod, 1, 0, 0, area, 0);
    // Each case differs from the shown key in one part, the key, the table or the module, so a
    // comparison that leaves one out is noticed.
    for (const Case& c : {Case{kKeyViewMod, 1, 3}, Case{kKeyViewMod, 2, 2}, Case{13, 1, 2}}) {
        ui.SetKeyTargetTexts(kKeyViewSeg, c.module, c.table, c.key, "other", "");
        RunQueuedUiCalls();
        EXPECT_STREQ(popup.usageLine->label(), "T1960") << c.module << c.table << c.key;
    }
    ui.SetKeyTargetTexts(kKeyViewSeg, kKeyViewMod, 1, 2, "T381", "timer\nsum 3");
    RunQueuedUiCalls();
    // The second text, the list of users, wins over the first, and its line break becomes a comma
    // to fit the single line.
    EXPECT_STREQ(popup.usageLine->label(), "timer, sum 3");
}

TEST_F(KeyTargetPopupTest, DraggingTheCaptionMovesThePopupAndPressingElsewhereDoesNot)
{
    ModuleKeyTableOverview& popup = OpenKeyTargetPopup();
    popup.ShowKeyTargets(kKeyViewSeg, kKeyViewMod, 0, 0);
    popup.position(100, 100);
    popup.show();
    Pump(0.05);
    const int startX = popup.x();
    const int startY = popup.y();
    // At height 50 the press lies below the caption, so the drag that follows must not move the
    // window.
    Mouse(&popup, FL_PUSH, 10, 50);   // on an entry, not the caption
    Mouse(&popup, FL_DRAG, 40, 80);
    Mouse(&popup, FL_RELEASE, 40, 80);
    EXPECT_EQ(popup.x(), startX);
    EXPECT_EQ(popup.y(), startY);
    // Pressed at (10, 10) and dragged to (40, 30), the popup moves by the difference, 30 and 20.
    Mouse(&popup, FL_PUSH, 10, 10);
    Mouse(&popup, FL_DRAG, 40, 30);
    Mouse(&popup, FL_RELEASE, 40, 30);
    EXPECT_EQ(popup.x(), startX + 30);
    EXPECT_EQ(popup.y(), startY + 20);

    // Leaving a key button arms the hide; coming back before it fires cancels it.
    Fl::add_timeout(0.2, ModuleKeyTableOverview::HideLater, &popup);
    popup.show();
    // show() has to remove the waiting timeout even though the popup is already visible, or it
    // would vanish under the pointer.
    EXPECT_FALSE(Fl::has_timeout(ModuleKeyTableOverview::HideLater, &popup));
    ModuleKeyTableOverview::HideLater(&popup);
    EXPECT_FALSE(popup.visible());
}

TEST_F(KeyTargetPopupTest, AThemeChangeBuildsThePopupAnewWithTheThemesIcons)
{
    ModuleKeyTableOverview* light = &OpenKeyTargetPopup();
    EXPECT_EQ(&OpenKeyTargetPopup(), light) << "one popup while the theme stays";
    // Taken while the light popup still exists, because the theme change replaces the popup and
    // the old pointer must not be followed afterwards.
    auto* lightIcon = light->displays[0]->layout->child(0)->image();
    StartUi(kDarkTheme);
    ModuleKeyTableOverview& dark = OpenKeyTargetPopup();
    EXPECT_NE(dark.displays[0]->layout->child(0)->image(), lightIcon);
    EXPECT_EQ(KeyTargetPopup(), &dark);
    // The theme applies to the whole program, so it is set back for the tests that follow.
    StartUi(kLightTheme);
}

TEST(KeyUsageLine, SeveralUsersAreJoinedWithinSixtyFiveCharacters)
{
    struct Case {
        std::string description;
        std::string shown;
    };
    const std::string twenty(20, 'u');
    // Three names of 20 with separators make 64 characters, and the closing ", ..." would bring
    // them to 69, above 65, so the line stops after two. A first name that is too long leaves just
    // the dots. A line break at the end still gives a separator.
    const Case cases[] = {
        {"a\nb", "a, b"},
        {"a\nb\n", "a, b, "},
        {twenty + "\n" + twenty + "\n" + twenty + "\nlast", twenty + ", " + twenty + ", ..."},
        {std::string(70, 'x'), "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinKeyUsers(c.description), c.shown);
}

}  // namespace

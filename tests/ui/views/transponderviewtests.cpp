// transponderviewtests.cpp — the transponder view: code checks, keys, saving, and learning a code from the bus.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "database/transponderlearn.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/viewpool.h"
#include "protocol/telegram.h"
#include "tests/sim/jxtgateway.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/recordingui.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/onlinemainwindow.h"
#include "tests/ui/uievents.h"
#include "ui/views/moduletransponder.h"

namespace {

// Two modules in one segment with different firmware: the first keeps eight-digit codes, the
// second only six. The second also serves as the other module whose telegrams must be ignored.
constexpr int kCodeSeg = 5;
constexpr int kCodeMod = 20;
constexpr int kShortCodeMod = 21;
constexpr std::int32_t kLongCodeFirmware = 0x200515;
constexpr std::int32_t kShortCodeFirmware = 0x120901;

// A command-103 telegram from the module as the bus delivers it: byte 6 set, code in bytes 8-11.
std::array<std::uint8_t, 12> LearnTelegram(int module)
{
    // 0x67 is 103 in decimal. The last four bytes, read as hex digits, are the code text 1234ABCD
    // that the learning tests expect.
    return {static_cast<std::uint8_t>(module), kLengthBits12, 0, 0, 1, 0x67, 1, 0, 0x12, 0x34, 0xAB, 0xCD};
}

// Fills one row without running any callback, so a test that needs the view marked as changed has
// to call one itself. In table and key, 0 means nothing chosen and 1 is the first entry.
void SetRow(ModuleTransponder& view, int row, const char* code, int table, int key)
{
    TransponderRowWidgets& widgets = view.rows[static_cast<std::size_t>(row)];
    widgets.code->value(code);
    widgets.table->value(table);
    widgets.key->value(key);
}

// Gives each test both modules and a helper that opens the view on either of them.
class TransponderView : public ModuleViewFrameTest {
protected:
    void SetUp() override
    {
        ModuleViewFrameTest::SetUp();
        AddKnownModule(LiveModel(), kCodeSeg, kCodeMod, 1, kLongCodeFirmware);
        AddKnownModule(LiveModel(), kCodeSeg, kShortCodeMod, 1, kShortCodeFirmware);
    }
    void TearDown() override
    {
        // The armed row is kept in shared state outside the view, so it is cleared here; otherwise
        // a row left waiting would carry over into the next test.
        TransponderLearning().Clear();
        ModuleViewFrameTest::TearDown();
    }
    ModuleTransponder* Open(int id = kCodeMod)
    {
        return OpenModuleView<ModuleTransponder>(area, kCodeSeg, id, kTransponderViewKind);
    }
};

TEST_F(TransponderView, ValidateCodeNormalisesAndExplainsWhatIsWrong)
{
    struct Case {
        const char* name;
        int module;
        const char* entered;
        int result;
        const char* shown;
        const char* notice;   // null: no notice
    };
    // A wrong length returns the length the firmware wants, 8 or 6. A bad character empties the
    // field, while the other refused codes stay in it, in upper case where they have letters. An
    // empty field is valid and gives no notice.
    const Case cases[] = {
        {"bad character", kCodeMod, "12AB3Z", kTransponderBadCharacter, "", "T2007 1\n12AB3Z\nT2009"},
        {"lower case, eight digits", kCodeMod, "12ab34cd", 0, "12AB34CD", nullptr},
        {"older firmware cuts eight to six", kShortCodeMod, "12ab34cd", 0, "12AB34", nullptr},
        {"eight digits the module would read as six", kCodeMod, "ffab12cd", kTransponderUnkeptCode, "FFAB12CD", "T2007 1\nT2710"},
        {"five digits, newer firmware", kCodeMod, "12345", 8, "12345", "T2007 1\nT2010"},
        {"five digits, older firmware", kShortCodeMod, "12345", 6, "12345", "T2007 1\nT2008"},
        {"empty", kCodeMod, "", 0, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleTransponder* view = Open(c.module);
        view->rows[0].code->value(c.entered);
        bool seen = false;
        // The notice is modal, so the robot has to be ready before ValidateCode runs. Where no
        // notice is expected it must still be waiting afterwards, which is why Done is compared
        // with the case and not simply required.
        ModalRobot robot({OkSeeing(c.notice != nullptr ? c.notice : "", seen)});
        EXPECT_EQ(view->ValidateCode(0, false), c.result);
        EXPECT_STREQ(view->rows[0].code->value(), c.shown);
        EXPECT_EQ(robot.Done(), c.notice != nullptr) << "a notice only for a failure";
        EXPECT_EQ(seen, c.notice != nullptr);
    }
}

TEST_F(TransponderView, ATypedCodeIsCheckedWhenTheFieldIsLeft)
{
    ModuleTransponder* view = Open();
    KIVInput& field = *view->rows[1].code;
    bool seen = false;
    // The notice counts rows from one, so rows[1] is reported as 2.
    ModalRobot robot({OkSeeing("T2007 2\nT2010", seen)});
    Fl::focus(&field);
    field.value("12345");
    field.do_callback();
    EXPECT_TRUE(view->changed);
    EXPECT_FALSE(robot.Done()) << "no notice while the user types";
    // Moving the focus to another row is what starts the check; the callback before it only marked
    // the view as changed.
    Fl::focus(view->rows[2].code);
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(seen);
}

TEST_F(TransponderView, CheckPlausibilityStopsAtTheFirstIncompleteRow)
{
    ModuleTransponder* view = Open();
    SetRow(*view, 0, "123456", 1, 1);
    // Two rows are incomplete in different ways. The check reports only the first, row 3, and row
    // 6 comes up once row 3 has been completed.
    SetRow(*view, 2, "ABCDEF", 1, 0);   // a table but no key
    SetRow(*view, 5, "", 0, 3);         // a key but no code
    bool seen = false;
    {
        ModalRobot robot({OkSeeing("T2005 3", seen)});
        EXPECT_FALSE(view->CheckPlausibility());
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(seen);
    view->rows[2].key->value(2);
    {
        ModalRobot robot({OkSeeing("T2006 6", seen)});
        EXPECT_FALSE(view->CheckPlausibility());
    }
    EXPECT_TRUE(seen);
    // With its key taken back the row is wholly empty, and an empty row counts as complete.
    view->rows[5].key->value(0);
    EXPECT_TRUE(view->CheckPlausibility());
}

TEST_F(TransponderView, SaveStoresWholeRowsAndAnUnchangedSaveWritesNothing)
{
    ModuleTransponder* view = Open();
    EXPECT_STREQ(view->rows[0].caption->value(), "T2011");
    // The caption is inactive while the row is incomplete and turns active when the key's callback
    // finds code, table and key all set.
    EXPECT_FALSE(view->rows[0].caption->active());
    SetRow(*view, 0, "12ab34cd", 2, 3);
    view->rows[0].key->do_callback();
    EXPECT_TRUE(view->changed);
    EXPECT_TRUE(view->rows[0].caption->active());
    SetRow(*view, 1, "ABCDEF", 1, 0);     // a code without key is stored unused
    SetRow(*view, 2, "12G456", 1, 1);     // a quick save never stores a broken code
    view->SaveContent(false);
    EXPECT_FALSE(view->changed);

    TransponderCode stored;
    ASSERT_TRUE(GetTransponderCode(LiveModel(), kCodeSeg, kCodeMod, 0, stored));
    EXPECT_EQ(stored.used, 1);
    EXPECT_STREQ(stored.text.data(), "12AB34CD");
    // Table and key are stored counted from zero: the choices 2 and 3 become 1 and 2.
    EXPECT_EQ(stored.number, 1) << "table B";
    EXPECT_EQ(stored.kind, 2) << "key 3";
    // The record still holds used = 1 from the first row, so a 0 here can only come from reading
    // these rows.
    for (int row : {1, 2}) {
        GetTransponderCode(LiveModel(), kCodeSeg, kCodeMod, row, stored);
        EXPECT_EQ(stored.used, 0) << "row " << row + 1;
    }

    ModuleTransponder* again = Open();
    EXPECT_STREQ(again->rows[0].code->value(), "12AB34CD");
    EXPECT_EQ(again->rows[0].table->value(), 2);
    EXPECT_EQ(again->rows[0].key->value(), 3);
    // Removes the edit mark left by the first save, so that a mark found afterwards could only
    // come from the second one.
    ForgetModuleEdits(LiveModel(), kCodeSeg, kCodeMod);
    again->SaveContent(false);
    EXPECT_FALSE(ModuleEdited(LiveModel(), kCodeSeg, kCodeMod));
}

TEST_F(TransponderView, PasteMarksTheViewAndDeleteLeavesItUnmarked)
{
    TransponderCode record;
    record.used = 1;
    // copy writes six characters and no terminating zero, so the end of the text depends on how
    // the record starts out.
    std::string("A1B2C3").copy(record.text.data(), 6);
    SetTransponderCode(LiveModel(), kCodeSeg, kCodeMod, 4, record);
    // The comment is stored apart from the code record; the paste has to bring both.
    SetElementComment(LiveModel(), kCodeSeg, kCodeMod, 10, 4, 0, "staff");
    Open()->Copy();
    ModuleTransponder* target = Open(kShortCodeMod);
    target->Paste();
    EXPECT_TRUE(target->changed);
    EXPECT_STREQ(target->rows[4].code->value(), "A1B2C3");
    EXPECT_STREQ(target->rows[4].comment->value(), "staff");
    // Puts the pasted code into the model, so the last check can show that Delete empties the
    // fields but leaves the stored record alone.
    target->SaveContent(false);

    RecordingUi ui;
    ui.answer = 0;
    target->Delete();
    EXPECT_FALSE(target->changed);
    EXPECT_STREQ(target->rows[4].code->value(), "");
    TransponderCode stored;
    GetTransponderCode(LiveModel(), kCodeSeg, kShortCodeMod, 4, stored);
    EXPECT_EQ(stored.used, 1) << "the module keeps its code until the view is saved";
}

TEST_F(TransponderView, TheLastArmedRowTakesTheCodeOfItsModuleOnly)
{
    ModuleTransponder* view = Open();
    view->rows[2].learn->do_callback();
    // Arming a second row takes the learning away from the first: its tooltip returns to the idle
    // text T1968, and only row 5 shows T1969.
    view->rows[4].learn->do_callback();
    EXPECT_EQ(view->learningRow, 4);
    EXPECT_STREQ(view->rows[2].learn->tooltip(), "T1968");
    EXPECT_STREQ(view->rows[4].learn->tooltip(), "T1969");

    // TakeReceivedCode needs no view; it hands the code to the shared learning state.
    // TakeLearntCode then fetches it for the view and returns true as long as the row is still
    // waiting.
    ModuleTransponder::TakeReceivedCode(kCodeSeg, kShortCodeMod, LearnTelegram(kShortCodeMod));
    EXPECT_TRUE(view->TakeLearntCode()) << "another module's code leaves the row waiting";
    EXPECT_STREQ(view->rows[4].code->value(), "");

    ModuleTransponder::TakeReceivedCode(kCodeSeg, kCodeMod, LearnTelegram(kCodeMod));
    // False means the waiting is over: the code is in the row and nothing is armed any more.
    EXPECT_FALSE(view->TakeLearntCode());
    EXPECT_STREQ(view->rows[4].code->value(), "1234ABCD");
    EXPECT_STREQ(view->rows[2].code->value(), "");
    EXPECT_STREQ(view->rows[4].learn->tooltip(), "T1968");
    EXPECT_EQ(view->learningRow, -1);
    EXPECT_TRUE(view->changed);
    EXPECT_FALSE(TransponderLearning().IsArmedFor(kCodeSeg, kCodeMod));
}

TEST_F(TransponderView, ASecondClickOrClosingTheViewEndsTheLearning)
{
    ModuleTransponder* view = Open();
    view->rows[1].learn->do_callback();
    // The same button arms and disarms, so the second click ends the learning without a code.
    view->rows[1].learn->do_callback();
    EXPECT_EQ(view->learningRow, -1);
    EXPECT_FALSE(TransponderLearning().IsArmedFor(kCodeSeg, kCodeMod));

    view->rows[1].learn->do_callback();
    ASSERT_TRUE(TransponderLearning().IsArmedFor(kCodeSeg, kCodeMod));
    // The view leaves the pool before it is deleted, so the pool keeps no pointer to it. Closing
    // must also disarm the row, or a later code would be held for a view that is gone.
    view->Unpool();
    delete view;
    EXPECT_FALSE(TransponderLearning().IsArmedFor(kCodeSeg, kCodeMod));
}

// Online through the loopback gateway: the receive thread hands the code over, the view's timer
// puts it into the armed row.
class TransponderLearnOnline : public OnlineMainWindowTest {};

TEST_F(TransponderLearnOnline, TheGatewaysTelegramFillsTheArmedRow)
{
    // The gateway has to be running first, because the program connects to its port.
    JxtGateway gateway(JxtGateway::Options{});
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    AllModuleData& model = LiveModel();
    // 0 means that no own segment is set yet, so one is created. If connecting already set one,
    // the test uses that, and therefore reads the number back from the model.
    if (model.OwnSegment() == 0) {
        model.CreateSegment(kCodeSeg, 0);
        model.SetOwnSegment(kCodeSeg);
    }
    const int segment = model.OwnSegment();
    AddKnownModule(model, segment, kCodeMod, 1, kLongCodeFirmware);
    // This module gets the long-code firmware too, so its eight-digit code would fit the row just
    // as well and only the address can rule it out.
    AddKnownModule(model, segment, kShortCodeMod, 1, kLongCodeFirmware);
    OpenAllocPoolGroup(segment, kCodeMod, kTransponderViewKind, 0, 0, nullptr, 0);
    ASSERT_FALSE(ViewPool().empty());
    auto* view = dynamic_cast<ModuleTransponder*>(ViewPool().front().view);
    ASSERT_NE(view, nullptr);
    view->rows[2].learn->do_callback();
    view->rows[4].learn->do_callback();

    // Modules report a read code to group 4. The other module's code differs: had the row taken
    // it, it would show 99887766.
    constexpr std::uint8_t kReportHeader = kLengthBits12 | kHeaderGroupTarget;
    constexpr std::uint8_t kReportGroupId = 4;
    // The other module's telegram goes out first, while the row is still waiting; sent second, it
    // would arrive after the learning had ended and prove nothing.
    gateway.SendTelegram(MakeRequest(kShortCodeMod, kReportHeader, 0, kReportGroupId, {0x67, 1, 0, 0x99, 0x88, 0x77, 0x66}));
    gateway.SendTelegram(MakeRequest(kCodeMod, kReportHeader, 0, kReportGroupId, {0x67, 1, 0, 0x12, 0x34, 0xAB, 0xCD}));
    EXPECT_TRUE(Eventually([&] {
        // Pump runs the event loop, without which the view's timer could not fire and the code
        // would never reach the row.
        Pump(0.05);
        return std::string(view->rows[4].code->value()) == "1234ABCD";
    }));
    EXPECT_STREQ(view->rows[2].code->value(), "");
    EXPECT_EQ(view->learningRow, -1);
    TransponderLearning().Clear();
}

}  // namespace

// outputviewtests.cpp — the outputs view on the real view pool and model: gates, modes, steps, saving, curves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Window.H>

#include "common/dimmingcurves.h"
#include "common/languagetext.h"
#include "common/projectsfolder.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "database/projectproperties.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivcurvebutton.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/damagedbytes.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/modellinks.h"
#include "tests/support/recordingui.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulelightscenes.h"
#include "ui/views/modulecomment.h"
#include "ui/views/moduleoutcurve.h"
#include "ui/views/moduleoutputs.h"
#include "ui/views/viewstexts.h"
#include "ui/moduleviews.h"
#include "ui/programseams.h"

namespace {

// The modules of these tests all live in this one segment, so the helpers below take a module id
// alone.
constexpr int kOutSeg = 5;
constexpr int kOutModule = 20;                 // type 1 with every gate open: four outputs
// Recent enough for the gates that depend on firmware: the gate test gets 200 steps and a minimum
// field with it, but 50 steps and no minimum with 0x160503.
constexpr std::int32_t kOutFirmware = 0x1C0805;

// The caller holds the model's lock for as long as it uses the reference, as both helpers below
// do. The pointer is dereferenced unchecked, so the module must have been added first.
ModuleData& OutModule(int id) { return *LiveModel().GetModuleUnlocked(kOutSeg, id); }

// Clears the edit marks left by earlier writes, so that a later OutputsWritten answers for what
// happened in between and not for the preparation.
void ForgetOutputWrites(int id)
{
    auto lock = LiveModel().Lock();
    OutModule(id).flags &= ~ModuleFlag::kEditMarks;
}

// True if at least one bit of the edit marks is set. This shows that a save reached the model even
// where the stored values would look the same.
bool OutputsWritten(int id)
{
    auto lock = LiveModel().Lock();
    return (OutModule(id).flags & ModuleFlag::kEditMarks) != 0;
}

// A pick in the choice, as the user makes it.
void Choose(Fl_Choice& choice, int entry)
{
    // FLTK's value() moves the selection without running the callback, so the view would not react
    // without the second call. The entry is the zero-based position in the menu, not the value
    // stored for it.
    choice.value(entry);
    choice.do_callback();
}

// text() is null while nothing is selected, and a std::string must not be built from null; such a
// choice compares as empty text.
std::string ChoiceText(const Fl_Choice& choice) { return choice.text() ? choice.text() : ""; }

// Reads from the model, not from the view's field, with the same 1, output, 0 addressing that the
// tests use in SetElementComment. The output counts from zero, and without a comment the result
// stays empty.
std::string OutputComment(int id, int output)
{
    std::string text;
    GetElementComment(LiveModel(), kOutSeg, id, 1, output, 0, text);
    return text;
}

// Answers the next box with the button, recording whether a label of it held the text.
ModalRobot::Step ClickAfterFinding(const std::string& text, const std::string& button, bool& seen)
{
    // The step runs later, inside the dialog's event loop, so the texts are captured by value. The
    // flag is captured by reference and has to be declared before the robot and outlive it.
    return [text, button, &seen](Fl_Window& window) {
        // An explicit stack of groups reaches labels at every depth of the dialog. The window's
        // own title is not compared, since the loop looks at children.
        std::vector<Fl_Group*> groups{&window};
        while (!groups.empty()) {
            Fl_Group* group = groups.back();
            groups.pop_back();
            for (int i = 0; i < group->children(); ++i) {
                Fl_Widget* child = group->child(i);
                // Once true, the flag stays true whatever the later labels say. A widget may have
                // no label, hence the null test before the string is built.
                seen = seen || (child->label() && std::string(child->label()).find(text) != std::string::npos);
                if (Fl_Group* inner = child->as_group())
                    groups.push_back(inner);
            }
        }
        // The click comes after the search because it may close the dialog whose widgets the loop
        // is reading.
        Click(button)(window);
    };
}

// In the curve editor: a step that works on the editor itself.
ModalRobot::Step InEditor(const std::function<void(ModuleOutCurve&)>& action)
{
    // The function is copied into the step, since the parameter is a reference that may name a
    // temporary gone before the dialog opens.
    return [action](Fl_Window& window) {
        auto* editor = dynamic_cast<ModuleOutCurve*>(&window);
        // A failed ASSERT leaves this lambda alone, not the test: the action is skipped, and the
        // test goes on after the step.
        ASSERT_NE(editor, nullptr) << "the curve editor is not the dialog shown";
        action(*editor);
    };
}

// In the file chooser: the name, then Enter. The name field's label is the fixture's text, or
// the real one in the assembled program.
ModalRobot::Step ChooseFileName(const std::string& name, const std::string& label = FixtureText(264))
{
    return [name, label](Fl_Window& dialog) {
        auto* field = dynamic_cast<KIVInput*>(FindByLabel(dialog, label));
        ASSERT_NE(field, nullptr);
        field->value(name.c_str());
        // Setting the value enters the name without any event; the Enter key is what makes the
        // dialog accept it.
        Key(FL_Enter, "\r")(dialog);
    };
}

std::filesystem::path CurveFolder()
{
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
    // the path is still built from whatever the string holds.
    std::string documents;
    EXPECT_TRUE(GetDocumentsFolder(documents));
    return std::filesystem::path(documents) / kDimmingCurveFolder;
}

// Puts one type 1 module into the live model and fixes the project's step mode, both of which the
// tests may change. Open fetches views through the pool, so a test works on the object the program
// would show. The project properties are global and must be put back for the tests that follow.
class OutputViews : public ModuleViewTest {
protected:
    void SetUp() override
    {
        ModuleViewTest::SetUp();
        InstallProgramServices();
        AddKnownModule(LiveModel(), kOutSeg, kOutModule, 1, kOutFirmware);
        // Saved before it is overwritten. With 2 the step choice of a capable module is active;
        // with 0 the project decides and the choice is locked, as the gate test shows.
        savedStepMode = projectProperties.stepMode;
        projectProperties.stepMode = 2;
    }
    void TearDown() override
    {
        projectProperties.stepMode = savedStepMode;
        // The base fixture is taken down while the program services are still installed; they are
        // removed after it, and the live model's links are installed again last.
        ModuleViewTest::TearDown();
        RemoveProgramServices();
        InstallLiveModelLinks();
    }
    // Opens the view of the kind as a click in the program opens it.
    ModuleOutputs* Open(int id = kOutModule)
    {
        // The pool may hold views of several modules at once, so the new one is searched by type
        // and module id. If another kind of view was opened, the cast fails and the result is
        // null.
        OpenAllocPoolGroup(kOutSeg, id, kOutputsViewKind, 0, 0, area, 0);
        for (const auto& entry : ViewPool())
            if (auto* view = dynamic_cast<ModuleOutputs*>(entry.view); view && view->module == id)
                return view;
        return nullptr;
    }

    int savedStepMode = 0;
};

TEST_F(OutputViews, ModuleWithTwoOutputsShowsTwoGroupsAndLeavesTheOthersZero)
{
    // This firmware gives a type 1 module two outputs, where kOutFirmware gives it four.
    AddKnownModule(LiveModel(), kOutSeg, 21, 1, 0x100401);
    ModuleOutputs* view = Open(21);
    ASSERT_NE(view, nullptr) << "kind 8 did not open the outputs view";
    EXPECT_TRUE(view->outputs[0].group->visible() && view->outputs[1].group->visible());
    EXPECT_FALSE(view->outputs[2].group->visible() || view->outputs[3].group->visible());
    Choose(*view->portMode, 1);
    // SelectValue picks by the stored value, unlike Choose, which picks by position.
    view->outputs[1].kind->SelectValue(3);
    OutputsShown shown;
    view->CollectOutputs(shown);
    const OutputRecord& record = shown.record;
    EXPECT_EQ(record.outputs[1].mode, 3);
    for (int i : {2, 3}) {
        const OutputChannel& unused = record.outputs[static_cast<std::size_t>(i)];
        // The OR of the four fields is zero only if all of them are, so a single comparison covers
        // the whole unused channel.
        EXPECT_EQ(unused.curve | unused.mode | unused.disabled | unused.extra, 0) << "output " << i + 1;
    }
}

TEST_F(OutputViews, PortModeRebuildsKindsAndNoneClearsTheCommentsUntilDiscarded)
{
    // The comments go into the model before the view opens, because the view fills its fields
    // while loading.
    for (int i = 0; i < 4; ++i)
        SetElementComment(LiveModel(), kOutSeg, kOutModule, 1, i, 0, "lamp " + std::to_string(i + 1));
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->outputs[2].comment->value(), "lamp 3");

    Choose(*view->portMode, 2);
    for (int i : {0, 1}) {
        const OutputGroupWidgets& o = view->outputs[static_cast<std::size_t>(i)];
        // FLTK counts the terminating item in size(), so a menu with a single entry reports 2; the
        // subtraction gives the entries the user sees.
        EXPECT_EQ(o.kind->size() - 1, 1) << "output " << i + 1 << " offers more than the motor";
        EXPECT_EQ(o.kind->GetSelectedValue(), 4);
        EXPECT_FALSE(o.curve->visible() || o.curveChoice->visible());
    }
    EXPECT_TRUE(view->autoOff->visible() && view->motorTime->visible());
    EXPECT_TRUE(view->outputs[2].curve->visible()) << "only outputs 1 and 2 drive the motor";
    // Leaving the motor mode brings back four kinds. The motor's value 4 is not carried over: the
    // selection returns to 0.
    Choose(*view->portMode, 1);
    EXPECT_EQ(view->outputs[0].kind->size() - 1, 4);
    EXPECT_EQ(view->outputs[0].kind->GetSelectedValue(), 0);

    // The first entry switches the port off. The comments then disappear from the model at once,
    // before any save, and so they need a way back.
    Choose(*view->portMode, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(view->outputs[static_cast<std::size_t>(i)].comment->value(), "");
        EXPECT_EQ(OutputComment(kOutModule, i), "") << "output " << i + 1;
        EXPECT_FALSE(view->outputs[static_cast<std::size_t>(i)].group->active());
    }
    EXPECT_TRUE(view->changed);
    // Restores the comments the model held before the port mode was changed, which is what closing
    // without saving has to achieve.
    view->DiscardCommentChanges(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OutputComment(kOutModule, i), "lamp " + std::to_string(i + 1))
            << "discarding restores output " << i + 1;
}

TEST_F(OutputViews, HardwareAndFirmwareGateTheChoices)
{
    struct Case {
        const char* name;
        int type;
        std::int32_t firmware;
        int stepMode;
        bool portModeActive;
        bool stepsActive;
        const char* steps;
        bool minimumShown;
    };
    // The rows are paired so that one input explains a difference. The last two share type and
    // firmware and differ in the project's step mode, 0 against 2: the choice is locked or active,
    // yet shows 200 both times.
    const Case cases[] = {
        {"type 25", 25, kOutFirmware, 2, false, true, "200", true},
        {"type 27", 27, kOutFirmware, 2, false, true, "200", true},
        {"type 31", 31, kOutFirmware, 2, false, true, "200", true},
        {"before the step bit", 1, 0x160503, 2, true, false, "50", false},
        {"steps set for the project", 1, kOutFirmware, 0, true, false, "200", true},
        {"steps per module", 1, kOutFirmware, 2, true, true, "200", true},
    };
    int id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        projectProperties.stepMode = c.stepMode;
        AddKnownModule(LiveModel(), kOutSeg, id, static_cast<std::uint8_t>(c.type), c.firmware);
        // kStepModeBit lives in this word. With it clear, the step choice stands at its first
        // entry, so the text compared is the same entry in all cases.
        SetConfigWord(LiveModel(), kOutSeg, id, 0);
        // A new id per case, 30 to 35, gives each case a module and a view of its own instead of
        // one already loaded for the case before.
        ModuleOutputs* view = Open(id++);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->portMode->active() != 0, c.portModeActive);
        EXPECT_EQ(view->steps->active() != 0, c.stepsActive);
        EXPECT_EQ(ChoiceText(*view->steps), c.steps);
        EXPECT_EQ(view->outputs[0].minimum->visible() != 0, c.minimumShown);
    }
}

TEST_F(OutputViews, DaliBoxFollowsItsCheckAndAddressingAndSavesIntoRecordAndWord)
{
    AddKnownModule(LiveModel(), kOutSeg, 40, 26, kOutFirmware);
    // Starts from a word with both DALI option bits clear, so that a bit found after the save was
    // set by the save.
    SetConfigWord(LiveModel(), kOutSeg, 40, 0);
    ModuleOutputs* view = Open(40);
    ASSERT_NE(view, nullptr);
    // The DALI check appears in this port mode; the motor mode chosen further down takes it away
    // again.
    Choose(*view->portMode, 1);
    EXPECT_TRUE(view->daliCheck->visible());
    EXPECT_FALSE(view->daliBox->visible());
    // value() alone would tick the box without telling the view, and the DALI box would stay
    // hidden.
    view->daliCheck->value(1);
    view->daliCheck->do_callback();
    EXPECT_TRUE(view->daliBox->visible() && view->daliAddressing->visible());
    EXPECT_TRUE(view->daliOption2->visible());
    EXPECT_FALSE(view->daliGroup->visible()) << "the group and the second option share one place";
    // With the third addressing entry the group field takes the place of the second option, so
    // exactly one of the two may be visible.
    Choose(*view->daliAddressing, 2);
    EXPECT_FALSE(view->daliOption2->visible());
    EXPECT_TRUE(view->daliGroup->visible());
    view->daliGroup->value(6);
    view->daliOption1->value(1);
    view->SaveContent(false);

    OutputRecord stored;
    ASSERT_TRUE(GetOutputs(LiveModel(), kOutSeg, 40, stored));
    // The record takes the check as optionFlag, the addressing entry 2 as the first option value
    // and the group 6 as the second.
    EXPECT_EQ(stored.optionFlag, 1);
    EXPECT_EQ(stored.optionValues[0], 2);
    EXPECT_EQ(stored.optionValues[1], 6);
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(LiveModel(), kOutSeg, 40, word));
    // The two options travel in the configuration word instead of the record. The first was ticked
    // and the second left alone, so masking both must leave just the first bit.
    EXPECT_EQ(word & (kDaliOption1Bit | kDaliOption2Bit), kDaliOption1Bit);

    Choose(*view->portMode, 2);
    EXPECT_FALSE(view->daliCheck->visible() || view->daliBox->visible()) << "a motor has no DALI";
    ModuleOutputs* plain = Open();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->daliCheck->visible()) << "type 1 drives no DALI line";
}

TEST_F(OutputViews, StatusChecksSetTheirOwnBitsOfThePortConfiguration)
{
    PortRecord before;
    // Read before it is changed, so that the port type and the other fields go back as they were
    // and can be compared after the save.
    ASSERT_TRUE(GetPortConfig(LiveModel(), kOutSeg, kOutModule, before));
    before.mask = 0x0D;   // output 1 and two bits of the port's own
    SetPortConfig(LiveModel(), kOutSeg, kOutModule, before);
    // Read back because the comparison below needs what the model really holds; the ASSERT stops
    // the test if the mask was not stored as given.
    ASSERT_TRUE(GetPortConfig(LiveModel(), kOutSeg, kOutModule, before));
    ASSERT_EQ(before.mask, 0x0D);
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->outputs[0].status->value());
    // Ticks the third output and unticks the rest, including the first, which was set on loading.
    // The save therefore has to clear one bit as well as set one.
    for (int i = 0; i < 4; ++i)
        view->outputs[static_cast<std::size_t>(i)].status->value(i == 2);
    view->SaveContent(false);
    PortRecord after;
    ASSERT_TRUE(GetPortConfig(LiveModel(), kOutSeg, kOutModule, after));
    // The mask 0x33 covers bits 0, 1, 4 and 5, those of the four outputs. Bits 2 and 3 lie between
    // them and belong to the port, so 0x0D has to become 0x0C plus 0x10, that is 0x1C.
    EXPECT_EQ(after.mask & 0x33, 0x10) << "output 3 is bit 4";
    EXPECT_EQ(after.mask & ~0x33, before.mask & ~0x33) << "the other bits go back as read";
    EXPECT_EQ(after.portType, before.portType);
}

TEST_F(OutputViews, CommentDialogWritesTheOutputsCommentAndMarksTheView)
{
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    // The robot must exist before the callback runs: the dialog is modal, and the call returns
    // only once a step has closed it.
    ModalRobot robot({[](Fl_Window& dialog) { static_cast<ModuleComment&>(dialog).input->value("stairs"); },
                      Click("OK")});
    view->outputs[1].comment->do_callback();
    EXPECT_TRUE(robot.Done());
    EXPECT_STREQ(view->outputs[1].comment->value(), "stairs");
    // The dialog writes to the model directly; no SaveContent has run at this point.
    EXPECT_EQ(OutputComment(kOutModule, 1), "stairs");
    EXPECT_TRUE(view->changed);
}

TEST_F(OutputViews, UntouchedSaveWritesNothingAndEmptyNumbersSaveAs255)
{
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view->portMode, 1);
    view->number->value("17");
    view->SaveContent(false);
    // Reloading proves that 17 came from the model. It also gives the view a fresh state to
    // compare the next save with.
    view->Load(kOutSeg, kOutModule, 0, 0);
    EXPECT_STREQ(view->number->value(), "17");
    // Drops the marks of the first save; otherwise the check after the second one would find them
    // and fail.
    ForgetOutputWrites(kOutModule);
    view->SaveContent(false);
    EXPECT_FALSE(OutputsWritten(kOutModule)) << "a save without a change wrote to the module";

    // Empty and zero are different settings: an empty field is stored as 255, a typed 0 as 0. One
    // output of each sort keeps the two apart.
    view->number->value("");
    view->outputs[0].minimum->value("");
    view->outputs[1].minimum->value("0");
    OutputsShown shown;
    // Collecting turns the fields into a record without storing it, so the conversion is checked
    // separately from the save that follows.
    view->CollectOutputs(shown);
    const OutputRecord& record = shown.record;
    EXPECT_EQ(record.extra, 255);
    EXPECT_EQ(record.outputs[0].extra, 255);
    EXPECT_EQ(record.outputs[1].extra, 0);
    view->SaveContent(false);
    OutputRecord stored;
    ASSERT_TRUE(GetOutputs(LiveModel(), kOutSeg, kOutModule, stored));
    EXPECT_EQ(stored.extra, 255);
    EXPECT_FALSE(view->changed);
}

TEST_F(OutputViews, DeleteShowsTheDefaults)
{
    // Non-default values go in first, so that each default seen after the delete is a real change,
    // such as the number falling from 9 to 0.
    OutputRecord record;
    record.kind = 1;
    record.dimmingCurve = 3;
    record.motorMode = 1;
    record.extra = 9;
    SetOutputs(LiveModel(), kOutSeg, kOutModule, record);
    SetElementComment(LiveModel(), kOutSeg, kOutModule, 1, 0, 0, "hall");
    OutputExtras curve;
    curve.fill(40);
    SetOutputExtras(LiveModel(), kOutSeg, kOutModule, curve);
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);

    RecordingUi ui;
    // The answer must be set before Delete asks its question; with 0 the deletion is carried out.
    ui.answer = 0;
    view->Delete();
    EXPECT_EQ(view->portMode->value(), 0);
    EXPECT_EQ(ChoiceText(*view->range), "0 - 200");
    EXPECT_EQ(ChoiceText(*view->motorTime), "200 ms");
    EXPECT_STREQ(view->number->value(), "0");
    for (const OutputGroupWidgets& o : view->outputs) {
        EXPECT_STREQ(o.minimum->value(), "0");
        EXPECT_EQ(ChoiceText(*o.curveChoice), "Halogen");
        EXPECT_STREQ(o.comment->value(), "");
    }
    EXPECT_EQ(view->userCurve, DimmingCurve{});
    // The comment has left the model already, while the changed mark says that the rest still
    // waits for a save.
    EXPECT_EQ(OutputComment(kOutModule, 0), "");
    EXPECT_TRUE(view->changed);
}

TEST_F(OutputViews, StepAnswerWritesTheBitAtOnceUnlessRefusedOrAKeyViewWouldDisagree)
{
    SetConfigWord(LiveModel(), kOutSeg, kOutModule, 0);
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    // Fetches the word anew on each call, since the test asks for the bit before and after several
    // answers.
    const auto stepBit = [] {
        std::uint32_t word = 0;
        GetConfigWord(LiveModel(), kOutSeg, kOutModule, word);
        return (word & kStepModeBit) != 0;
    };
    {
        // One robot per dialog, in its own block, so that it is gone before the next one is set
        // up.
        ModalRobot robot({Click(FixtureText(241))});
        Choose(*view->steps, 1);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(view->steps->value(), 0) << "the second button keeps the module's steps";
    EXPECT_FALSE(stepBit());
    {
        ModalRobot robot({Click(FixtureText(240))});
        Choose(*view->steps, 1);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(stepBit()) << "the first button sets the bit at once";
    EXPECT_TRUE(view->changed);

    // A second view of the same module now depends on the step setting, and changing it underneath
    // would leave the two views disagreeing.
    OpenAllocPoolGroup(kOutSeg, kOutModule, kKeyViewKind, 0, 0, area, 0);
    bool refused = false;
    {
        // Two boxes appear in turn: the question, answered with yes, and then the refusal. The
        // flag records that the second really held text 2065.
        ModalRobot robot({Click(FixtureText(240)), ClickSeeing(FixtureText(2065), "OK", refused)});
        Choose(*view->steps, 0);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(refused) << "an open key view of the module did not stop the change";
    EXPECT_EQ(view->steps->value(), 1);
    EXPECT_TRUE(stepBit());
}

TEST_F(OutputViews, CurveEditorHandsBackItsCurveOnlyWithOkAndTheOutputTakesTheUserCurve)
{
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view->portMode, 1);
    // A value no built-in step of this test produces, so that a cleared curve is told apart from
    // an untouched one.
    view->userCurve.fill(90);
    // Picking the port mode marked the view; without this reset the later check of the mark would
    // pass whatever the editor did.
    view->SetChanged(false);
    {
        ModalRobot robot({InEditor([](ModuleOutCurve& editor) { editor.OnClearButton(); }), Click(LangText(239))});
        view->OnCurveButton(1);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(view->userCurve[5], 90) << "ESC handed the cleared curve back";
    EXPECT_EQ(view->outputs[1].curveChoice->GetSelectedValue(), kUserDimmingCurve);
    EXPECT_TRUE(view->changed) << "ESC still moves the output to the user curve";
    {
        ModalRobot robot({InEditor([](ModuleOutCurve& editor) { editor.OnClearButton(); }), Click("OK")});
        view->OnCurveButton(2);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(view->userCurve, DimmingCurve{});
    EXPECT_EQ(view->outputs[2].curve->points[5], 0) << "the preview shows the new user curve";
    // This output was put on the user curve by the cancelled dialog above, so the order of the two
    // blocks matters here.
    EXPECT_EQ(view->outputs[1].curve->points[5], 0) << "another output on the user curve shows it too";
}

TEST_F(OutputViews, CurveEditorSpinnersFollowTheMarkedPointAndStopBelowFullLevel)
{
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    view->userCurve = BuiltInDimmingCurve(kHalogenDimmingCurve);
    // Built directly and never shown, so its widgets and handlers can be called without a modal
    // loop or a robot.
    ModuleOutCurve editor(0, 0, view->userCurve);
    EXPECT_EQ(editor.curve->markedPoint, 0);
    editor.pointSpinner->value(25);
    editor.pointSpinner->do_callback();
    EXPECT_EQ(editor.curve->markedPoint, 25);
    EXPECT_EQ(editor.valueSpinner->value(), 255);
    editor.valueSpinner->value(editor.valueSpinner->maximum());
    editor.valueSpinner->do_callback();
    EXPECT_EQ(editor.curve->points[25], 254) << "the spinner reaches 254 only; the mouse sets 255";
    // The curve reports point and level in one number, the point times 256 plus the level: 7 * 256
    // + 99 is 1891, which splits back into point 7 and level 99.
    editor.OnCurveDrawn(7 * 256 + 99);
    EXPECT_EQ(editor.pointSpinner->value(), 7);
    EXPECT_EQ(editor.valueSpinner->value(), 99);

    editor.source->SelectValue(kLinearDimmingCurve);
    editor.source->do_callback();
    // The linear curve has 10 at point 1 and the halogen curve 4, which makes this point suitable
    // to tell which one is loaded.
    EXPECT_EQ(editor.curve->points[1], 10);
    editor.source->SelectValue(kUserDimmingCurve);
    editor.source->do_callback();
    EXPECT_EQ(editor.curve->points[1], 4) << "the user curve is the view's, not the points drawn before";
}

TEST_F(OutputViews, CurveFilesSaveLinearLoadBackAndRefuseOtherShapes)
{
    ModuleOutputs* view = Open();
    ASSERT_NE(view, nullptr);
    // Choosing the file source opens the file chooser from inside this callback, so the robot's
    // next step already works in that nested dialog.
    const auto chooseSource = [](int source) {
        return InEditor([source](ModuleOutCurve& editor) {
            editor.source->SelectValue(source);
            editor.source->do_callback();
        });
    };
    {
        // The curve is saved from within the editor, which is then left through the cancel button:
        // the file has to exist although the view gets no curve back.
        ModalRobot robot({chooseSource(kLinearDimmingCurve), Click(FixtureText(2115)), ChooseFileName("linear"),
                          Click(LangText(239))});
        view->OnCurveButton(0);
        EXPECT_TRUE(robot.Done());
    }
    const std::filesystem::path saved = CurveFolder() / "linear.dat";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(std::filesystem::file_size(saved), 108u);

    // Saving onto it asks first; the second button leaves the file as it was.
    const auto fileBytes = [&saved] {
        // Read in binary mode, because text mode may translate bytes that look like line ends and
        // spoil the comparison.
        std::ifstream in(saved, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string linearBytes = fileBytes();
    std::string questionTitle;
    {
        ModalRobot robot({Click(LangText(373)), Click(FixtureText(2115)), ChooseFileName("linear"),
                          [&questionTitle](Fl_Window& question) {
                              questionTitle = question.label() != nullptr ? question.label() : "";
                              Click(FixtureText(241))(question);
                          },
                          Click(LangText(239))});
        view->OnCurveButton(0);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(fileBytes(), linearBytes);
    EXPECT_EQ(questionTitle, FixtureText(2119)) << "the question names the dimming curve, not an export";

    // Four bytes more than a proper file of 108. The temporary stream closes at the end of the
    // statement, so the file is complete before the chooser reads it, and the folder exists
    // because linear.dat lies in it.
    std::ofstream(CurveFolder() / "long.dat", std::ios::binary) << std::string(112, '\0');
    const DimmingCurve before = view->userCurve;
    bool refused = false;
    // The points are copied out while the editor is open, since it is gone when the robot has
    // finished.
    std::vector<int> afterRefusal;
    {
        // The refusal leaves the editor open and usable: the same source is chosen again, this
        // time with the good file, and OK hands its curve to the view.
        ModalRobot robot({chooseSource(kFileDimmingCurve), ChooseFileName("long"),
                          ClickAfterFinding((CurveFolder() / "long.dat").string(), "OK", refused),
                          InEditor([&afterRefusal](ModuleOutCurve& editor) { afterRefusal = editor.curve->points; }),
                          chooseSource(kFileDimmingCurve), ChooseFileName("linear"), Click("OK")});
        view->OnCurveButton(0);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(refused) << "a file of 112 bytes was not refused with the read-error box";
    // Stops before the indexing below if the copying step never ran and the vector is still empty.
    ASSERT_GE(afterRefusal.size(), 26u);
    EXPECT_EQ(afterRefusal[5], before[5]) << "a refused file changed the curve";
    EXPECT_EQ(view->userCurve, BuiltInDimmingCurve(kLinearDimmingCurve));
}

using AssembledOutputViews = AssembledProgram;

// The program started as main starts it opens both kinds in its module area.
TEST_F(AssembledOutputViews, TheProgramOpensTheOutputsAndLightScenesKinds)
{
    Start();
    AddKnownModule(LiveModel(), kOutSeg, kOutModule, 1, kOutFirmware);
    // Without an area given, the view goes into the program's own module area, which the
    // visibility check then confirms up through its parents.
    OpenAllocPoolGroup(kOutSeg, kOutModule, kOutputsViewKind, 0, 0, nullptr, 0);
    auto* outputs =
        dynamic_cast<ModuleOutputs*>(FindPoolGroupByKey(MakePoolKey(kOutSeg, kOutModule, kOutputsViewKind, 0)));
    ASSERT_NE(outputs, nullptr) << "kind 8 opened no outputs view";
    EXPECT_EQ(outputs->title, "M 20 " + LangText(276));
    EXPECT_TRUE(outputs->visible_r());
    OpenAllocPoolGroup(kOutSeg, kOutModule, kLightScenesViewKind, 0, 4, nullptr, 4);
    auto* scenes =
        dynamic_cast<ModuleLightscenes*>(FindPoolGroupByKey(MakePoolKey(kOutSeg, kOutModule, kLightScenesViewKind, 4)));
    ASSERT_NE(scenes, nullptr) << "kind 16 opened no light scenes view";
    EXPECT_EQ(scenes->Table(), 4);
    EXPECT_TRUE(scenes->visible_r());
}

// Saving a curve onto a file that exists asks under the dialog's own name, in the user's words;
// "No" leaves the file as it was.
TEST_F(AssembledOutputViews, OverwritingACurveFileAsksUnderTheDimmingCurvesName)
{
    struct Words {
        const char* language;
        const char* save;
        const char* fileName;
        const char* title;
        const char* question;
        const char* yes;
        const char* no;
        const char* cancel;
    };
    for (const Words& words : {Words{"ENG", "Save", "File name", "Dimming curve", "exists. Overwrite?", "Yes", "No", "Cancel"},
                               Words{"GER", "Speichern", "Dateiname", "Dimmkurve", "existiert. Überschreiben?", "Ja",
                                     "Nein", "Abbrechen"}}) {
        SCOPED_TRACE(words.language);
        Start({"--no-start-dialog"}, words.language);
        AddKnownModule(LiveModel(), kOutSeg, kOutModule, 1, kOutFirmware);
        OpenAllocPoolGroup(kOutSeg, kOutModule, kOutputsViewKind, 0, 0, nullptr, 0);
        auto* view =
            dynamic_cast<ModuleOutputs*>(FindPoolGroupByKey(MakePoolKey(kOutSeg, kOutModule, kOutputsViewKind, 0)));
        ASSERT_NE(view, nullptr);
        // Nothing has been saved in this program yet, so the folder may not exist when the file is
        // written.
        std::filesystem::create_directories(CurveFolder());
        const std::filesystem::path path = CurveFolder() / "hall.dat";
        // Text that no curve file would contain, so any write by the save would show in the
        // comparison at the end.
        WriteFileText(path, "kept as it was");
        std::string questionTitle;
        std::string questionBody;
        {
            ModalRobot robot({Click(words.save), ChooseFileName("hall", words.fileName),
                              [&](Fl_Window& question) {
                                  questionTitle = question.label() != nullptr ? question.label() : "";
                                  // The labels are gathered before the click, as the question
                                  // closes with it.
                                  questionBody = AllLabels(question);
                                  Click(words.no)(question);
                              },
                              Click(words.cancel)});
            view->outputs[0].curve->do_callback();
            EXPECT_TRUE(robot.Done());
        }
        EXPECT_EQ(questionTitle, words.title) << "the question names the dimming curve, not an export";
        EXPECT_NE(questionBody.find("<" + path.string() + "> " + words.question), std::string::npos) << questionBody;
        EXPECT_NE(questionBody.find(words.yes), std::string::npos) << questionBody;
        EXPECT_EQ(ReadFileText(path), "kept as it was");
        // The next language needs a freshly started program. The closing SetUp leaves the fixture
        // set up, so that the framework's own TearDown after the loop has something to take down.
        TearDown();
        SetUp();
    }
}

// A damaged curve file is named with what it is; the curve and the file stay as they were.
TEST_F(AssembledOutputViews, ADamagedCurveFileIsNamedAndChangesNothing)
{
    Start();
    AddKnownModule(LiveModel(), kOutSeg, kOutModule, 1, kOutFirmware);
    OpenAllocPoolGroup(kOutSeg, kOutModule, kOutputsViewKind, 0, 0, nullptr, 0);
    auto* view = dynamic_cast<ModuleOutputs*>(FindPoolGroupByKey(MakePoolKey(kOutSeg, kOutModule, kOutputsViewKind, 0)));
    ASSERT_NE(view, nullptr);
    std::filesystem::create_directories(CurveFolder());
    const std::filesystem::path healthyPath = CurveFolder() / "healthy.dat";
    // The damages are made from a valid file written by the program's own writer, so each differs
    // from a readable file by its damage alone.
    const DimmingCurve& linear = BuiltInDimmingCurve(kLinearDimmingCurve);
    ASSERT_EQ(WriteDimmingCurveFile(healthyPath.string(), std::vector<int>(linear.begin(), linear.end())), 0);
    const std::string healthy = ReadFileText(healthyPath);
    const DimmingCurve before = view->userCurve;
    const std::filesystem::path path = CurveFolder() / "damaged.dat";
    const ModalRobot::Step chooseFile = InEditor([](ModuleOutCurve& editor) {
        editor.source->SelectValue(kFileDimmingCurve);
        editor.source->do_callback();
    });
    for (const Damage& damage : kFileDamages) {
        SCOPED_TRACE(damage.name);
        // Starts from the healthy bytes in each round, so the damages do not add up.
        const std::string damaged = damage.make(healthy);
        WriteFileText(path, damaged);
        // Declared inside the loop, so that the message of one damage cannot satisfy the checks of
        // the next.
        std::string shown;
        {
            ModalRobot robot({chooseFile, ChooseFileName("damaged", LangText(264)), Reading(shown, Click("OK")),
                              Click(LangText(Text::kCancel))});
            view->OnCurveButton(0);
            EXPECT_TRUE(robot.Done());
        }
        EXPECT_NE(shown.find("<" + path.string() + ">"), std::string::npos) << shown;
        EXPECT_NE(shown.find(LangText(Text::kFileIsDamagedOrIsNotCurve)), std::string::npos) << shown;
        // The file must still hold the damaged bytes: reading it neither repairs nor removes it.
        EXPECT_EQ(ReadFileText(path), damaged);
        EXPECT_EQ(view->userCurve, before);
    }
}

}  // namespace

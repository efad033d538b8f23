// viewsavequestiontests.cpp — every path that would drop a view's edits asks first, for every registered view kind, in the program main starts: Escape, the close boxes, Quit, closing the project, the language switch and a read from the bus.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

#include "common/awakeevent.h"
#include "common/languagetext.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/iportdevicetransfers.h"
#include "database/iport/iportdevicedata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "database/access/parameteraccess.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/tabwindow.h"
#include "kivelements/uicallqueue.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/picklist.h"
#include "tests/ui/uievents.h"
#include "tests/ui/viewkindproject.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/mainexit.h"
#include "ui/views/moduleregulators.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kSeg = kViewKindSegment;
constexpr int kSaveQuestionText = 1970;
constexpr int kYesText = 240;
constexpr int kNoText = 241;
constexpr int kCancelText = 239;
constexpr int kCloseProjectEntry = 1588;
constexpr int kGermanEntry = 1632;
using KindCase = ViewKindCase;
constexpr const auto& kKinds = kViewKindCases;
constexpr int kPastedInto[] = {20, 21, 23};   // the modules a "yes" writes to
std::string shownQuestion;                      // what the question showed that a robot closed

std::string ValueOf(Fl_Widget& w)
{
    if (auto* input = dynamic_cast<Fl_Input_*>(&w))
        return input->value();
    if (auto* choice = dynamic_cast<Fl_Choice*>(&w))
        return std::to_string(choice->value());
    return std::to_string(static_cast<Fl_Button&>(w).value());
}

// What the view shows in its editable widgets.
std::vector<std::string> Shown(PoolGroup& view)
{
    std::vector<Fl_Widget*> editable;
    CollectEditable(view, editable);
    std::vector<std::string> values;
    for (Fl_Widget* w : editable)
        values.push_back(ValueOf(*w));
    return values;
}

class ViewSaveQuestion : public AssembledProgram {
public:
    // The paths below drive the program through these.
    using AssembledProgram::PickMenu;
    using AssembledProgram::Tick;
    using AssembledProgram::window;

    // The project with a module for every view kind and its twins, whose content each pasted
    // kind's view has copied to the clipboard module.
    void StartWithModules()
    {
        const std::string path = SaveViewKindProject();
        ASSERT_FALSE(path.empty());
        Start({path});
        ASSERT_EQ(CopyTwinsToClipboard(), -1) << "the twin's view of this kind did not open as itself";
        for (std::size_t i = 0; i < std::size(kPastedInto); ++i)
            held[i] = ItemsOf(kPastedInto[i]);
        Tick();
    }

    PoolGroup* Open(const KindCase& c)
    {
        OpenAllocPoolGroup(kSeg, c.module, c.kind, 0, 0, ModuleArea(), 0);
        Pump(0.01);
        PoolGroup* view = FindPoolGroupByKey(MakePoolKey(kSeg, c.module, c.kind, 0));
        EXPECT_NE(view, nullptr) << "kind " << c.kind << " did not open as itself";
        return view;
    }

    // Every view goes, none of them changed, and the modules hold what they held at the start.
    void CloseEverything()
    {
        CloseAllModuleViews();
        Pump(0.01);
        {
            auto lock = LiveModel().Lock();
            for (std::size_t i = 0; i < std::size(kPastedInto); ++i)
                LiveModel().GetModuleUnlocked(kSeg, kPastedInto[i])->items = held[i];
        }
        for (const KindCase& c : kKinds)
            ForgetModuleEdits(LiveModel(), kSeg, c.module);
    }

private:
    static std::array<ModuleItem, kItemCount> ItemsOf(int id)
    {
        auto lock = LiveModel().Lock();
        return LiveModel().GetModuleUnlocked(kSeg, id)->items;
    }

    std::array<std::array<ModuleItem, kItemCount>, std::size(kPastedInto)> held{};
};

// A path that may drop the view's edits; it runs while a robot answers the save question.
struct Path {
    const char* name;
    bool closesView;
    std::function<void(ViewSaveQuestion&, PoolGroup&)> run;
    std::vector<ModalRobot::Step> after;   // the dialogs that follow the save question
    bool inWindow = false;                 // the view is dragged out of its tabs before the path runs
};

void PressEscape(Fl_Window& window)
{
    PressKey(&window, FL_Escape, "\x1b");
    ReleaseKey(&window, FL_Escape);
}

void Detach(PoolGroup& view)
{
    auto* group = static_cast<KIVTabs*>(view.parent());
    Fl_Drag_Tabs::_dragged_widget = &view;
    group->DropOutside(200, 200);
    EXPECT_NE(dynamic_cast<PoolWindow*>(view.parent()), nullptr);
    Pump(0.01);
}

void ReleaseOnCloseMark(PoolGroup& view)
{
    auto* group = static_cast<KIVTabs*>(view.parent());
    group->tab_positions();
    const int index = group->find(&view);
    for (int y = group->y(); y < group->y() + 60; ++y)
        for (int x = group->strip_x(); x < group->strip_x() + group->strip_w(); ++x)
            if (group->close_mark_at(x, y) == index) {
                Fl::e_x = x;
                Fl::e_y = y;
                Fl::e_keysym = FL_Button + 1;
                Fl::e_state = 0;
                group->handle(FL_RELEASE);
                return;
            }
    ADD_FAILURE() << "the tab shows no close mark";
}

// The ways a user leaves the question without an answer; each kind takes one in turn.
ModalRobot::Step CancelWay(std::size_t turn, bool& asked)
{
    switch (turn % 3) {
    case 0:
        return ClickSeeing(LangText(kSaveQuestionText), LangText(kCancelText), asked);
    case 1:
        return Reading(shownQuestion, CloseBox());
    default:
        return Reading(shownQuestion, Key(FL_Escape, "\x1b"));
    }
}

// A cancelled question keeps the edit in the view and stops the path: no later question, the
// project open, the language as it was, the view still there.
void RunCancelled(ViewSaveQuestion& test, const Path& path)
{
    for (std::size_t turn = 0; turn < std::size(kKinds); ++turn) {
        const KindCase& c = kKinds[turn];
        SCOPED_TRACE(std::string(path.name) + ", kind " + std::to_string(c.kind) + ", cancel way " +
                     std::to_string(turn % 3));
        PoolGroup* view = test.Open(c);
        ASSERT_NE(view, nullptr);
        const std::uint32_t key = view->PoolKey();
        ForgetModuleEdits(LiveModel(), kSeg, c.module);
        EditView(*view);
        const std::vector<std::string> edited = Shown(*view);
        if (path.inWindow)
            Detach(*view);
        const std::string project = CurrentProjectPath();
        const std::string language = Settings().language;
        bool asked = false;
        shownQuestion.clear();
        {
            ModalRobot robot({CancelWay(turn, asked)});
            path.run(test, *view);
            for (int i = 0; i < 50 && !robot.Done(); ++i)
                Pump(0.02);
            EXPECT_TRUE(robot.Done());
        }
        Pump(0.02);
        EXPECT_TRUE(asked || shownQuestion.find(LangText(kSaveQuestionText)) != std::string::npos) << "no save question";
        EXPECT_FALSE(ModuleEdited(LiveModel(), kSeg, c.module)) << "the cancelled edit reached the module";
        EXPECT_EQ(CurrentProjectPath(), project) << "the project closed";
        EXPECT_EQ(Settings().language, language) << "the language switched";
        PoolGroup* still = FindPoolGroupByKey(key);
        ASSERT_NE(still, nullptr) << "the view closed";
        EXPECT_TRUE(still->visible_r()) << "the view that stays is hidden";
        EXPECT_TRUE(still->changed);
        EXPECT_EQ(Shown(*still), edited) << "the view lost the edit";
        still->QuerySave(0, 1);
        test.CloseEverything();
    }
}

// Runs the path over every kind with both answers, then with the question cancelled.
void RunPath(ViewSaveQuestion& test, const Path& path)
{
    RunCancelled(test, path);
    for (const KindCase& c : kKinds) {
        for (const int answer : {kYesText, kNoText}) {
            SCOPED_TRACE(std::string(path.name) + ", kind " + std::to_string(c.kind) + ", answer " + LangText(answer));
            PoolGroup* view = test.Open(c);
            ASSERT_NE(view, nullptr);
            EXPECT_FALSE(view->changed) << "the view opened marked changed";
            const std::uint32_t key = view->PoolKey();
            ForgetModuleEdits(LiveModel(), kSeg, c.module);
            const std::vector<std::string> shown = Shown(*view);
            EditView(*view);
            ASSERT_TRUE(view->changed);
            if (path.inWindow)
                Detach(*view);
            bool asked = false;
            std::vector<ModalRobot::Step> steps{ClickSeeing(LangText(kSaveQuestionText), LangText(answer), asked)};
            steps.insert(steps.end(), path.after.begin(), path.after.end());
            {
                ModalRobot robot(steps);
                path.run(test, *view);
                for (int i = 0; i < 50 && !robot.Done(); ++i)
                    Pump(0.02);
                EXPECT_TRUE(robot.Done());
            }
            Pump(0.02);
            EXPECT_TRUE(asked) << "no save question";
            EXPECT_EQ(ModuleEdited(LiveModel(), kSeg, c.module), answer == kYesText)
                << (answer == kYesText ? "the edit was not stored" : "the discarded edit reached the module");
            PoolGroup* still = FindPoolGroupByKey(key);
            EXPECT_EQ(still == nullptr, path.closesView);
            if (still != nullptr) {
                EXPECT_FALSE(still->changed);
                if (answer == kNoText) {
                    EXPECT_EQ(Shown(*still), shown) << "the view still shows the discarded edit";
                }
            }
            test.CloseEverything();
        }
    }
}

// Cancels the project question that follows: the program and the project stay.
ModalRobot::Step CancelProjectQuestion() { return CloseBox(); }

}  // namespace

TEST_F(ViewSaveQuestion, ViewsOpenUnchangedAndAStoreOfNothingWritesNothing)
{
    StartWithModules();
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        PoolGroup* view = Open(c);
        ASSERT_NE(view, nullptr);
        Tick();
        EXPECT_FALSE(view->changed);
        // The first store may write what the module held in the view's own form (these modules
        // hold 0xFF bytes throughout); storing that again writes nothing.
        view->SetChanged(true);
        ASSERT_TRUE(view->QuerySave(0, 0));
        view->Reload();
        ForgetModuleEdits(LiveModel(), kSeg, c.module);
        view->SetChanged(true);
        EXPECT_TRUE(view->QuerySave(0, 0));
        // The light scenes give the module its whole table on every store, changed or not.
        if (c.kind != kLightScenesViewKind) {
            EXPECT_FALSE(ModuleEdited(LiveModel(), kSeg, c.module)) << "a store of what the module holds wrote";
        }
    }
    CloseEverything();
}

TEST_F(ViewSaveQuestion, EscapeInATabAsks)
{
    StartWithModules();
    RunPath(*this, {"Escape in a tab", true, [](ViewSaveQuestion& t, PoolGroup&) { PressEscape(*t.window); }, {}});
}

TEST_F(ViewSaveQuestion, EscapeInADetachedWindowAsks)
{
    StartWithModules();
    RunPath(*this, {"Escape in a window", true,
                    [](ViewSaveQuestion&, PoolGroup& view) {
                        Fl::focus(&view);
                        PressEscape(*view.window());
                    },
                    {}, true});
}

TEST_F(ViewSaveQuestion, TheCloseBoxesAsk)
{
    StartWithModules();
    RunPath(*this, {"close mark of the tab", true, [](ViewSaveQuestion&, PoolGroup& view) { ReleaseOnCloseMark(view); }, {}});
    RunPath(*this, {"close box of the window", true,
                    [](ViewSaveQuestion&, PoolGroup& view) { Fl::handle(FL_CLOSE, view.window()); }, {}, true});
}

// Quit and closing the project ask the views, then the project; a cancel there keeps the program,
// the project and the views.
TEST_F(ViewSaveQuestion, QuitAndCloseProjectAskEveryViewThenTheProject)
{
    StartWithModules();
    const std::string project = CurrentProjectPath();
    RunPath(*this, {"Quit", false,
                    [](ViewSaveQuestion&, PoolGroup&) {
                        LiveModel().SetFlags(ModelFlag::kUnsaved);
                        EXPECT_FALSE(PrepareExit()) << "the program ended although the project question was cancelled";
                    },
                    {CancelProjectQuestion()}});
    RunPath(*this, {"close project", false,
                    [](ViewSaveQuestion& t, PoolGroup&) {
                        LiveModel().SetFlags(ModelFlag::kUnsaved);
                        t.PickMenu(kCloseProjectEntry);
                    },
                    {CancelProjectQuestion()}});
    EXPECT_EQ(CurrentProjectPath(), project);

    // Answered through: the views close with the project.
    PoolGroup* view = Open(kKinds[kTimerViewKind]);
    ASSERT_NE(view, nullptr);
    EditView(*view);
    {
        ModalRobot robot({Click(LangText(kNoText)), Click(LangText(kNoText))});
        PickMenu(kCloseProjectEntry);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(ViewPool().empty());
    EXPECT_EQ(CurrentProjectPath(), "");
}

TEST_F(ViewSaveQuestion, TheLanguageSwitchAsksAndThenSaysWhenItApplies)
{
    StartWithModules();
    bool told = false;
    RunPath(*this, {"language switch", false, [](ViewSaveQuestion& t, PoolGroup&) { t.PickMenu(kGermanEntry); },
                    {OkSeeing(LangText(1726), told)}});
    EXPECT_TRUE(told);
    EXPECT_EQ(Settings().language, "GER");
}

TEST_F(ViewSaveQuestion, AReadFromTheBusAsksBeforeTheViewShowsIt)
{
    StartWithModules();
    RunPath(*this, {"read from the bus", false,
                    [](ViewSaveQuestion& t, PoolGroup& view) {
                        SetModuleFlags(LiveModel(), kSeg, view.module, ModuleFlag::kNewData);
                        AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kModuleRead, kSeg, view.module));
                        t.Tick();
                        RunQueuedUiCalls();
                    },
                    {}});
}

TEST_F(ViewSaveQuestion, AnIPortDeviceTypePickMarksTheProjectUnsaved)
{
    StartWithModules();
    auto* view = dynamic_cast<ModuleIPortDevice*>(Open(kKinds[kIPortDeviceViewKind]));
    ASSERT_NE(view, nullptr);
    Tick();
    ASSERT_EQ(Title().find('*'), std::string::npos) << Title();
    {
        PickOnceOpen pick(101);
        view->PickDeviceType();
    }
    Tick();
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
    EXPECT_NE(Title().find('*'), std::string::npos) << Title();
    view->QuerySave(0, 1);
    CloseEverything();
}

// The picked type is in the model at once, but only a "yes" keeps it: "no" gives the slot its
// device back, settings and all.
TEST_F(ViewSaveQuestion, AnIPortDeviceTypePickIsUndoneByNo)
{
    StartWithModules();
    const KindCase& c = kKinds[kIPortDeviceViewKind];
    auto* view = dynamic_cast<ModuleIPortDevice*>(Open(c));
    ASSERT_NE(view, nullptr);
    const int slot = view->Slot();
    std::uint32_t state = 0;
    const int before = GetIPortDeviceState(LiveModel(), kSeg, c.module, slot, state);
    const IPortDeviceData* device = nullptr;
    {
        auto lock = LiveModel().Lock();
        device = LiveModel().GetModuleUnlocked(kSeg, c.module)->devices[static_cast<std::size_t>(slot)].get();
    }
    ASSERT_NE(before, 101);
    for (const int answer : {kNoText, kYesText}) {
        SCOPED_TRACE(LangText(answer));
        {
            PickOnceOpen pick(101);
            view->PickDeviceType();
        }
        ASSERT_EQ(GetIPortDeviceState(LiveModel(), kSeg, c.module, slot, state), 101);
        {
            ModalRobot robot({Click(LangText(answer))});
            EXPECT_TRUE(view->QuerySave(1, 0));
            EXPECT_TRUE(robot.Done());
        }
        const int after = GetIPortDeviceState(LiveModel(), kSeg, c.module, slot, state);
        EXPECT_EQ(after, answer == kNoText ? before : 101);
        EXPECT_EQ(view->DeviceType(), after) << "the view shows another type than the module holds";
        if (answer == kNoText) {
            auto lock = LiveModel().Lock();
            EXPECT_EQ(LiveModel().GetModuleUnlocked(kSeg, c.module)->devices[static_cast<std::size_t>(slot)].get(), device)
                << "the device came back without its records";
        }
    }
    CloseEverything();
}

// Ctrl+S makes the check the Save button makes: a regulator switched on with nothing chosen is
// refused with the word, the module keeps what it held and the view keeps the edit.
TEST_F(ViewSaveQuestion, CtrlSRefusesAHalfFilledRegulatorAsTheSaveButtonDoes)
{
    StartWithModules();
    VariablesRecord variables;
    GetVariables(LiveModel(), kSeg, kKinds[kRegulatorsViewKind].module, variables);
    variables.item6[2] = 112;   // V3 takes a temperature: a regulator may be switched on
    SetVariables(LiveModel(), kSeg, kKinds[kRegulatorsViewKind].module, variables);
    auto* view = dynamic_cast<ModuleRegulators*>(Open(kKinds[kRegulatorsViewKind]));
    ASSERT_NE(view, nullptr);
    ForgetModuleEdits(LiveModel(), kSeg, view->module);
    RegulatorWidgets& w = view->regulators[0];
    w.enable->value(1);
    w.enable->do_callback();
    ASSERT_TRUE(view->changed);
    bool told = false;
    {
        ModalRobot robot({OkSeeing(LangText(Text::kIncompleteEntriesAreMarkedRed), told)});
        Fl::focus(view);
        PressKey(window, 's', "\x13", FL_CTRL);
        ReleaseKey(window, 's');
        for (int i = 0; i < 50 && !robot.Done(); ++i)
            Pump(0.02);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(told) << "Ctrl+S stored without a word";
    EXPECT_FALSE(ModuleEdited(LiveModel(), kSeg, view->module)) << "a half-filled regulator was stored";
    EXPECT_TRUE(view->changed);
    view->QuerySave(0, 1);
    CloseEverything();
}

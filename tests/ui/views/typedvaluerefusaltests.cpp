// typedvaluerefusaltests.cpp — what a user typed that cannot be stored is refused with a message that names what is missing or out of range, and stays as typed.
#include <gtest/gtest.h>

#include <string>

#include <FL/Enumerations.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/poolgroup.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulekey.h"
#include "ui/views/moduletimer.h"

namespace {

// StartWithTimer stores the timer at this address, and OpenView and the later record reads use the
// same one.
constexpr int kRefusalSeg = 9;
constexpr int kRefusalModule = 10;


// Runs the whole program on a project file with one timer. Tests type values that cannot be
// stored, let a robot answer the messages, and then check the fields and the stored record.
class TypedValueRefusal : public AssembledProgram {
protected:
    // Module 10 of segment 9 with a timer that presses key A4 every 5 s.
    MainWindow& StartWithTimer(const std::string& language)
    {
        const std::string path = (MakeTestFolder("refusals") / "timer.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(kRefusalSeg);
        EXPECT_TRUE(live.CreateSegment(kRefusalSeg, 0));
        AddKnownModule(live, kRefusalSeg, kRefusalModule, 1, 0x200515);
        TimerRecord timer;
        timer.enabled = 1;
        timer.keyTable = 0;
        // Keys count from zero in the record, so 3 is A4. The view's choices count from one and
        // would show table 1 and key 4.
        timer.key = 3;
        timer.timeMs = 5000;
        SetTimer(live, kRefusalSeg, kRefusalModule, timer);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        // The live model served only to write the file. It and all its flags are cleared before
        // the start, so what the tests find later was loaded from the project.
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, language);
    }
    // Opens a view of the given kind and returns it in its own type. The view just opened stands
    // at the front of the pool.
    template <typename View>
    View& OpenView(int kind)
    {
        OpenAllocPoolGroup(kRefusalSeg, kRefusalModule, kind, 0, 0, nullptr, 0);
        Pump(0.01);
        auto* view = dynamic_cast<View*>(ViewPool().front().view);
        EXPECT_NE(view, nullptr);
        return *view;
    }
};

struct RefusedTimer {
    const char* name;
    int table;
    int key;
    const char* seconds;
    int message;   // the text the refusal shows
};

}  // namespace

TEST_F(TypedValueRefusal, ARunningTimerWithoutKeyOrWithAPeriodOutOfRangeIsRefusedAndKept)
{
    // In both choices 0 means nothing chosen; a missing table and a missing key share one message.
    // In the last case the key is complete, so only the 0.1 s period can be the reason.
    const RefusedTimer cases[] = {
        {"no key table", 0, 4, "5", 2392},
        {"no key", 1, 0, "5", 2392},
        {"period too short", 1, 4, "0.1", 1965},
    };
    StartWithTimer("ENG");
    for (const RefusedTimer& c : cases) {
        // Both ways of saving have to refuse alike, so each case runs once through QuerySave and
        // once through Save.
        for (const bool quickSave : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (quickSave ? " by Ctrl+S" : " by the frame's save"));
            auto& timer = OpenView<ModuleTimer>(kTimerViewKind);
            timer.tableChoice->value(c.table);
            timer.keyChoice->value(c.key);
            timer.hours->value("0");
            timer.minutes->value("0");
            timer.seconds->value(c.seconds);
            // The fields were set without their callbacks, so the view has to be marked as changed
            // by hand.
            timer.SetChanged(true);
            std::string shown;
            {
                // The message is modal and holds up the save until it is answered, so the robot is
                // set up first. It reads the text before it clicks OK.
                ModalRobot robot({Reading(shown, Click("OK"))});
                if (quickSave)
                    timer.Save();
                else
                    EXPECT_FALSE(timer.QuerySave(0, 0));
                EXPECT_TRUE(robot.Done());
            }
            EXPECT_NE(shown.find(LangText(c.message)), std::string::npos) << shown;
            // A refused save must leave the view changed and each entry as typed, so the user can
            // correct it.
            EXPECT_TRUE(timer.changed);
            EXPECT_EQ(timer.tableChoice->value(), c.table);
            EXPECT_EQ(timer.keyChoice->value(), c.key);
            EXPECT_STREQ(timer.seconds->value(), c.seconds);
            // The record must still be the one from the project file: key 3 and 5000 ms, with
            // nothing written in part.
            TimerRecord stored;
            ASSERT_TRUE(GetTimer(LiveModel(), kRefusalSeg, kRefusalModule, stored));
            EXPECT_EQ(stored.enabled, 1);
            EXPECT_EQ(stored.key, 3);
            EXPECT_EQ(stored.timeMs, 5000U);
            // With 1 as its second argument QuerySave drops the entries and allows the closing.
            // The next pass then opens a new view on the unchanged record.
            EXPECT_TRUE(timer.QuerySave(0, 1)) << "discarding must close";
            CloseAllModuleViews();
            Pump(0.01);
        }
    }
}

TEST_F(TypedValueRefusal, AGroupOutOfRangeNamesTheRangeAndStaysAsTyped)
{
    StartWithTimer("ENG");
    auto& key = OpenView<ModuleKey>(kKeyViewKind);
    std::string shown;
    std::string keptText;
    // The robot handles three windows in turn: the dialog where 300 is typed, the refusal, and the
    // same dialog again, which must still hold 300.
    ModalRobot robot({[](Fl_Window& dialog) {
                          for (int i = 0; i < dialog.children(); ++i)
                              if (auto* choice = dynamic_cast<KIVIndexChoice*>(dialog.child(i))) {
                                  // The choice and its callback come before the search for the
                                  // number field, because the search takes only fields that are
                                  // visible after the choice.
                                  choice->SelectValue(1);
                                  choice->do_callback();
                              }
                          for (int i = 0; i < dialog.children(); ++i)
                              if (auto* field = dynamic_cast<KIVInput*>(dialog.child(i));
                                  field != nullptr && field->numeric && field->visible()) {
                                  // Typed text goes to the widget with the focus, so the field
                                  // needs it first.
                                  Fl::focus(field);
                                  TypeText(&dialog, "300");
                              }
                          Click("OK")(dialog);
                      },
                      Reading(shown, Click("OK")),
                      [&keptText](Fl_Window& dialog) {
                          for (int i = 0; i < dialog.children(); ++i)
                              if (auto* field = dynamic_cast<KIVInput*>(dialog.child(i));
                                  field != nullptr && field->numeric && field->visible())
                                  keptText = field->value();
                          Click(LangText(239))(dialog);
                      }});
    // EditTarget returns only when the robot has left the dialog. False means that no target was
    // taken over.
    EXPECT_FALSE(key.EditTarget(0));
    EXPECT_TRUE(robot.Done());
    EXPECT_NE(shown.find("There is no group 300: type a group from 5 to 254."), std::string::npos) << shown;
    EXPECT_EQ(keptText, "300");
}

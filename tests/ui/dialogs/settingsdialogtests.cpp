// settingsdialogtests.cpp — program settings and project properties: start values and what closing stores.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>

#include "common/settingsinifile.h"
#include "database/projectproperties.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/programsettingsdialog.h"
#include "ui/dialogs/projectpropertiesdialog.h"

namespace {

namespace fs = std::filesystem;

// Opens the program settings and project properties dialogs under a ModalRobot, whose steps read
// or fill the fields and then close the window, and checks afterwards what was stored. Find
// reaches a widget by its label, which is a text id such as T1761 because the fixture loads its
// own language texts. It returns null when the label is missing or belongs to another widget type.
// The settings are shared by the whole process, so the fixture saves and restores four of them,
// and tests that change others put those back themselves. The project tests work on a local
// ProjectProperties that the dialog edits in place.
template <typename T>
T* Find(Fl_Window& window, const std::string& label)
{
    return dynamic_cast<T*>(FindByLabel(window, label));
}

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        saved.retentionTimeErrorLog = Settings().retentionTimeErrorLog;
        saved.vekPlusId = Settings().vekPlusId.load();
        saved.iPortGlobal = Settings().iPortGlobal.load();
        saved.projectDir = Settings().projectDir;
    }
    void TearDown() override
    {
        Settings().retentionTimeErrorLog = saved.retentionTimeErrorLog;
        Settings().vekPlusId = saved.vekPlusId;
        Settings().iPortGlobal = saved.iPortGlobal;
        Settings().projectDir = saved.projectDir;
        Pump(0.01);
    }
    // Only these four settings are restored by TearDown. A test that closes the dialog with
    // another setting changed has to save and restore that one itself, as the coupler delay and
    // line cap tests do.
    struct {
        int retentionTimeErrorLog;
        int vekPlusId;
        int iPortGlobal;
        std::string projectDir;
    } saved{};
};

TEST_F(SettingsDialogTest, RetentionOpensInTheLargestUnitThatDividesIt)
{
    struct Case {
        int days;
        const char* number;
        int unit;
    };
    // The largest unit that divides the days evenly wins: 60 is 2 times 30, 730 is 2 times 365,
    // and 35 is 5 times 7 because 30 does not divide it. 5 fits no larger unit and stays in days.
    // 0 would divide by each unit but is shown in days.
    for (const Case c : {Case{14, "2", 7}, Case{60, "2", 30}, Case{5, "5", 1}, Case{0, "0", 1}, Case{730, "2", 365},
                         Case{35, "5", 7}}) {
        Settings().retentionTimeErrorLog = c.days;
        std::string number;
        // No unit has the value -2, so the comparison fails if the choice is not found.
        int unit = -2;
        ModalRobot robot({[&](Fl_Window& dialog) {
                              number = Find<KIVInput>(dialog, "T1761")->value();
                              // The unit choice has no label, so it is found by its type and the
                              // missing label. Another unlabelled KIVIndexChoice in this dialog
                              // would make the search ambiguous.
                              for (int i = 0; i < dialog.children(); ++i)
                                  if (auto* choice = dynamic_cast<KIVIndexChoice*>(dialog.child(i));
                                      choice && !choice->label())
                                      unit = choice->GetSelectedValue();
                          },
                          CloseBox()});
        ProgramSettingsDialog();
        EXPECT_EQ(number, c.number) << c.days;
        EXPECT_EQ(unit, c.unit) << c.days;
        EXPECT_EQ(Settings().retentionTimeErrorLog, c.days) << "closing unchanged keeps it";
    }
}

TEST_F(SettingsDialogTest, ClosingStoresDefaultsForEmptyFieldsAndTheChosenBusId)
{
    Settings().vekPlusId = 2;
    Settings().retentionTimeErrorLog = 14;
    ModalRobot robot({[](Fl_Window& dialog) {
                          Find<KIVInput>(dialog, "T2316")->value("");
                          // SelectValue takes the value an item carries, not its position in the
                          // list.
                          Find<KIVIndexChoice>(dialog, "T2253")->SelectValue(4);
                          // The stored 14 days open as 2 weeks, and the unit stays at weeks, so 3
                          // is stored as 3 times 7, which is 21 days.
                          Find<KIVInput>(dialog, "T1761")->value("3");
                      },
                      Key(FL_Escape, "\x1b")});
    ProgramSettingsDialog();
    // The emptied field stores the default of 10, not 0.
    EXPECT_EQ(Settings().iPortGlobal.load(), 10);
    EXPECT_EQ(Settings().vekPlusId.load(), 4);
    EXPECT_EQ(Settings().retentionTimeErrorLog, 21);
    EXPECT_TRUE(fs::exists(fs::path(getenv("APPDATA")) / "KIV-VEK+" / "KIV-VEK+.ini"));


    // A stored id no item carries selects nothing, and nothing selected keeps it.
    Settings().vekPlusId = 9;
    ModalRobot keep({CloseBox()});
    ProgramSettingsDialog();
    EXPECT_EQ(Settings().vekPlusId.load(), 9);
}

// Each unit stores what its label says: 2 weeks are 14 days, 0 in any unit keeps the log for ever.
TEST_F(SettingsDialogTest, RetentionUnitsStoreTheDaysTheirLabelsSay)
{
    struct Case {
        const char* unitLabel;
        const char* number;
        int days;
    };
    // Each round opens with the days the round before it stored. After 14 days the dialog opens in
    // weeks, and choosing T1764 with 3 then stores 3 times 30, which is 90. The step therefore
    // sets both the number and the unit.
    for (const Case c : {Case{"T1762", "5", 5}, Case{"T1763", "2", 14}, Case{"T1764", "3", 90},
                         Case{"T1765", "2", 730}, Case{"T1763", "0", 0}}) {
        ModalRobot robot({[&c](Fl_Window& dialog) {
                              Find<KIVInput>(dialog, "T1761")->value(c.number);
                              for (int i = 0; i < dialog.children(); ++i)
                                  if (auto* choice = dynamic_cast<KIVIndexChoice*>(dialog.child(i));
                                      choice && !choice->label()) {
                                      // The item is looked up by its text, and find_index gives -1
                                      // when there is none, which must not reach value().
                                      const int item = choice->find_index(c.unitLabel);
                                      ASSERT_GE(item, 0) << c.unitLabel;
                                      choice->value(item);
                                  }
                          },
                          CloseBox()});
        ProgramSettingsDialog();
        EXPECT_EQ(Settings().retentionTimeErrorLog, c.days) << c.unitLabel << " " << c.number;
    }
}

TEST_F(SettingsDialogTest, CouplerDelayFromTenUpCanBeTypedAndStaysAtLeastTwo)
{
    // The fixture does not save this setting.
    const int savedDelay = Settings().vhzDelay.load();
    struct Case {
        const char* typed;
        int stored;
    };
    // 1 is raised to the minimum of 2, while an empty field stores 0, which is below that minimum
    // but allowed.
    for (const Case c : {Case{"15", 15}, Case{"100", 100}, Case{"1", 2}, Case{"", 0}}) {
        ModalRobot robot({[&c](Fl_Window& dialog) {
                              auto* field = Find<KIVInput>(dialog, "T2258");
                              // The keys go to the focused widget and would add to the number
                              // already there, so the field is emptied and focused first. Typing
                              // sends the digits through the field's own key handling, which
                              // value() would bypass.
                              field->value("");
                              field->take_focus();
                              TypeText(&dialog, c.typed);
                          },
                          CloseBox()});
        ProgramSettingsDialog();
        EXPECT_EQ(Settings().vhzDelay.load(), c.stored) << c.typed;
    }
    Settings().vhzDelay = savedDelay;
}

TEST_F(SettingsDialogTest, TheMonitorLineCapIsTypedDigitByDigitStoredWithinItsRangeAndWrittenWhenChanged)
{
    const int savedCap = Settings().busMonitorLineCap;
    struct Case {
        const char* typed;
        int stored;
    };
    // The range runs from 1000 to 9999999: 5 is raised to the lower end, eight nines end at the
    // upper one, and an empty field stores the default.
    for (const Case c : {Case{"1200000", 1200000}, Case{"5", 1000}, Case{"", SettingsIniFile::kDefaultBusMonitorLineCap},
                         Case{"99999999", 9999999}}) {
        ModalRobot robot({[&c](Fl_Window& dialog) {
                              auto* field = Find<KIVInput>(dialog, "T2630");
                              ASSERT_NE(field, nullptr);
                              // From the second round on this shows that the dialog opens with
                              // what the round before it stored, such as 1200000.
                              EXPECT_EQ(std::string(field->value()), std::to_string(Settings().busMonitorLineCap));
                              field->value("");
                              field->take_focus();
                              TypeText(&dialog, c.typed);
                          },
                          CloseBox()});
        ProgramSettingsDialog();
        EXPECT_EQ(Settings().busMonitorLineCap, c.stored) << c.typed;
        // A fresh object that reads the file shows that the value reached the disk and not only
        // the settings in memory.
        SettingsIniFile stored;
        stored.Read();
        EXPECT_EQ(stored.busMonitorLineCap, c.stored) << c.typed;
    }
    Settings().busMonitorLineCap = savedCap;
    // The rounds above also changed the file, so the old cap has to be written back there as well.
    Settings().Write();
}

TEST_F(SettingsDialogTest, ProjectsFolderIsTakenOnlyWhenItExists)
{
    RecordingUi notices;   // the notice of a missing folder goes through its own box
    const fs::path folder = MakeTestFolder("projects");
    Fl_Window window(300, 40);
    KIVInput field(10, 10, 280, 18);
    // Ends the group, so that widgets built later, such as those of the notice, are not added to
    // this window.
    window.end();

    SetProjectDirField(field, folder.string());
    EXPECT_EQ(Settings().projectDir, folder.string());
    EXPECT_EQ(std::string(field.value()), folder.string());

    // A file path counts by its folder.
    SetProjectDirField(field, (folder / "file.kve").string());
    EXPECT_EQ(Settings().projectDir, folder.string());

    // Enter closes the notice about the missing folder. The setting must then still name the
    // folder that was taken before.
    ModalRobot robot({Key(FL_Enter, "\r")});
    SetProjectDirField(field, "/no/such/folder/x");
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(Settings().projectDir, folder.string());

    // An empty path clears the setting, while the field goes on to show a default folder that ends
    // in KIV-VEK+.
    SetProjectDirField(field, "");
    EXPECT_EQ(Settings().projectDir, "");
    EXPECT_TRUE(std::string(field.value()).ends_with("KIV-VEK+"));
}

// Inherits the saving and restoring of the settings, which these tests need because they change
// projectDir too.
class ProjectPropertiesTest : public SettingsDialogTest {};

TEST_F(ProjectPropertiesTest, NewProjectStartsWithTheDefaults)
{
    Settings().projectDir = MakeTestFolder("projects").string();
    ProjectProperties properties;
    // These three start away from the defaults, so the 1, 1 and 0 expected at the end can only
    // come from the dialog treating the project as new.
    properties.mains50Hz = 0;
    properties.checkOption = 0;
    properties.stepMode = 2;
    std::string folder;
    std::string mains;
    // An FLTK choice reports -1 when nothing is selected, so -2 marks a value that was never read.
    int option = -2;
    int check = -1;
    ModalRobot robot({[&](Fl_Window& dialog) {
                          folder = Find<KIVInput>(dialog, "T257")->value();
                          mains = Find<KIVIndexChoice>(dialog, "T1748")->text();
                          option = Find<KIVIndexChoice>(dialog, "T1749")->value();
                          check = Find<Fl_Check_Button>(dialog, "T1753")->value();
                          Find<KIVInput>(dialog, "T283")->value("Haus");
                      },
                      Key(FL_Enter, "\r")});
    EXPECT_TRUE(EditProjectProperties(properties, true));
    EXPECT_EQ(folder, Settings().projectDir);
    EXPECT_EQ(mains, "50 Hz");
    EXPECT_EQ(option, 0);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(properties.name, "Haus");
    EXPECT_EQ(properties.mains50Hz, 1);
    EXPECT_EQ(properties.stepMode, 0);
    EXPECT_EQ(properties.checkOption, 1);
}

TEST_F(ProjectPropertiesTest, CommentAndAddressesKeepTheirFieldSizes)
{
    ProjectProperties properties;
    properties.folder = MakeTestFolder("project").string();
    // Both texts are longer than their fields of 2360 and 100 bytes. One byte of each field is
    // kept for the closing zero, which leaves 2359 and 99 characters.
    const std::string comment(2400, 'c');
    const std::string street(120, 's');
    ModalRobot robot({[&](Fl_Window& dialog) {
                          for (int i = 0; i < dialog.children(); ++i)
                              if (auto* editor = dynamic_cast<Fl_Text_Editor*>(dialog.child(i)))
                                  editor->buffer()->text(comment.c_str());
                          // Typed text stops at the field; a longer text set otherwise is cut on storing.
                          Find<KIVInput>(dialog, "T1767")->value(street.c_str());
                      },
                      Click("OK")});
    EXPECT_TRUE(EditProjectProperties(properties, false));
    const char* stored = reinterpret_cast<const char*>(properties.block.data());
    // strnlen stops at the end of the field, so a missing closing zero would give 2360 characters
    // and fail the comparison without reading into the next field.
    EXPECT_EQ(std::string(stored, strnlen(stored, 2360)), std::string(2359, 'c'));
    // The street follows the 2360 bytes of the comment and another field of 50 bytes, so it starts
    // at byte 2410. A change to the block's layout has to be repeated here.
    const char* streetField = stored + 2360 + 50;
    EXPECT_EQ(std::string(streetField, strnlen(streetField, 100)), std::string(99, 's'));
}

TEST_F(ProjectPropertiesTest, FolderButtonTakesTheChosenFolderAndNameWithoutItsLastExtension)
{
    ProjectProperties properties;
    properties.folder = MakeTestFolder("project").string();
    const fs::path chosen = MakeTestFolder("chosen");
    std::string name;
    std::string folder;
    ModalRobot robot({[](Fl_Window& dialog) {
                          // The folder button is found by its position, so moving it in the dialog
                          // means changing these coordinates. Its callback returns only once the
                          // chooser is closed, so the robot's second step runs while this first
                          // one is still waiting.
                          for (int i = 0; i < dialog.children(); ++i)
                              if (dialog.child(i)->x() == 560 && dialog.child(i)->y() == 48)
                                  dialog.child(i)->do_callback();   // opens the chooser and waits
                      },
                      [&chosen](Fl_Window& chooser) {
                          Find<KIVInput>(chooser, "T257")->value(chosen.c_str());
                          // Only the last extension goes, so the dot inside "1.2" stays and the
                          // name becomes "Haus 1.2".
                          Find<KIVInput>(chooser, "T264")->value("Haus 1.2.kve");
                          Key(FL_Enter, "\r")(chooser);
                      },
                      [&](Fl_Window& dialog) {
                          name = Find<KIVInput>(dialog, "T283")->value();
                          folder = Find<KIVInput>(dialog, "T257")->value();
                      },
                      Key(FL_Escape, "\x1b")});
    // Escape discards the edit, so the chosen name and folder are read from the fields while the
    // dialog is still open.
    EXPECT_FALSE(EditProjectProperties(properties, false));
    EXPECT_EQ(name, "Haus 1.2");
    EXPECT_EQ(folder, chosen.string());
}

TEST_F(ProjectPropertiesTest, EscOrAnEmptiedFolderStoresNothing)
{
    ProjectProperties properties;
    properties.folder = MakeTestFolder("project").string();
    properties.name = "Alt";
    // Escape and the close box leave without a change. The third way confirms with Enter, but the
    // empty folder makes the dialog refuse, and the name "Neu" typed along with it must not be
    // stored either.
    for (ModalRobot::Step close :
         {Key(FL_Escape, "\x1b"), CloseBox(), ModalRobot::Step([](Fl_Window& dialog) {
              Find<KIVInput>(dialog, "T257")->value("");
              Find<KIVInput>(dialog, "T283")->value("Neu");
              PressKey(&dialog, FL_Enter, "\r");
          })}) {
        ModalRobot robot({close});
        EXPECT_FALSE(EditProjectProperties(properties, false));
        EXPECT_EQ(properties.name, "Alt");
    }
}

TEST_F(ProjectPropertiesTest, AFolderThatCannotBeMadeIsReportedAndTheRestStored)
{
    RecordingUi notices;
    ProjectProperties properties;
    // A path below a regular file cannot be created as a folder, whatever rights the test runs
    // with.
    const fs::path blocker = MakeTestFolder("blocked") / "file";
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // dialog runs.
    std::ofstream(blocker) << "x";
    properties.folder = MakeTestFolder("old").string();
    // A copy, because the dialog edits properties in place.
    const std::string oldFolder = properties.folder;
    ModalRobot robot({[&](Fl_Window& dialog) {
                          Find<KIVInput>(dialog, "T257")->value((blocker / "sub").c_str());
                          Find<KIVInput>(dialog, "T283")->value("Neu");
                      },
                      Key(FL_Enter, "\r")});
    // The call still reports success: the folder keeps its old value, the name is stored, and the
    // failure shows only as a single error notice.
    EXPECT_TRUE(EditProjectProperties(properties, false));
    EXPECT_EQ(properties.folder, oldFolder);
    EXPECT_EQ(properties.name, "Neu");
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].kind, MessageKind::Error);
}

}  // namespace

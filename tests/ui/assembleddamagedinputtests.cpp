// assembleddamagedinputtests.cpp — every damaged file the program reads, met by the program as main starts it: no crash or hang, a message naming the file and what was done, the user's bytes left on disk.
#include <gtest/gtest.h>

// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <FL/Fl_Tree_Item.H>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/templatesinifile.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/projectfilestexts.h"
#include "tests/support/damagedbytes.h"
#include "tests/support/filetext.h"
#include "tests/support/monitorrecords.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "ui/busmonitor/busmonitortexts.h"
#include "ui/projecttree/projecttreetexts.h"
#include "ui/uitexts.h"

namespace {

namespace fs = std::filesystem;

// Feeds damaged template lists, projects, templates and recordings to the started program. Each
// test builds healthy bytes once, then for each damage writes the damaged copy, lets a robot read
// and close the message box, and compares the text shown and the bytes on disk. Restart ends each
// round, so one damage does not meet the state the one before left in the program.
bool Shows(const std::string& shown, const std::string& text)
{
    return shown.find(text) != std::string::npos;
}

// A template list of a folder with three sub-folders, as the program writes it.
std::string HealthyTemplateList()
{
    // Entry0 is the parent and its Children=3 has to match the three names below. They become
    // Entry1 to Entry3, and Entrys=4 counts the parent as well.
    std::string list = "[Entry0]\r\nName=Meine Vorlagen\r\nFolder=1\r\nChildren=3\r\n";
    int entry = 1;
    for (const char* name : {"Keller", "Dach", "Garten"})
        list += "[Entry" + std::to_string(entry++) + "]\r\nName=" + name + "\r\nFolder=1\r\nChildren=0\r\n";
    return list + "[Settings]\r\nEntrys=4\r\n";
}

// A project with segment 9 and module 10, saved as a project or as the module's template.
std::string HealthyProjectBytes(bool asTemplate)
{
    // The file is made by the program's own save code from a local model, so the live project is
    // not involved. Each call gets a new folder, so no earlier healthy.kve is in the way.
    const fs::path path = MakeTestFolder("healthy") / "healthy.kve";
    AllModuleData model;
    model.SetOwnSegment(9);
    EXPECT_TRUE(model.CreateSegment(9, 0));
    EXPECT_TRUE(model.CreateModule(9, 10));
    EXPECT_TRUE(asTemplate ? model.SaveTemplateFile(path.string(), "tester", 9, 10) : model.SaveProjectFile(path.string(), "tester"));
    return ReadFileText(path);
}

}  // namespace

class AssembledDamagedInput : public AssembledProgram {
protected:
    // Runs the fixture's own TearDown and SetUp in the middle of a test. GoogleTest calls the pair
    // only once around the whole body, so the loops need this between rounds; the last Restart
    // leaves a set-up fixture for GoogleTest's closing TearDown.
    void Restart()
    {
        TearDown();
        SetUp();
    }
};

TEST_F(AssembledDamagedInput, ADamagedTemplateListIsKeptAsideWholeAndNamed)
{
    const std::string healthy = HealthyTemplateList();
    for (const Damage& damage : kFileDamages) {
        SCOPED_TRACE(damage.name);
        const std::string damaged = damage.make(healthy);
        std::string path;
        // The hook fills path, which is empty until it has run; that is why the name of the
        // .damaged copy is put together only after Start. It captures by reference, so path and
        // damaged have to outlive the call to Start.
        beforeStart = [&] {
            path = TemplatesIni().Path();
            WriteFileText(path, damaged);
        };
        std::string shown;
        if (damaged.empty()) {
            Start();   // nothing to lose: the tree shows the folders on disk, a box would fail the test
        } else {
            // The robot has to exist before Start, because the box comes up during the start and
            // waits there for its OK.
            ModalRobot robot({Reading(shown, Click("OK"))});
            Start();
            EXPECT_TRUE(robot.Done());
            const std::string aside = path + ".damaged";
            EXPECT_TRUE(Shows(shown, LangText(Text::kTheTemplateListCouldNotBeRead))) << shown;
            EXPECT_TRUE(Shows(shown, aside)) << shown;
            EXPECT_EQ(ReadFileText(aside), damaged);
        }
        ASSERT_NE(window, nullptr);
        // Whatever became of the list, the tree must still offer the standard templates.
        EXPECT_NE(window->templateTree->find_item(LangText(Text::kStandardTemplates).c_str()), nullptr);
        Restart();
    }
}

TEST_F(AssembledDamagedInput, ADamagedProjectGivenAtStartIsNamedAndLeftAsItWas)
{
    const std::string healthy = HealthyProjectBytes(false);
    for (const Damage& damage : kFileDamages) {
        SCOPED_TRACE(damage.name);
        const fs::path path = MakeTestFolder("damagedproject") / "haus.kve";
        const std::string damaged = damage.make(healthy);
        WriteFileText(path, damaged);
        std::string shown;
        {
            // The robot is made only when the whenShown hook runs, so it is not yet waiting while
            // the earlier part of the start goes on. The optional gives it a place outside the
            // hook, where Done can be asked after Start.
            std::optional<ModalRobot> robot;
            whenShown = [&] { robot.emplace(std::vector<ModalRobot::Step>{Reading(shown, Click("OK"))}); };
            Start({path.string()});
            EXPECT_TRUE(robot->Done());
        }
        EXPECT_TRUE(Shows(shown, FormatLangText(Text::kProjectCouldNotBeOpened, path.string()))) << shown;
        // Either reason will do, since the damages differ in how far reading gets; the line above
        // has already required the path in the text.
        EXPECT_TRUE(Shows(shown, LangText(Text::kFileIsDamagedOrIsNot)) || Shows(shown, LangText(Text::kFileCouldNotBeRead))) << shown;
        EXPECT_EQ(ReadFileText(path), damaged);
        // A project that failed to open must not become the current one, or a later save could go
        // to the damaged file.
        EXPECT_EQ(CurrentProjectPath(), "");
        Restart();
    }
}

TEST_F(AssembledDamagedInput, ADamagedTemplateUsedFromTheTreeIsNamedAndLeftAsItWas)
{
    const std::string healthy = HealthyProjectBytes(true);
    for (const Damage& damage : kFileDamages) {
        SCOPED_TRACE(damage.name);
        MainWindow& main = Start();
        TemplateTree& tree = *main.templateTree;
        const fs::path path = fs::path(TemplatesIni().TemplatesFolder()) / "damaged.kve";
        const std::string damaged = damage.make(healthy);
        WriteFileText(path, damaged);
        Fl_Tree_Item* userTemplates = nullptr;
        // The folder is found by its label in the language in use. The null check comes first
        // because comparing a null label with a std::string is undefined.
        for (int i = 0; i < tree.root()->children(); ++i)
            if (tree.root()->child(i)->label() != nullptr && tree.root()->child(i)->label() == LangText(Text::kUserTemplates))
                userTemplates = tree.root()->child(i);
        ASSERT_NE(userTemplates, nullptr);
        // The file was written after the start, so its row is added by hand. The qualified name
        // calls KIVTree's own AddItem even if TemplateTree has one of the same name. The row has
        // to be current before the command below is called, as the command gets nothing but the
        // tree.
        tree.currentRow = tree.KIVTree::AddItem("damaged", userTemplates);
        std::string shown;
        {
            ModalRobot robot({Reading(shown, Click("OK"))});
            TemplateTree::StartAutoProgramming(nullptr, &tree);
            EXPECT_TRUE(robot.Done());
        }
        EXPECT_TRUE(Shows(shown, FormatLangText(Text::kTemplateCouldNotBeOpened, path.string()))) << shown;
        EXPECT_TRUE(Shows(shown, LangText(Text::kFileIsDamagedOrIsNotTemplate))) << shown;
        EXPECT_EQ(ReadFileText(path), damaged);
        Restart();
    }
}

TEST_F(AssembledDamagedInput, ADamagedRecordingGivenAtStartIsRefusedWithItsNameUnlessItHoldsWholeRecords)
{
    // 21 records: taking out a quarter leaves the records behind it out of step.
    const fs::path healthyPath = MakeTestFolder("healthyrecording") / "healthy.bmo";
    WriteMonitorRecordingFile(healthyPath, 21);
    const std::string healthy = ReadFileText(healthyPath);
    for (const Damage& damage : kFileDamages) {
        SCOPED_TRACE(damage.name);
        const fs::path path = MakeTestFolder("damagedrecording") / "bus.bmo";
        const std::string damaged = damage.make(healthy);
        WriteFileText(path, damaged);
        // A recording cut short keeps its whole records, as a live recording a kill stopped does.
        const bool wholeRecords = damage.make == CutInHalf;
        std::string shown;
        if (wholeRecords) {
            Start({path.string()});
        } else {
            ModalRobot robot({Reading(shown, Click("OK"))});
            Start({path.string()});
            EXPECT_TRUE(robot.Done());
            EXPECT_TRUE(Shows(shown, FormatLangText(Text::kRecordingCouldNotBeOpened, path.string()))) << shown;
            // The expected reason follows from the size alone: 0 bytes is less than one record and
            // gives the first text, while a file of at least one record that is refused has to
            // give the second.
            const int reason = damaged.size() < kMonitorRecordBytes ? Text::kFileIsShorterThanOneRecord : Text::kFileIsNotABusMonitorRecording;
            EXPECT_TRUE(Shows(shown, LangText(reason))) << shown;
        }
        // Holds for both branches: opening a recording must not change it, even when its whole
        // records were accepted.
        EXPECT_EQ(ReadFileText(path), damaged);
        Restart();
    }
}

// assembledlabelwordingtests.cpp — in the program main starts, in English and German, the fields that name a command's target say "Target", the status window names the module's outputs as outputs, a T-Port's push-button panel is named as one, and the template tree names its folders in the language shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>

#include "common/templatesinifile.h"
#include "common/updateintervalthread.h"
#include "common/viewkinds.h"
#include "database/allmoduledata.h"
#include "telegramtexts/nametables.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/projecttree/templatetree.h"
#include "ui/status/bustools.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"

namespace {

struct LabelWords {
    const char* language;
    const char* target;   // the first target field of a key row or a command slot
    const char* scene;    // what those fields read before
    const char* output;   // the status window's first output row
    const char* variable; // what that row read before
    const char* panel;    // the T-Port's push-button panel of type 193
};

constexpr LabelWords kLabelWords[] = {
    {"ENG", "Target 1", "Scene 1", "Output 1", "Variable 1", "Push-button panel with 12 buttons"},
    {"GER", "Ziel 1", "Szene 1", "Ausgang 1", "Variable 1", "Tasterfeld mit 12 Tasten"},
};

class AssembledLabelWording : public AssembledProgram {
protected:
    // A saved project with module 10 of segment 9, started in the language.
    MainWindow& StartWithModule(const char* language)
    {
        const std::string path = (MakeTestFolder("labelwording") / "words.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        EXPECT_TRUE(live.CreateSegment(9, 0));
        AddKnownModule(live, 9, 10, 1, 0x200515);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, language);
    }
};

}  // namespace

TEST_F(AssembledLabelWording, TargetFieldsSayTargetTheStatusWindowNamesOutputsAndPanelsTheirButtons)
{
    for (const LabelWords& words : kLabelWords) {
        SCOPED_TRACE(words.language);
        MainWindow& main = StartWithModule(words.language);
        EXPECT_EQ(GetDeviceCodeName(193), words.panel);
        for (int kind : {kKeyViewKind, kCommandsViewKind}) {
            SCOPED_TRACE(kind);
            OpenAllocPoolGroup(9, 10, kind, 0, 0, nullptr, 0);
            Pump(0.01);
            EXPECT_NE(FindByLabel(main, words.target), nullptr);
            EXPECT_EQ(FindByLabel(main, words.scene), nullptr);
            CloseAllModuleViews();
            Pump(0.01);
        }

        ShowModuleStatusWindow(0, 9, 10, "Status", &main);
        Pump(0.01);
        ASSERT_EQ(ProgramUpdateThread().Entries().size(), 1U);
        UpdateIntervalBase* registered = ProgramUpdateThread().Entries().front().window;
        auto* status = dynamic_cast<Fl_Window*>(registered);
        ASSERT_NE(status, nullptr);
        EXPECT_NE(FindByLabel(*status, words.output), nullptr);
        EXPECT_EQ(FindByLabel(*status, words.variable), nullptr);
        registered->HideWindow();
        Pump(0.01);
        TearDown();
        SetUp();
    }
}

// The list a German session stored names the built-in folders in German; after the switch to
// English the tree shows each once, in English.
TEST_F(AssembledLabelWording, TemplateFoldersStoredInGermanShowInEnglish)
{
    beforeStart = [] {
        std::ofstream(TemplatesIni().Path(), std::ios::binary)
            << "[Entry0]\r\nName=Benutzervorlagen\r\nFolder=1\r\nChildren=0\r\n"
               "[Entry1]\r\nName=Standardvorlagen\r\nFolder=1\r\nChildren=2\r\n"
               "[Entry2]\r\nName=Musterkoffer\r\nFolder=1\r\nChildren=0\r\n"
               "[Entry3]\r\nName=Wetterstation\r\nFolder=1\r\nChildren=0\r\n"
               "[Settings]\r\nEntrys=4\r\n";
    };
    MainWindow& main = Start({"--no-start-dialog"}, "ENG");
    std::vector<std::string> rows;
    for (Fl_Tree_Item* row = main.templateTree->first(); row != nullptr; row = main.templateTree->next(row))
        if (row->label() != nullptr)
            rows.emplace_back(row->label());
    for (const char* german : {"Benutzervorlagen", "Standardvorlagen", "Musterkoffer", "Wetterstation"})
        EXPECT_EQ(std::ranges::count(rows, german), 0) << german;
    for (const char* english : {"User templates", "Standard templates", "Sample case", "Weather station"})
        EXPECT_EQ(std::ranges::count(rows, english), 1) << english;
}

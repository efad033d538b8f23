// assembledlabelwordingtests.cpp — in the program main starts, in English and German, the fields that name a command's target say "Target", the status window names the module's outputs as outputs, the sums view's button says it switches every LED, the status window's help page names what the window shows, a T-Port's push-button panel is named as one, and the template tree names its folders and the shipped templates in the language shown, the display page names its two switches for what they switch, and a segment's row shows its coupler's comment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>

#include "common/templatesinifile.h"
#include "common/updateintervalthread.h"
#include "common/viewkinds.h"
#include "database/allmoduledata.h"
#include "database/moduletextaccess.h"
#include "telegramtexts/nametables.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/projecttree/templatetree.h"
#include "ui/displayeditor/wkxbeditor.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/projecttree/projecttree.h"
#include "ui/services/treerebuild.h"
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
    const char* allOnOff; // the sums view's button that ticks or clears every LED of a sum
};

constexpr LabelWords kLabelWords[] = {
    {"ENG", "Target 1", "Scene 1", "Output 1", "Variable 1", "Push-button panel with 12 buttons", "All on/off"},
    {"GER", "Ziel 1", "Szene 1", "Ausgang 1", "Variable 1", "Tasterfeld mit 12 Tasten", "Alle an/aus"},
};

class AssembledLabelWording : public AssembledProgram {
protected:
    // A saved project with module 10 of segment 9, with the I-Port device in slot 0 when one is
    // given, started in the language.
    MainWindow& StartWithModule(const char* language, std::uint8_t device = 0)
    {
        const std::string path = (MakeTestFolder("labelwording") / "words.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        EXPECT_TRUE(live.CreateSegment(9, 0));
        AddKnownModule(live, 9, 10, 1, 0x200515);
        if (device != 0)
            SetIPortDevice(live, 9, 10, 0, device);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, language);
    }
    // The status window of module 10, as F6 opens it; the test hides it.
    static Fl_Window* OpenStatusWindow(MainWindow& main)
    {
        ShowModuleStatusWindow(0, 9, 10, "Status", &main);
        Pump(0.01);
        if (ProgramUpdateThread().Entries().size() != 1U)
            return nullptr;
        return dynamic_cast<Fl_Window*>(ProgramUpdateThread().Entries().front().window);
    }
};

// Every word a window shows, without the number of a numbered row ("Output 2" reads "Output").
void CollectShownWords(Fl_Group& group, std::vector<std::string>& words)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* w = group.child(i);
        if (!w->visible())
            continue;
        if (w->label() != nullptr) {
            std::string label = w->label();
            while (!label.empty() && (std::isdigit(static_cast<unsigned char>(label.back())) || label.back() == ' '))
                label.pop_back();
            if (label.size() > 1)
                words.push_back(label);
        }
        if (Fl_Group* inner = w->as_group())
            CollectShownWords(*inner, words);
    }
}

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
        OpenAllocPoolGroup(9, 10, kSumsViewKind, 0, 0, nullptr, 0);
        Pump(0.01);
        EXPECT_NE(FindByLabel(main, words.allOnOff), nullptr);
        CloseAllModuleViews();
        Pump(0.01);

        Fl_Window* status = OpenStatusWindow(main);
        ASSERT_NE(status, nullptr);
        EXPECT_NE(FindByLabel(*status, words.output), nullptr);
        EXPECT_EQ(FindByLabel(*status, words.variable), nullptr);
        ProgramUpdateThread().Entries().front().window->HideWindow();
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

// The shipped templates keep their German file names; the tree names them in the language shown
// and still opens the file behind each name.
TEST_F(AssembledLabelWording, ShippedTemplatesShowInTheLanguageShownAndOpenTheirFiles)
{
    struct ShippedName {
        const char* english;
        const char* file;
    };
    constexpr ShippedName kShipped[] = {
        {"Light switch", "Lichtschalter.kve"},
        {"Blind", "Jalousie.kve"},
        {"Sample case dimmer", "Musterkoffer Dimmer.kve"},
        {"Sample case push-button", "Musterkoffer Taster.kve"},
        {"Weather station evaluation", "Wetterstation Auswertung.kve"},
    };
    MainWindow& main = Start({"--no-start-dialog"}, "ENG");
    TemplateTree& tree = *main.templateTree;
    for (const ShippedName& shipped : kShipped) {
        SCOPED_TRACE(shipped.english);
        const std::string german = std::string(shipped.file).substr(0, std::string(shipped.file).size() - 4);
        Fl_Tree_Item* row = nullptr;
        for (Fl_Tree_Item* r = tree.first(); r != nullptr; r = tree.next(r)) {
            ASSERT_NE(r->label() != nullptr ? std::string(r->label()) : "", german);
            if (r->label() != nullptr && std::string(r->label()) == shipped.english)
                row = r;
        }
        ASSERT_NE(row, nullptr);
        const std::filesystem::path path = tree.TemplatePath(row);
        EXPECT_EQ(path.filename(), shipped.file);
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
}

// The status window's help page names every part the window shows, in the window's words.
TEST_F(AssembledLabelWording, TheStatusPageNamesEveryPartOfTheStatusWindow)
{
    for (const auto& [language, folder] : {std::pair{"ENG", "en"}, std::pair{"GER", "de"}}) {
        SCOPED_TRACE(language);
        MainWindow& main = StartWithModule(language);
        Fl_Window* status = OpenStatusWindow(main);
        ASSERT_NE(status, nullptr);
        std::vector<std::string> words;
        CollectShownWords(*status, words);
        EXPECT_GT(words.size(), 20U);
        std::ifstream file(std::filesystem::path(KIV_RESOURCES_DIR) / "help" / folder / "Statusfenster.htm", std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(page.empty());
        for (const std::string& word : words)
            EXPECT_NE(page.find(word), std::string::npos) << '"' << word << '"';
        ProgramUpdateThread().Entries().front().window->HideWindow();
        Pump(0.01);
        TearDown();
        SetUp();
    }
}

// The display page's two switches say what each switches instead of both reading "Enabled".
TEST_F(AssembledLabelWording, TheDisplayPagesTwoSwitchesSayWhatEachSwitches)
{
    struct Switches {
        const char* language;
        const char* keys;
        const char* display;
    };
    for (const Switches& words : {Switches{"ENG", "Keys enabled", "Display enabled"},
                                  Switches{"GER", "Tasten freigegeben", "Display freigegeben"}}) {
        SCOPED_TRACE(words.language);
        StartWithModule(words.language, 76);
        OpenAllocPoolGroup(9, 10, kIPortDeviceViewKind, 0, 0, nullptr, 0);
        Pump(0.01);
        auto* view = dynamic_cast<ModuleIPortDevice*>(FindPoolGroupByKey(MakePoolKey(9, 10, kIPortDeviceViewKind, 0)));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->displayEditor, nullptr);
        EXPECT_STREQ(view->displayEditor->settings.enabled->label(), words.keys);
        EXPECT_STREQ(view->displayEditor->settings.extEnabled->label(), words.display);
        CloseAllModuleViews();
        Pump(0.01);
        TearDown();
        SetUp();
    }
}

// A segment's row shows the comment of its coupler, which names the segment, before its counts;
// the own segment's row says so in the user's words.
TEST_F(AssembledLabelWording, ASegmentRowShowsItsCouplersComment)
{
    for (const auto& [language, own] : {std::pair{"ENG", "Own segment"}, std::pair{"GER", "Eigenes Segment"}}) {
        SCOPED_TRACE(language);
        MainWindow& main = Start({"--no-start-dialog"}, language);
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(6);
        EXPECT_TRUE(live.CreateSegment(6, 0));
        EXPECT_TRUE(live.CreateSegment(5, 11));
        AddKnownModule(live, 5, 10, 1, 0x210101);
        AddKnownModule(live, 5, 11, 12, 0x210101);
        SetModuleName(live, 5, 11, "Haus");
        SetModuleComment(live, 5, 11, "Keller");
        RequestTreeRebuild();
        Tick();
        const Fl_Tree_Item* segment = main.projectTree->FindSegmentItem(5);
        const Fl_Tree_Item* ownSegment = main.projectTree->FindSegmentItem(6);
        ASSERT_NE(segment, nullptr);
        ASSERT_NE(ownSegment, nullptr);
        EXPECT_STREQ(segment->label(), "S   5\t\tHaus\tKeller (0/2)\t\t5\t-1");
        EXPECT_EQ(std::string(ownSegment->label()), std::string("S   6\t\t\t") + own + " (0/0)\t\t6\t-1");
        TearDown();
        SetUp();
    }
}

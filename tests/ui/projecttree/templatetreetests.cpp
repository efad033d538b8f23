// templatetreetests.cpp — the template tree stored in "Templates.ini" and built from it again, also across a theme change.
#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/templatesinifile.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/uievents.h"
#include "ui/projecttree/templatetree.h"

namespace {

// Builds a template tree in memory, has it written to a list file in a test folder, reads that
// file into a second tree and expects the same text from each write. Both helpers use the same
// path, so a tree must be written before one can be read. The text below is the tree walked depth
// first, with Children counting direct children: A holds a, b and Nested, which makes 3. The trash
// and its content appear in no entry.
const char kStored[] =
    "[Entry0]\r\nName=A\r\nFolder=1\r\nChildren=3\r\n"
    "[Entry1]\r\nName=a\r\nFolder=0\r\nChildren=0\r\n"
    "[Entry2]\r\nName=b\r\nFolder=0\r\nChildren=0\r\n"
    "[Entry3]\r\nName=Nested\r\nFolder=1\r\nChildren=1\r\n"
    "[Entry4]\r\nName=Inner\r\nFolder=1\r\nChildren=0\r\n"
    "[Settings]\r\nEntrys=5\r\n";

class TemplateTreeList : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        profile_ = MakeTestFolder("templatetree");
        const char* old = std::getenv("USERPROFILE");
        // Copied before setenv, which may invalidate the pointer from getenv.
        oldProfile_ = old ? old : "";
        setenv("USERPROFILE", profile_.c_str(), 1);
        listPath_ = profile_ / "Templates.ini";
        const std::filesystem::path templates = profile_ / "Documents" / "KIV-VEK+" / "Templates";
        std::filesystem::create_directories(templates);
        for (const char* name : {"a", "b"})
            std::ofstream(templates / (std::string(name) + ".kve")) << "x";
    }
    void TearDown() override
    {
        setenv("USERPROFILE", oldProfile_.c_str(), 1);
        // The test ends in the dark theme, so the light one is set again for the tests that
        // follow.
        StartUi(kLightTheme);
    }

    std::string WriteTree(TemplateTree& tree)
    {
        TemplatesIniFile list;
        list.SetPath(listPath_.string());
        list.SetTree(&tree);
        EXPECT_TRUE(list.Write());
        return ReadFileText(listPath_);
    }
    void ReadTree(TemplateTree& tree)
    {
        TemplatesIniFile list;
        list.SetPath(listPath_.string());
        list.SetTree(&tree);
        list.Read();
    }

    RecordingUi ui_;
    std::filesystem::path profile_;
    std::string oldProfile_;
    std::filesystem::path listPath_;
};

}  // namespace

TEST_F(TemplateTreeList, WritesAndReadsBackTheSameListAlsoAfterAThemeChange)
{
    Fl_Window window(300, 300);
    TemplateTree tree(0, 0, 300, 300);
    TemplateTree readBack(0, 0, 300, 300);
    // FLTK adds new widgets to the open group until end(), so both trees belong to the window.
    // Declared after it, they are destroyed before it; otherwise the window would delete objects
    // that live on the stack.
    window.end();
    TemplateTree::Item folder = tree.AddItem("A", tree.Root());
    tree.SetIcon(folder, TemplateIcon::Folder);
    tree.AddItem("a", folder);
    tree.AddItem("b", folder);
    TemplateTree::Item nested = tree.AddItem("Nested", folder);
    tree.SetIcon(nested, TemplateIcon::Folder);
    tree.SetIcon(tree.AddItem("Inner", nested), TemplateIcon::Folder);
    TemplateTree::Item trash = tree.AddTrash();
    tree.AddItem("thrown away", trash);
    EXPECT_EQ(tree.Label(trash), "T263");
    EXPECT_EQ(static_cast<Fl_Tree_Item*>(trash)->usericon(), GetThemedIcon(kIconWasteBin));

    EXPECT_EQ(WriteTree(tree), kStored);
    // A read takes the list alone; the folders on disk join only when the templates are listed.
    ReadTree(readBack);
    // The list holds no trash, so the second tree gets its own here, and the next write must leave
    // it out again.
    readBack.AddTrash();
    EXPECT_EQ(WriteTree(readBack), kStored);

    StartUi(kDarkTheme);
    readBack.ApplyTheme();
    EXPECT_EQ(static_cast<Fl_Tree_Item*>(readBack.Next(readBack.Root()))->usericon(), GetThemedIcon(kIconFolder));
    // With the icons set anew for the dark theme, A, Nested and Inner must still be written with
    // Folder=1.
    EXPECT_EQ(WriteTree(readBack), kStored);
}

// filechoosertests.cpp — the folder listing and the chooser: names, patterns, cancel, folder moves.
#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Window.H>

#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivfilebrowser.h"
#include "kivelements/kivinput.h"
#include "platform/localtime.h"
#include "platform/userfolders.h"
#include "tests/support/languagefixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/kit/filechooser.h"

namespace {

namespace fs = std::filesystem;

// One byte is enough, since the tests look at names and dates and not at contents.
void WriteFile(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// Sets access and modification time alike, in whole seconds. The ASSERT leaves only this helper;
// the calling test goes on with the failure recorded.
void SetModified(const fs::path& path, std::int64_t time)
{
    utimbuf times{static_cast<time_t>(time), static_cast<time_t>(time)};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// A folder with a sub-folder, a hidden file, two csv files and a text file.
fs::path MakeListingFolder()
{
    const fs::path folder = MakeTestFolder("listing");
    fs::create_directory(folder / "sub");
    WriteFile(folder / ".hidden.csv");
    WriteFile(folder / "a.csv");
    WriteFile(folder / "b.csv");
    WriteFile(folder / "notes.txt");
    // Only a.csv gets a fixed date, so only its line can be compared in full. The 59 seconds show
    // that the listing cuts 14:05:59 to 14:05 and does not round it up.
    SetModified(folder / "a.csv", LocalCalendarTime(2024, 3, 3, 14, 5, 59, -1));
    return folder;
}

// FLTK counts browser lines from 1 and the vector from 0, so Lines(browser)[3] is the browser's
// fourth line.
std::vector<std::string> Lines(const KIVFileBrowser& browser)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= browser.size(); ++i)
        lines.emplace_back(browser.text(i));
    return lines;
}

// Returns the first direct child of type T, or a type derived from it, and with a label only the
// one that carries it. It does not look inside groups and gives nullptr when nothing fits; the
// steps below use the result unchecked, so their labels must match the dialog.
template <typename T>
T* FindWidget(Fl_Window& window, const char* label = nullptr)
{
    for (int i = 0; i < window.children(); ++i)
        if (auto* widget = dynamic_cast<T*>(window.child(i)))
            if (!label || (widget->label() && std::string(widget->label()) == label))
                return widget;
    return nullptr;
}

// Sets the name field without running its callback. The name is copied into the step, which runs
// later inside the dialog.
ModalRobot::Step SetName(const std::string& name)
{
    return [name](Fl_Window& dialog) { FindWidget<KIVInput>(dialog, "T264")->value(name.c_str()); };
}

// Item 0 stands for every file and item 1 for the first pattern passed to the chooser. The
// callback is called by hand because value() changes the selection silently.
ModalRobot::Step ChoosePattern(int item)
{
    return [item](Fl_Window& dialog) {
        auto* choice = FindWidget<KIVIndexChoice>(dialog);
        choice->value(item);
        choice->do_callback();
    };
}

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
    }
    // Lets FLTK finish the events of closed windows before the next test opens its own.
    void TearDown() override { Pump(0.01); }
};

TEST_F(FileChooserTest, ListingShowsFoldersFirstThenMatchingFilesWithTheirDate)
{
    const fs::path folder = MakeListingFolder();
    Fl_Window window(400, 300);
    KIVFileBrowser browser(0, 0, 400, 300);
    window.end();
    browser.pattern = "*.csv";
    // The four lines are "..", "sub", "a.csv" and "b.csv"; the hidden csv file and the text file
    // are not counted.
    ASSERT_EQ(browser.Load(folder.string()), 4);
    // "@." tells FLTK to print the rest of a line without reading further format codes, so "@..."
    // is the line for "..". The last entry is taken from the browser because b.csv carries the
    // time of this run; its name is checked on its own below.
    const std::vector<std::string> expected = {"@...\t", "@.sub\t", "a.csv\t03.03.2024 14:05", Lines(browser)[3]};
    EXPECT_EQ(Lines(browser), expected);
    EXPECT_TRUE(Lines(browser)[3].starts_with("b.csv\t"));
    EXPECT_EQ(browser.folderPath, folder.string() + "/");
    // Holds the lines of the load without a trailing slash; loading the folder with the slash must
    // give the same ones.
    const std::vector<std::string> withSlash = Lines(browser);
    browser.Load(folder.string() + "/");
    EXPECT_EQ(Lines(browser), withSlash);
    browser.pattern = "*.*";
    browser.Load(folder.string());
    EXPECT_EQ(browser.size(), 5);   // the text file too, never the hidden one
    // A folder that does not exist gives no line at all, not even "..".
    EXPECT_EQ(browser.Load((folder / "missing").string()), 0);
}

// The extension comes from the chosen pattern and only when the name has none: "report" with item
// 1 becomes "report.csv", while "report.txt" stays although it does not fit "*.csv".
TEST_F(FileChooserTest, ChosenNameGetsThePatternExtensionUnlessItHasOne)
{
    const fs::path folder = MakeListingFolder();
    struct Case {
        const char* name;
        int patternItem;
        const char* expected;
    };
    const Case cases[] = {
        {"report", 1, "report.csv"},
        {"report.txt", 1, "report.txt"},
        {"report", 0, "report"},   // every file: nothing is added
    };
    for (const Case& c : cases) {
        // Set again in each round, because the chooser also writes to the path it is given.
        std::string path = folder.string();
        std::string result;
        ModalRobot robot({SetName(c.name), ChoosePattern(c.patternItem), Key(FL_Enter, "\r")});
        EXPECT_TRUE(ShowFileChooser(path, "*.csv;*.kve", "T", result)) << c.name;
        EXPECT_EQ(result, (folder / c.expected).string()) << c.name;
        EXPECT_EQ(lastChooserFolder, folder.string());
    }
}

// Escape and the window's close box must behave alike. "/kept" and "old" are marker values: the
// first has to survive the cancel, the second has to be emptied.
TEST_F(FileChooserTest, CancelReturnsFalseAndKeepsTheLastFolder)
{
    const fs::path folder = MakeListingFolder();
    for (ModalRobot::Step cancel : {Key(FL_Escape, "\x1b"), CloseBox()}) {
        lastChooserFolder = "/kept";
        std::string path = folder.string();
        std::string result = "old";
        ModalRobot robot({SetName("report"), cancel});
        EXPECT_FALSE(ShowFileChooser(path, "*.csv", "T", result));
        EXPECT_EQ(result, "");
        EXPECT_EQ(lastChooserFolder, "/kept");
    }
}

TEST_F(FileChooserTest, StartNameDropsOnlyTheLastExtensionAndListClicksNavigate)
{
    const fs::path folder = MakeListingFolder();
    std::string startName;
    std::string folderAfterUp;
    std::string folderAfterSub;
    std::string nameAfterFileClick;
    // The widgets exist only while the dialog is open, so this step copies their texts and the
    // checks follow after it has closed.
    auto inspect = [&](Fl_Window& dialog) {
        startName = FindWidget<KIVInput>(dialog, "T264")->value();
        auto* files = FindWidget<KIVFileBrowser>(dialog);
        auto* folderField = FindWidget<KIVInput>(dialog, "T257");
        files->value(3);   // a.csv, single click: only the name
        // The browser's callback takes the click count from FLTK's global event state: 0 is a
        // single click, 1 a double click. Setting it by hand replaces real mouse events.
        Fl::event_clicks(0);
        files->do_callback();
        nameAfterFileClick = FindWidget<KIVInput>(dialog, "T264")->value();
        files->value(2);   // "sub", double click
        Fl::event_clicks(1);
        files->do_callback();
        folderAfterSub = folderField->value();
        files->value(1);   // "..", double click
        files->do_callback();
        folderAfterUp = folderField->value();
        // The count is global, so it is put back before the next step sends its key.
        Fl::event_clicks(0);
    };
    // The name has two dots: only ".kve" may go, leaving "Haus 1.2" and not "Haus 1". The file
    // need not exist for this.
    std::string path = (folder / "Haus 1.2.kve").string();
    std::string result;
    ModalRobot robot({inspect, Key(FL_Escape, "\x1b")});
    EXPECT_FALSE(ShowFileChooser(path, "*.csv", "T", result));
    EXPECT_EQ(startName, "Haus 1.2");
    EXPECT_EQ(nameAfterFileClick, "a.csv");
    EXPECT_EQ(folderAfterSub, (folder / "sub").string());
    EXPECT_EQ(folderAfterUp, folder.string());
    EXPECT_EQ(path, folder.string());   // a file path is cut to its folder
}

TEST_F(FileChooserTest, PlacesStartWithTheUserFoldersAndOpenThem)
{
    const fs::path documents = UserFolder(UserFolderKind::Documents);
    // The click below opens this folder, so it has to exist.
    fs::create_directories(documents);
    std::vector<std::string> places;
    std::string folderAfterClick;
    auto inspect = [&](Fl_Window& dialog) {
        auto* list = FindWidget<Fl_Hold_Browser>(dialog);
        for (int i = 1; i <= list->size(); ++i)
            places.emplace_back(list->text(i));
        list->value(3);
        list->do_callback();
        folderAfterClick = FindWidget<KIVInput>(dialog, "T257")->value();
    };
    std::string path = MakeListingFolder().string();
    std::string result;
    ModalRobot robot({inspect, Key(FL_Escape, "\x1b")});
    ShowFileChooser(path, "*.csv", "T", result);
    ASSERT_GE(places.size(), 4u);   // the three folders and at least the root file system
    EXPECT_EQ(places[0], "T254");
    EXPECT_EQ(places[1], "T255");
    EXPECT_EQ(places[2], "T256");
    EXPECT_EQ(folderAfterClick, documents.string());
}

// With a name buffer the answer comes back in two parts: result holds the folder and the buffer
// the file name. The field shows "Anlage" without its extension, and the pattern adds ".kve" again
// on Enter.
TEST_F(FileChooserTest, WithANameBufferTheResultIsTheFolder)
{
    const fs::path folder = MakeListingFolder();
    std::string path = folder.string();
    std::string name = "Anlage.kve";
    std::string result;
    std::string shown;
    ModalRobot robot({[&shown](Fl_Window& dialog) { shown = FindWidget<KIVInput>(dialog, "T264")->value(); },
                      Key(FL_Enter, "\r")});
    EXPECT_TRUE(ShowFileChooser(path, "*.kve", "T", result, &name, 260));
    EXPECT_EQ(shown, "Anlage");
    EXPECT_EQ(result, folder.string());
    EXPECT_EQ(name, "Anlage.kve");
}

}  // namespace

// feedbackdialogtests.cpp — the report form's send state, the archive it packs and the screenshot file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <zip.h>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Window.H>

#include "common/bitmapfile.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/projectsfolder.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectproperties.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "platform/localtime.h"
#include "platform/spawnprogram.h"
#include "tests/support/filesteprecorder.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/kit/windowscreenshot.h"

namespace {

namespace fs = std::filesystem;

// Flag digits of the nine topics; the third is the one selected at the start.
constexpr int kTopicDigits[9] = {0, 1, 1, 2, 3, 3, 1, 0, 2};
// The digits are the clock that SetUp fixes, 6 November 2023 at 11:47:12, written as year, month,
// day, hour, minute and second. A test that changes the clock or the text T1651 has to change this
// name too.
constexpr const char* kArchiveName = "T1651 20231106114712.zip";

// One archive member unpacked into memory, so that a test can compare names and contents after the
// archive is closed.
struct ArchiveEntry {
    std::string name;
    std::string bytes;
};

// Reads the members in the order they were packed. An archive that cannot be opened gives an empty
// list, so a test comparing names fails with a readable difference instead of crashing.
std::vector<ArchiveEntry> ArchiveEntries(const fs::path& archive)
{
    std::vector<ArchiveEntry> entries;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        // The buffer gets its full size first because zip_fread writes into it. The name is copied
        // since stat.name belongs to the open archive and ends with zip_close.
        ArchiveEntry entry{stat.name, std::string(stat.size, '\0')};
        // A member that cannot be opened stays in the list with zero bytes of its size, so the
        // mismatch shows up in the content, not in the names.
        if (zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(file, entry.bytes.data(), stat.size);
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_close(zip);
    return entries;
}

// Keeps order and duplicates, so comparing the result also checks the order in which the send
// packs its parts.
std::vector<std::string> EntryNames(const std::vector<ArchiveEntry>& entries)
{
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Lists one level only, and a sub-folder counts like a file. The failure test relies on that when
// a folder occupies the archive's name. A folder that does not exist makes the iterator throw.
std::vector<std::string> FolderContent(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so the names are sorted to be comparable:
    // "Messages.txt", "Screenshot.bmp", "T1651 ...".
    std::ranges::sort(names);
    return names;
}

// The title follows the model's unsaved mark as the main window's does.
struct TitleUi : RecordingUi {
    // The title without the mark. Both title changes start from it.
    std::string plain;
    void SetTitle(const std::string& text) override { plain = title = text; }
    // Builds the title anew from the plain text, so marking twice does not add a second mark and
    // unmarking needs no text to be cut out.
    void MarkProjectChanged(bool changed) override
    {
        projectChanged = changed;
        title = changed ? MarkTitleChanged(plain) : plain;
    }
};

// The dialog works on process-wide state: settings, hooks, clock, language texts, the live model
// and the project path. SetUp puts known values there and TearDown takes them back, so the tests
// do not depend on their order.
class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        UseFixtureLanguageTexts();
        // Each topic text starts with its flag digit, so topic 3 becomes "2Topic3". The dialog
        // splits the digit off: the form later says only "Topic3".
        for (int i = 0; i < 9; ++i)
            LanguageText.at(1656 + i) = std::to_string(kTopicDigits[i]) + "Topic" + std::to_string(i);
        // The weekday stands between month and day: 1 for Monday, then the 6th.
        SetFixedLocalTime(LocalTime{2023, 11, 1, 6, 11, 47, 12, 0});
        std::string documents;
        ASSERT_TRUE(GetDocumentsFolder(documents));
        folder_ = fs::path(documents) / "Feedback";
        // Leftovers of an earlier run would show up in FolderContent. The folder is not made again
        // here, so the send has to create it itself.
        fs::remove_all(folder_);
        // The archive takes the program's log, which an orderly exit earlier in the process removes.
        std::ofstream(ProgramDataFolder() / "log_info.txt", std::ios::app).close();
        keptUser_ = Settings().applicationUser;
        FeedbackHooks& hooks = FeedbackDialogHooks();
        // The whole set of hooks is kept before single ones are replaced, so TearDown can put it
        // back with one assignment.
        kept_ = hooks;
        // The hooks write small fixed contents instead of real monitor and message data, and
        // report success so that the send goes on to pack them.
        hooks.saveBusMonitor = [](const std::string& path) { WriteFileText(path, "monitor"); return true; };
        hooks.saveMessages = [](const std::string& path) { WriteFileText(path, "\xEF\xBB\xBFmessage\r\n"); return true; };
        // Records the command line instead of starting a program. The lambda holds this fixture's
        // address, so it must be out of the hooks before the fixture is destroyed.
        hooks.spawn = [this](const std::vector<std::string>& argv) { spawned_.push_back(argv); return true; };
    }
    void TearDown() override
    {
        // Takes out the lambda that points to this fixture; a later send would otherwise write
        // into a destroyed object.
        FeedbackDialogHooks() = kept_;
        Settings().applicationUser = keptUser_;
        Settings().lastIpPassword.clear();
        // SetUp overwrote the nine topic texts, so the fixture texts are loaded again for the
        // tests that follow.
        UseFixtureLanguageTexts();
        SetFixedLocalTime(std::nullopt);
        LiveModel().Clear();
        // Comes after Clear, so the unsaved flag is off whatever clearing the model did to it.
        LiveModel().ClearFlags(ModelFlag::kUnsaved);
        projectProperties = ProjectProperties{};
        SetProjectPath({});
    }

    fs::path folder_;
    FeedbackHooks kept_;
    std::string keptUser_;
    // One argument list for each program start the dialog asked for; empty means that it asked for
    // none.
    std::vector<std::vector<std::string>> spawned_;
};

// A step that only looks and presses nothing, so the next step finds the same window. The title is
// captured by value because the step runs later, inside the dialog's own event loop. A window
// without a label counts as an empty title, since a null pointer cannot be compared as text.
ModalRobot::Step ExpectTitle(const std::string& title)
{
    return [title](Fl_Window& window) { EXPECT_EQ(window.label() ? window.label() : "", title); };
}

}  // namespace

// The digit works as two bits. Bit 1 shows the reproducible box; bit 2 lets the report go without
// attached data and selects hint T1700 instead of T1698. Digit 3 therefore shows the box and can
// be sent at once, while digit 0 hides it and waits for data.
TEST_F(FeedbackTest, TopicFlagsDecideTheReproducibleBoxAndWhetherDataMustBeAttached)
{
    FeedbackDialog dialog;
    // The start look comes without the topic callback, whatever the third topic's flags.
    EXPECT_EQ(dialog.topic->value(), 2);
    EXPECT_TRUE(dialog.reproducible->visible());
    // Topic 2 carries digit 1, which would give T1698 and a locked send button once its callback
    // ran.
    EXPECT_STREQ(dialog.hint->label(), "T1700");
    EXPECT_TRUE(dialog.send->active());

    struct Case {
        int topic;
        bool attach;
        bool sendActive;
        bool boxShown;
        const char* hint;
    };
    const Case cases[] = {
        {0, false, false, false, "T1698"},   // digit 0
        {0, true, true, false, "T1698"},
        {1, false, false, true, "T1698"},    // digit 1
        {3, false, true, false, "T1700"},    // digit 2
        {4, false, true, true, "T1700"},     // digit 3
        {7, true, true, false, "T1698"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // FLTK's value() does not run the callback, so the test calls it. Each row sets both the
        // box and the topic, which keeps it independent of the row before.
        dialog.attachData->value(c.attach);
        dialog.attachData->do_callback();
        dialog.topic->value(c.topic);
        dialog.topic->do_callback();
        // The selected value holds the index above the digit: topic 4 with digit 3 gives 16 * 4 +
        // 3 = 67.
        EXPECT_EQ(dialog.topic->GetSelectedValue(), 16 * c.topic + kTopicDigits[c.topic]);
        EXPECT_EQ(dialog.send->active() != 0, c.sendActive);
        EXPECT_EQ(dialog.reproducible->visible() != 0, c.boxShown);
        EXPECT_STREQ(dialog.hint->label(), c.hint);
    }
    // Ticking the attach box alone makes a data-bound topic sendable.
    dialog.attachData->value(0);
    // The last row left topic 7 selected, whose digit 0 needs data, so clearing the box must lock
    // the send button without a topic change.
    dialog.attachData->do_callback();
    EXPECT_FALSE(dialog.send->active());
    dialog.attachData->value(1);
    dialog.attachData->do_callback();
    EXPECT_TRUE(dialog.send->active());
}

// Follows one complete send with attached data: the saved project gets an unsaved segment, the
// form is filled, the question is answered, then archive, folder, settings and project state are
// checked.
TEST_F(FeedbackTest, SendPacksFormDataAndLogAndLeavesTheProjectUnsaved)
{
    TitleUi ui;
    const fs::path projectFolder = MakeTestFolder("project");
    LiveModel().CreateSegment(5, 255);
    ASSERT_TRUE(LiveModel().SaveProjectFile((projectFolder / "P.kve").string(), "tester"));
    ASSERT_TRUE(LiveModel().LoadProjectFile((projectFolder / "P.kve").string()));
    SetProjectPath((projectFolder / "P.kve").string());
    // Segment 6 exists only in memory, not in the P.kve on disk. Finding it in the archive proves
    // that the copy was written from the live model and not taken from the file.
    LiveModel().CreateSegment(6, 255);
    LiveModel().SetFlags(ModelFlag::kUnsaved);
    ui.MarkProjectChanged(true);
    ASSERT_EQ(ui.title, "KIV-VEK+ : *P.kve");
    Settings().applicationUser = "Tester";
    Settings().lastIpPassword = "GatewaySecret-77";
    // The gateway's shared password is kept scrambled in the settings, but the archive goes to
    // other people: its copy of the settings leaves the key out.
    struct SharedSecretCleared {
        // A destructor does the clearing because a failing ASSERT leaves the test early, and
        // TearDown does not reset this password.
        ~SharedSecretCleared() { Settings().gatewaySecurityPassword.clear(); }
    } sharedSecretCleared;
    Settings().gatewaySecurityPassword = "Shared-Secret-9";

    FeedbackDialog dialog;
    dialog.topic->value(3);   // digit 2: no reproducible box
    dialog.topic->do_callback();
    dialog.where->value(2);
    dialog.whereText->value("tree");
    dialog.before->value("line 1\nline 2");
    dialog.result->value("R");
    dialog.expectation->value("E");
    dialog.other->value("O");
    dialog.attachData->value(1);
    std::string question;
    // The steps must be ready before Send, which runs the question's event loop and returns after
    // it is closed. The first two only read the window; T240 then answers yes, which opens the
    // folder.
    ModalRobot robot({ExpectTitle("T1650"),
                      [&question](Fl_Window& w) {
                          for (int i = 0; i < w.children(); ++i)
                              if (w.child(i)->label() && std::string(w.child(i)->label()).rfind("T1653", 0) == 0)
                                  question = w.child(i)->label();
                      },
                      Click("T240")});
    dialog.Send();
    EXPECT_TRUE(robot.Done());

    const fs::path archive = folder_ / kArchiveName;
    EXPECT_EQ(question, "T1653 " + archive.string());
    // The loose parts were written into this folder for packing, so the archive being alone shows
    // that they were removed again.
    EXPECT_EQ(FolderContent(folder_), std::vector<std::string>{kArchiveName});
    const std::vector<ArchiveEntry> entries = ArchiveEntries(archive);
    EXPECT_EQ(EntryNames(entries), (std::vector<std::string>{"Formular.txt", "P.kve", "BusMonitor.bmo", "Settings.ini",
                                                        "Messages.txt", "log.txt"}));
    ASSERT_FALSE(entries.empty());
    // The form starts with a UTF-8 byte order mark and ends its lines with CR LF, while the line
    // break typed into a field stays a bare LF. "Repr: Nein" comes from topic 3, which hides the
    // box.
    EXPECT_EQ(entries[0].bytes,
              "\xEF\xBB\xBFVersion: KIV-VEK+ 1.0.33\r\nProjekt: P\r\nName: Tester\r\nThema: Topic3\r\nWo: T1670\r\n"
              "WoTxt: tree\r\nRepr: Nein\r\nVorher: line 1\nline 2\r\nErgebnis: R\r\nErwartung: E\r\nSonstiges: O\r\n");
    // Both strings are searched in every member, not just in Settings.ini, because the log or the
    // messages could carry them as well.
    for (const ArchiveEntry& entry : entries) {
        EXPECT_EQ(entry.bytes.find("GatewaySecret-77"), std::string::npos) << entry.name;
        EXPECT_EQ(entry.bytes.find("GatewaySecurityPassword"), std::string::npos) << entry.name;
    }
    // Leaving out the key concerns the copy only; the running program keeps its password.
    EXPECT_EQ(Settings().gatewaySecurityPassword, "Shared-Secret-9");
    // The copy holds the unsaved state; the project itself stays unsaved.
    AllModuleData copy;
    const auto project = std::ranges::find(entries, std::string("P.kve"), &ArchiveEntry::name);
    ASSERT_NE(project, entries.end());
    // LoadProjectFile takes a path, so the bytes from the archive go through a file first.
    WriteFileText(projectFolder / "copy.kve", project->bytes);
    ASSERT_TRUE(copy.LoadProjectFile((projectFolder / "copy.kve").string()));
    EXPECT_TRUE(copy.ModuleExists(6, 255));
    // Writing the copy must not count as saving: the mark in the title and the unsaved flag both
    // stay.
    EXPECT_EQ(ui.title, "KIV-VEK+ : *P.kve");
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);

    // One start only, with the folder as a separate argument ending in a slash.
    EXPECT_EQ(spawned_, (std::vector<std::vector<std::string>>{{"xdg-open", folder_.string() + "/"}}));
}

TEST_F(FeedbackTest, OnlyTheFilesOfThisSendAreTakenAndRemoved)
{
    // Files of the same names that are not this send's, and the temporary file of an earlier
    // archive save that was killed, which the send clears.
    fs::create_directories(folder_);
    WriteFileText(folder_ / "Screenshot.bmp", "stale");
    WriteFileText(folder_ / "Messages.txt", "stale");
    WriteFileText(folder_ / "T1651 20231001080000.zip.tmp", "cut");
    FeedbackDialog dialog;
    ModalRobot robot({Click("T241")});
    dialog.Send();
    EXPECT_TRUE(robot.Done());
    // The box for data is not ticked, so form and log are the whole content. The two stale files
    // have names a send can use itself, yet they are not packed.
    EXPECT_EQ(EntryNames(ArchiveEntries(folder_ / kArchiveName)), (std::vector<std::string>{"Formular.txt", "log.txt"}));
    EXPECT_EQ(FolderContent(folder_), (std::vector<std::string>{"Messages.txt", "Screenshot.bmp", kArchiveName}));
    // T241 declines the question, so no folder is opened.
    EXPECT_TRUE(spawned_.empty());
}

// The project name may hold path parts, and the copy must still land in the feedback folder:
// "../../Elsewhere" becomes "Elsewhere.kve". An empty name or ".." leaves no usable part and falls
// back to "Unbenannt".
TEST_F(FeedbackTest, TheProjectCopyIsNamedFromTheLastPartOfTheProjectName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "Unbenannt.kve"},
        {"../../Elsewhere", "Elsewhere.kve"},
        {"..", "Unbenannt.kve"},
    };
    for (const auto& [name, copy] : cases) {
        SCOPED_TRACE(name);
        // The clock stands still, so each round produces the same archive name; without this the
        // next round would meet the archive of the last.
        fs::remove_all(folder_);
        projectProperties.name = name;
        FeedbackDialog dialog;
        dialog.attachData->value(1);
        ModalRobot robot({Click("T241")});
        dialog.Send();
        const std::vector<std::string> names = EntryNames(ArchiveEntries(folder_ / kArchiveName));
        EXPECT_NE(std::ranges::find(names, copy), names.end());
        EXPECT_EQ(FolderContent(folder_), std::vector<std::string>{kArchiveName});
    }
}

TEST_F(FeedbackTest, FailuresTellTheUserAndLeaveTheFolderAsItWas)
{
    // The archive cannot be written: the error box, and neither the archive's loose parts nor a
    // temporary file stay behind; an older archive of the name stays as it was.
    const auto sendFailing = [this] {
        FeedbackDialog dialog;
        dialog.attachData->value(1);
        ModalRobot robot({ExpectTitle("T244"), Click("OK")});
        dialog.Send();
        EXPECT_TRUE(robot.Done());
    };
    // A folder that is not empty cannot be replaced by a file, so the archive cannot take its
    // name.
    fs::create_directories(folder_ / kArchiveName / "occupied");
    sendFailing();
    EXPECT_EQ(FolderContent(folder_), std::vector<std::string>{kArchiveName});

    fs::remove_all(folder_ / kArchiveName);
    WriteFileText(folder_ / kArchiveName, "older archive");
    {
        FileStepRecorder recorder;
        // Makes the final rename onto the archive's name fail, which is the moment when the older
        // archive is at risk. The block ends the recorder before the next part.
        recorder.failing = "rename";
        recorder.failingName = kArchiveName;
        sendFailing();
    }
    EXPECT_EQ(FolderContent(folder_), std::vector<std::string>{kArchiveName});
    // The name alone would also fit a replaced archive, so the content is compared.
    EXPECT_EQ(ReadFileText(folder_ / kArchiveName), "older archive");

    // The folder cannot be made: a notice for the next tick.
    fs::remove_all(folder_);
    WriteFileText(folder_, "a file in the folder's place");
    // Drops earlier events, so the one popped below comes from this send.
    AwakeMailbox.Clear();
    FeedbackDialog dialog;
    // Needs no robot: this failure goes to the mailbox and opens no box that would wait for an
    // answer.
    dialog.Send();
    AwakeEvent event;
    ASSERT_TRUE(AwakeMailbox.TryPop(event));
    EXPECT_EQ(event.code, 1);
    // The text number is split low byte first: 250 | 6 << 8 = 1786.
    EXPECT_EQ(event.argument[0] | event.argument[1] << 8, 1786);
    fs::remove(folder_);
}

TEST_F(FeedbackTest, TheScreenshotIsTheWindowAsShown)
{
    Fl_Window window(0, 0, 30, 20);
    window.end();
    window.show();
    // The window has to be mapped and drawn before its pixels can be read.
    Pump(0.2);
    const fs::path file = MakeTestFolder("screenshot") / "s.bmp";
    ASSERT_TRUE(WriteWindowScreenshot(window, file.string()));
    // 30 pixels of 3 bytes padded to 92-byte rows.
    EXPECT_EQ(fs::file_size(file), 54u + 92u * 20u);
    window.hide();
    // A hidden window has nothing on the screen to copy, so the call reports failure.
    EXPECT_FALSE(WriteWindowScreenshot(window, file.string()));
}

TEST(BitmapFile, TwoByTwoPixelsMakeSeventyBytesOfPaddedBottomUpRows)
{
    const fs::path file = MakeTestFolder("bitmap") / "s.bmp";
    // Top row red, green; bottom row blue, white.
    const std::vector<std::uint8_t> rgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // Two pixels take 6 bytes and are padded to 8, so the file has 54 + 2 * 8 = 70 bytes.
    ASSERT_TRUE(WriteBitmapFile(file.string(), 2, 2, rgb));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
    const std::vector<std::uint8_t> expected{
        'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                          // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,            // information header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        255, 0, 0, 255, 255, 255, 0, 0,                                          // bottom row first, BGR
        0, 0, 255, 0, 255, 0, 0, 0,
    };
    EXPECT_EQ(bytes, expected);
    // Nine bytes are three pixels, one short of the four that 2 x 2 needs, and the call refuses
    // them.
    EXPECT_FALSE(WriteBitmapFile(file.string(), 2, 2, std::span(rgb).first(9)));
}

TEST(SpawnDetached, ArgumentsReachTheProgramAsTheyAre)
{
    // A shell would split this name and run the second command.
    const fs::path file = MakeTestFolder("spawn") / "a b; touch c";
    ASSERT_TRUE(SpawnDetached({"touch", file.string()}));
    // The program runs on its own and success only means that it was started, so the file is
    // awaited for up to ten seconds.
    const std::int64_t start = MonotonicMs();
    while (!fs::exists(file) && MonotonicMs() - start < 10000)
        Pump(0.02);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.parent_path() / "c"));
    // A program that does not exist is reported to the caller at once, and so is an empty argument
    // list.
    EXPECT_FALSE(SpawnDetached({"/nonexistent/program"}));
    EXPECT_FALSE(SpawnDetached({}));
}

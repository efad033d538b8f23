// crashrecoverytests.cpp — the crash handler in a child process, and the recovery run's dialogs in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/projectfiles/crashrecovery.h"
#include "database/projectfiles/fatalsignal.h"
#include "database/projectproperties.h"
#include "platform/localtime.h"
#include "tests/support/languagefixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/crashrecoveryrun.h"
#include "ui/dialogs/feedbackdialog.h"

// Tests crash handling from two sides. The CrashChild tests start a separate program through
// RunChild, have it crash as its mode argument says, and judge it by its exit status, the lines in
// its record file and the files left in its folder. The RecoveryRun tests call RunRecoveryIfAsked
// inside the test process, where a ModalRobot answers the windows and a callback collects the
// command lines of restarts. Both sides revolve around a project path P.kve in a folder made for
// the test, and the .backup and temporary files that belong to it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// If the child could not start, ran out of time or died of a signal, all three fields keep these
// values, so a test should assert exited before it trusts status.
struct ChildEnd {
    bool exited = false;
    int status = -1;        // exit status when exited
    int stopSignal = 0;     // the signal that stopped it, else 0
};

// Starts the crash child and waits at most 30 seconds for it to end or stop.
ChildEnd RunChild(const std::string& mode, const fs::path& folder, const fs::path& record,
                  const std::vector<std::string>& extraEnvironment)
{
    // The inherited ASAN_OPTIONS is skipped in the loop below, so the child sees one entry of that
    // name and this one counts.
    std::vector<std::string> environment{"ASAN_OPTIONS=detect_leaks=0"};
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).rfind("ASAN_OPTIONS=", 0) != 0)
            environment.emplace_back(*entry);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // These pointers go straight into the strings of environment, so that vector must be complete
    // by now; a later push_back could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    // posix_spawn takes no count; the null pointer marks the end of the array, here and for argv.
    envp.push_back(nullptr);
    // The first entry is the program's own name by convention, so the child finds mode, folder and
    // record file as arguments 1 to 3.
    std::vector<std::string> args{KIV_CRASH_CHILD, mode, folder.string(), record.string()};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    ChildEnd end;
    pid_t child = 0;
    // A process group of its own, whose parent is this test: the kernel lets a stop signal stop
    // only a process whose group is not orphaned, and the test's own group may be one.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number is the child's own process id.
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawn(&child, KIV_CRASH_CHILD, nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error number directly. There is then no child to wait for, so the
    // untouched end goes back.
    if (spawned != 0) {
        ADD_FAILURE() << "the crash child did not start";
        return end;
    }
    const std::int64_t start = MonotonicMs();
    int status = 0;
    // Polls every 10 ms, because a blocking wait could not keep the time limit. WUNTRACED makes
    // waitpid report a stopped child too; without it such a child would seem to run on until the
    // 30 seconds are over.
    while (true) {
        const pid_t done = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (done == child)
            break;
        if (MonotonicMs() - start > 30000) {
            ADD_FAILURE() << "the crash child did not end";
            // After the kill the blocking waitpid collects the child, so no zombie process stays
            // behind for the rest of the test run.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return end;
        }
        usleep(10000);
    }
    if (WIFSTOPPED(status)) {
        // Read the stop signal first, since the second waitpid overwrites status. A stopped
        // process still exists, and SIGKILL ends it without it having to be continued.
        end.stopSignal = WSTOPSIG(status);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return end;
    }
    // A child ended by a signal has no exit status, so it reports exited false and status -1.
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    return end;
}

// A file that does not exist gives an empty list, just as an empty file does; the tests use this
// to show that nothing was recorded.
std::vector<std::string> FileLines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Exists(const fs::path& path)
{
    return fs::exists(path);
}

}  // namespace

TEST(CrashChild, FatalSignalsRecoverAndRestartWithWhatWasKept)
{
    struct Case {
        const char* mode;
        const char* answer;
        std::string expectedState;        // the recovery run's state argument
        bool backupKept;
        std::string restartArgument;      // "-" for no restart; "P" and "B" stand for the paths
    };
    // The number in the state is the signal, 11 for SIGSEGV and 6 for SIGABRT. The first row, for
    // example, expects a first line "recovery 11 u" with the path of P.kve, one backup question,
    // and a last line "restarted [...]" with the path of P.kve.backup. Without a project the
    // question still comes, but even "yes" keeps no backup and restarts nothing.
    const Case cases[] = {
        {"segv-unsaved", "yes", "11 u", true, "B"},
        {"abort-unsaved", "yes", "6 u", true, "B"},
        {"segv-unsaved", "no", "11 u", false, "-"},
        {"segv-unchanged", "yes", "11 c", false, "P"},
        {"segv-noproject", "yes", "11 u", false, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.answer);
        const fs::path folder = MakeTestFolder("crash");
        const fs::path record = folder / "record.txt";
        const std::string project = (folder / "P.kve").string();
        const std::string backup = project + ".backup";
        const ChildEnd end = RunChild(c.mode, folder, record, {std::string("KIV_CHILD_ANSWER=") + c.answer});
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.status, 0);

        const std::vector<std::string> lines = FileLines(record);
        ASSERT_FALSE(lines.empty());
        const bool hasProject = std::string_view(c.mode) != "segv-noproject";
        // Without a project the path is empty, and the expected line ends in the blank before it.
        EXPECT_EQ(lines[0], "recovery " + c.expectedState + " " + (hasProject ? project : ""));
        EXPECT_EQ(lines[1], "fatal window");
        const bool asked = c.expectedState.back() == 'u';
        EXPECT_EQ(std::ranges::count(lines, std::string("backup question")), asked ? 1 : 0);
        EXPECT_EQ(std::ranges::count(lines, "backup kept " + backup), c.backupKept ? 1 : 0);
        EXPECT_EQ(std::ranges::count(lines, std::string("feedback")), 1);
        const std::string restart = c.restartArgument == "B" ? backup : c.restartArgument == "P" ? project : "";
        EXPECT_EQ(lines.back(), c.restartArgument == "-" ? "ended without restart" : "restarted [" + restart + "]");

        EXPECT_EQ(Exists(backup), c.backupKept);
        // Whatever the answer was, the temporary file must be gone: renamed to the backup or
        // removed.
        EXPECT_FALSE(Exists(project + ".backup.tmp"));
        if (c.backupKept) {
            // Loading into a model of its own shows that the backup is a readable project with
            // segment 5 in it, not just a file of the right name.
            AllModuleData copy;
            EXPECT_TRUE(copy.LoadProjectFile(backup));
            EXPECT_TRUE(copy.GetSegmentUnlocked(5) != nullptr);
        }
    }
}

TEST(CrashChild, ASignalDuringRecoveryEndsWithMinusOne)
{
    // At its start (before it knows it recovers) and in its first window.
    const std::pair<const char*, std::size_t> cases[] = {{"start", 0}, {"window", 2}};
    for (const auto& [when, recordedLines] : cases) {
        SCOPED_TRACE(when);
        const fs::path folder = MakeTestFolder("crash");
        const fs::path record = folder / "record.txt";
        const ChildEnd end = RunChild("segv-unsaved", folder, record,
                                      {"KIV_CHILD_ANSWER=yes", std::string("KIV_CHILD_RECOVERY_CRASH=") + when});
        ASSERT_TRUE(end.exited);
        // The parent receives only the low eight bits of an exit status, so -1 arrives as 255.
        EXPECT_EQ(end.status, 255);
        const std::vector<std::string> lines = FileLines(record);
        // A crash at the start leaves no line at all; one in the first window leaves two, the
        // recovery line and "fatal window".
        ASSERT_EQ(lines.size(), recordedLines);
        if (recordedLines > 0) {
            EXPECT_EQ(lines[1], "fatal window");
        }
    }
}

TEST(CrashChild, SignalsWithTheOtherSystemsNumbersAreNotCaught)
{
    // 21 and 22 name the break and abort signals elsewhere; here 21 is SIGTTIN and keeps its default.
    const fs::path folder = MakeTestFolder("crash");
    const fs::path record = folder / "record.txt";
    const ChildEnd end = RunChild("ttin", folder, record, {});
    EXPECT_EQ(end.stopSignal, SIGTTIN);
    EXPECT_TRUE(FileLines(record).empty());
    EXPECT_FALSE(Exists(folder / "P.kve.backup.tmp"));
}

TEST(RecoveryArguments, OnlyTheRecoveryCommandLineIsTaken)
{
    struct Case {
        std::vector<const char*> argv;
        bool taken;
    };
    // A command line is taken only with five arguments, the option in second place, a signal that
    // is a number to its last character ("11x" is refused) and a known state letter. The path may
    // be empty.
    const Case cases[] = {
        {{"kiv", kRecoveryOption, "11", "u", "/p/P.kve"}, true},
        {{"kiv", kRecoveryOption, "6", "?", ""}, true},
        {{"kiv", "/p/P.kve"}, false},
        {{"kiv", kRecoveryOption, "11", "u"}, false},
        {{"kiv", kRecoveryOption, "11x", "u", "/p"}, false},
        {{"kiv", kRecoveryOption, "11", "x", "/p"}, false},
        {{"kiv", "--other", "11", "u", "/p"}, false},
    };
    for (const Case& c : cases) {
        const auto request = ParseRecoveryArguments(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(request.has_value(), c.taken) << c.argv.size() << " " << c.argv.back();
    }
    // The vector of pointers is gone after this statement, while the literals it points to live
    // on. The path with a blank must arrive as one argument.
    const auto request = ParseRecoveryArguments(5, std::vector<const char*>{"kiv", kRecoveryOption, "6", "?", "/a b/P.kve"}.data());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->program, "kiv");
    EXPECT_EQ(request->signal, 6);
    EXPECT_EQ(request->state, CrashModelState::Unknown);
    EXPECT_EQ(request->projectPath, "/a b/P.kve");
}

// The recovery run with the program's own windows, answered by the robot.
class RecoveryRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        UseFixtureLanguageTexts();
        folder_ = MakeTestFolder("recovery");
        project_ = (folder_ / "P.kve").string();
        AllModuleData model;
        model.CreateSegment(5, 255);
        // Leaves the folder as a crash would: the model lies under the temporary backup name only,
        // and neither P.kve nor P.kve.backup exists yet.
        ASSERT_TRUE(model.SaveProjectFile(CrashBackupTempPath(project_), "tester"));
        // The callback holds this fixture's address, so TearDown has to remove it before the
        // fixture is destroyed.
        SetRecoveryRestart([this](const std::vector<std::string>& argv) { restarts_.push_back(argv); });
    }
    void TearDown() override
    {
        SetRecoveryRestart({});
        // An accepted backup is loaded into the global model, which would otherwise carry over
        // into the next test.
        LiveModel().Clear();
        projectProperties = ProjectProperties{};
    }
    // Signal and project path are fixed, so the tests differ only in the state letter. The result
    // tells whether the command line was taken as a recovery run.
    bool Run(const char* state)
    {
        std::vector<std::string> args{"/opt/kiv/kivvekplus", kRecoveryOption, "11", state, project_};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        return RunRecoveryIfAsked(static_cast<int>(argv.size()), argv.data());
    }
    // The step only compares the title and leaves the window open, so a Click on the same window
    // has to follow it.
    static ModalRobot::Step Expect(const std::string& title)
    {
        return [title](Fl_Window& window) { EXPECT_EQ(window.label() ? window.label() : "", title); };
    }

    fs::path folder_;
    std::string project_;
    std::vector<std::vector<std::string>> restarts_;
};

TEST_F(RecoveryRun, BackupAcceptedRestartsWithTheBackup)
{
    std::string notice;
    // T240 accepts the backup; T241 in the next test declines it. The notice T245 appears only
    // after the backup has been kept.
    ModalRobot robot({Expect("T80"), Click("OK"), Expect("T244"), Click("T240"), Expect("T245"),
                      [&notice](Fl_Window& w) {
                          // The path follows T376 in the same label, hence the comparison by
                          // prefix. If no label matches, notice stays empty and the check after
                          // the run fails.
                          for (int i = 0; i < w.children(); ++i)
                              if (w.child(i)->label() && std::string(w.child(i)->label()).rfind("T376", 0) == 0)
                                  notice = w.child(i)->label();
                      },
                      Click("OK"), Expect("T1650"), Click("T239")});
    EXPECT_TRUE(Run("u"));
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(notice, "T376 " + project_ + ".backup");
    ASSERT_EQ(restarts_.size(), 1u);
    EXPECT_EQ(restarts_[0], (std::vector<std::string>{"/opt/kiv/kivvekplus", project_ + ".backup"}));
    EXPECT_TRUE(Exists(project_ + ".backup"));
    EXPECT_FALSE(Exists(CrashBackupTempPath(project_)));
    // The fresh process holds the kept project, so the report can attach it.
    EXPECT_TRUE(LiveModel().ModuleExists(5, 255));
}

TEST_F(RecoveryRun, BackupDeclinedRemovesItAndDoesNotRestart)
{
    ModalRobot robot({Click("OK"), Click("T241"), Expect("T1650"), Click("T239")});
    EXPECT_TRUE(Run("u"));
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(restarts_.empty());
    EXPECT_FALSE(Exists(project_ + ".backup"));
    EXPECT_FALSE(Exists(CrashBackupTempPath(project_)));
}

TEST_F(RecoveryRun, ABackupThatCannotTakeItsNameIsNotDeleted)
{
    // A directory with an entry in it occupies the backup's name, so the temporary file cannot be
    // renamed to it. The user said yes, so the only copy must survive under its temporary name,
    // and no restart may point to a backup that is not there.
    fs::create_directories(project_ + ".backup/occupied");
    ModalRobot robot({Click("OK"), Click("T240"), Expect("T1650"), Click("T239")});
    EXPECT_TRUE(Run("u"));
    EXPECT_TRUE(robot.Done());
    EXPECT_TRUE(restarts_.empty());
    EXPECT_TRUE(Exists(CrashBackupTempPath(project_)));
}

TEST_F(RecoveryRun, UnchangedProjectRestartsWithoutAQuestion)
{
    // SetUp has left a temporary backup here too, yet state "c" must go from the first window
    // straight to T1650.
    ModalRobot robot({Click("OK"), Expect("T1650"), Click("T239")});
    EXPECT_TRUE(Run("c"));
    EXPECT_TRUE(robot.Done());
    ASSERT_EQ(restarts_.size(), 1u);
    // Entry 0 is the program and entry 1 the project to open, here the original and not a backup.
    EXPECT_EQ(restarts_[0][1], project_);
}

TEST_F(RecoveryRun, AnyOtherCommandLineIsLeftToTheNormalStart)
{
    std::vector<std::string> args{"/opt/kiv/kivvekplus", project_};
    // No robot is set up, as a normal command line must return false without opening a window.
    std::vector<char*> argv{args[0].data(), args[1].data()};
    EXPECT_FALSE(RunRecoveryIfAsked(2, argv.data()));
    EXPECT_TRUE(restarts_.empty());
}

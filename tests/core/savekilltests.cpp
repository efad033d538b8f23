// savekilltests.cpp — a save killed at any moment, or stopped by a full disk, leaves the old file whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/support/filesteprecorder.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/savekinds.h"
#include "tests/support/testfolders.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How many kills each file kind takes; a longer hunt sets KIV_SAVE_KILLS.
int KillsPerKind()
{
    const char* kills = std::getenv("KIV_SAVE_KILLS");
    return kills ? std::max(1, std::atoi(kills)) : 12;
}

// The saving loop as a process of its own, started and killed by the test.
class SaveLoop {
public:
    SaveLoop(const SaveKind& kind, const std::string& path)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string program = KIV_SAVELOOP;
        std::string name = kind.name;
        std::string target = path;
        char* argv[] = {program.data(), name.data(), target.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        ready_ = fds[0];
    }
    ~SaveLoop()
    {
        Kill();
        if (ready_ >= 0)
            close(ready_);
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // True once the loop has begun saving (bounded: a slow start under the sanitizers fails the test).
    bool WaitUntilSaving()
    {
        pollfd ready{ready_, POLLIN, 0};
        char byte = 0;
        return pid_ > 0 && poll(&ready, 1, 30000) == 1 && read(ready_, &byte, 1) == 1;
    }
    void Kill()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int ready_ = -1;
};

Clock::duration TimeOfOneSave(const SaveKind& kind, const std::string& path)
{
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(kind.save(path, 0));
    return Clock::now() - start;
}

// Killed at random moments spread over a few saves, every kind's file reads back whole, as one of
// the two versions, and the next save after the kill succeeds over whatever the kill left.
TEST(SaveKills, AKillAtAnyMomentOfASaveLeavesAWholeFile)
{
#ifdef __SANITIZE_THREAD__
    // The spawned saving loop shares the parent's memory until it runs its own program, which the
    // thread checker's bookkeeping does not survive; the test is about files, not threads.
    GTEST_SKIP() << "not under ThreadSanitizer";
#endif
    UseFixtureLanguageTexts();
    RecordingUi ui;
    std::mt19937 random(20261215);
    for (const SaveKind& kind : SaveKinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = (MakeTestFolder("kills") / kind.name).string();
        const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(TimeOfOneSave(kind, path) * 3);
        std::uniform_int_distribution<long> moment(0, std::max<long>(1000, spread.count()));
        int whole = 0;
        for (int kill = 0; kill < KillsPerKind(); ++kill) {
            SaveLoop loop(kind, path);
            ASSERT_TRUE(loop.WaitUntilSaving());
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            loop.Kill();
            const int version = kind.version(path);
            EXPECT_NE(version, -1) << "kill " << kill;
            whole += version != -1;
        }
        EXPECT_TRUE(kind.save(path, 1));
        EXPECT_EQ(kind.version(path), 1);
        std::printf("kills mid-save of %s: %d of %d left a whole file\n", kind.name, whole, KillsPerKind());
    }
}

// A full disk stops a save at any write: the save reports it, the old file stays, no part is left.
TEST(SaveKills, AFullDiskLeavesTheOldFileWhole)
{
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "about files, not threads: run under the other sanitizers";
#endif
    UseFixtureLanguageTexts();
    RecordingUi ui;
    for (const SaveKind& kind : SaveKinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = (MakeTestFolder("fulldisk") / kind.name).string();
        ASSERT_TRUE(kind.save(path, 0));
        ASSERT_EQ(kind.version(path), 0);   // before any step fails: a kind may write its own samples first
        for (const char* step : {"write", "fsync", "close"}) {
            SCOPED_TRACE(step);
            FileStepRecorder recorder;
            recorder.failing = step;
            recorder.failWith = ENOSPC;
            EXPECT_FALSE(kind.save(path, 1));
            EXPECT_EQ(kind.version(path), 0);
            EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        }
    }
}

}  // namespace

// benchbusside.h — what the bus benchmarks share: their own user folders, the screen's part and their sessions.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "buscommunication/busconnection.h"
#include "common/uitimer.h"

// Points the user folders and the working folder at a fresh temporary folder, removed at exit, so
// a benchmark's logs and settings never reach the real home folder or the folder it was started
// in; called once, before anything logs. False when no folder could be made.
bool MoveUserFoldersToTemporary(const char* pattern);

// The user-interface tick's part: empties the mailboxes the bus threads fill for the screen.
void DrainScreenMailboxes();

// The screen's timers on the bench's own thread: installed while it lives, an arming runs when
// Tick finds it due. Tick also takes the sessions' events, so a lost link is reconnected.
class BenchUiTimer : public UiTimer {
public:
    BenchUiTimer() { SetUiTimer(this); }
    ~BenchUiTimer() override { SetUiTimer(nullptr); }
    BenchUiTimer(const BenchUiTimer&) = delete;
    BenchUiTimer& operator=(const BenchUiTimer&) = delete;

    void ArmOnce(double seconds, UiTimerCallback callback, void* data) override;
    void Cancel(UiTimerCallback callback, void* data) override;
    void Tick();

private:
    struct Arming {
        std::chrono::steady_clock::time_point due;
        UiTimerCallback callback = nullptr;
        void* data = nullptr;
    };
    std::mutex mutex_;
    std::vector<Arming> pending_;
};

// Sessions as the connect dialog makes them: over the coupler behind the named adapter, and to
// the loopback gateway on its port with the simulated gateway's login.
SessionFactory CouplerSessionFactory(const std::string& adapter);
SessionFactory GatewaySessionFactory(int port);

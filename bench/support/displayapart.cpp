// displayapart.cpp — the benchmark's processors and its virtual display's kept apart.
#include "bench/support/displayapart.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <sched.h>
#include <sys/socket.h>

#include <FL/Fl.H>
#include <FL/x.H>

namespace {

constexpr int kFewestProcessors = 3;   // the display's, the user-interface thread's and a worker's

// The process at the other end of the display connection; 0 when the socket does not say.
pid_t DisplayServer()
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(ConnectionNumber(fl_display), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return 0;
    return peer.pid;
}

bool IsXvfb(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "Xvfb";
}

void MoveThisProcess(const cpu_set_t& processors)
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
        sched_setaffinity(std::stoi(task.path().filename().string()), sizeof processors, &processors);
}

}  // namespace

void KeepDisplayServerApart()
{
    const pid_t server = DisplayServer();
    if (server <= 0 || !IsXvfb(server))
        return;
    cpu_set_t ours;
    CPU_ZERO(&ours);
    if (sched_getaffinity(0, sizeof ours, &ours) != 0 || CPU_COUNT(&ours) < kFewestProcessors)
        return;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &ours))
            last = cpu;
    cpu_set_t display;
    CPU_ZERO(&display);
    CPU_SET(last, &display);
    if (sched_setaffinity(server, sizeof display, &display) != 0)
        return;
    CPU_CLR(last, &ours);
    MoveThisProcess(ours);
}

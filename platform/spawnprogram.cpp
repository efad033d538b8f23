// spawnprogram.cpp — posix_spawnp with an argument vector; a detached thread reaps the child.
#include "platform/spawnprogram.h"

#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    // Nobody waits for the program, yet it must not stay behind as a zombie.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

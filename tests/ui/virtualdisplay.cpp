// virtualdisplay.cpp — connects each UI test process to the virtual X server before any test runs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <FL/Fl.H>
#include <FL/x.H>

namespace {

// Every UI test suite is a process of its own, so dozens of connections reach the server in one run.
// FLTK ends the process on the first refused connection; a bounded wait rides out a server that
// is busy for a moment instead of failing a test that never started.
class VirtualDisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 50 && fl_display == nullptr; ++attempt) {
            if (Display* display = XOpenDisplay(nullptr))
                fl_open_display(display);
            else
                std::this_thread::sleep_for(100ms);
        }
    }
};

[[maybe_unused]] ::testing::Environment* const kVirtualDisplay =
    ::testing::AddGlobalTestEnvironment(new VirtualDisplay);

}  // namespace

// modalrobot.h — answers modal dialogs from a timer while the code under test waits in its loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;

// Runs one step per poll on the newest shown modal window (else the newest window shown since
// the robot started), in order. A dialog still open 10 seconds after the robot started is
// hidden and the test fails, so no test hangs.
class ModalRobot {
public:
    using Step = std::function<void(Fl_Window&)>;
    explicit ModalRobot(std::vector<Step> steps);
    ~ModalRobot();
    ModalRobot(const ModalRobot&) = delete;
    ModalRobot& operator=(const ModalRobot&) = delete;

    bool Done() const { return next_ >= steps_.size(); }

private:
    static void Poll(void* self);
    static void Settle(void* self);
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    double waited_ = 0;
    const Fl_Window* lastDialog_ = nullptr;
    std::vector<const Fl_Window*> running_;   // the dialogs whose step has not returned yet
    bool settled_ = true;                     // the event loop has turned since the last step
    unsigned long firstNew_;                  // the display's number of the first window shown after the start
};

// While a test runs, every modal window and the window holding the event grab are watched: one
// still open 10 seconds after it was shown fails the test, naming the window's label, and is
// hidden, so the code waiting for its answer goes on and the run does not hang.
void StartModalWatchdog();
void StopModalWatchdog();

// The first widget of the window (searched through its groups) whose label is the text.
Fl_Widget* FindByLabel(Fl_Window& window, const std::string& label);
// Steps that press a key in the dialog, or close it with its close box.
ModalRobot::Step Key(int key, const std::string& text = "");
ModalRobot::Step CloseBox();
// Every label and every text field's text of the widget and of the widgets in it, one a line.
std::string AllLabels(Fl_Widget& widget);
// Appends what the dialog shows (its title and every label in it) to `shown`, then runs the step.
ModalRobot::Step Reading(std::string& shown, ModalRobot::Step then);
// Presses the button with the label: runs its callback.
ModalRobot::Step Click(const std::string& label);
// Answers a box with the button, keeping in `seen` whether it showed the text.
ModalRobot::Step ClickSeeing(const std::string& text, const std::string& button, bool& seen);
// Answers a message box with OK, keeping in `seen` whether it showed the text.
ModalRobot::Step OkSeeing(const std::string& text, bool& seen);

// modalrobot.cpp — a timer that plays the user's part in modal dialogs.
#include "tests/ui/modalrobot.h"

#include <algorithm>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "tests/ui/uievents.h"
#include "ui/services/longjob.h"

namespace {

constexpr double kPollSeconds = 0.02;
constexpr double kGiveUpSeconds = 10.0;
constexpr double kWatchSeconds = 0.1;

// The newest shown modal window, else the newest window shown since the robot started. The
// toolkit's window list moves a window to the front when the display gives it the focus, which
// can come after a newer dialog opened above it; the display numbers windows in the order they
// were made, and a window shown again is made anew.
Fl_Window* TopDialog(Window firstNew)
{
    Fl_Window* newest = nullptr;
    Fl_Window* newestModal = nullptr;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
        // A long job's progress window asks nothing: the job ends on its own.
        if (window == LongJobWindow())
            continue;
        if (fl_xid(window) >= firstNew && (!newest || fl_xid(window) > fl_xid(newest)))
            newest = window;
        if (window->modal() && (!newestModal || fl_xid(window) > fl_xid(newestModal)))
            newestModal = window;
    }
    return newestModal ? newestModal : newest;
}

std::string LabelOf(const Fl_Window* window)
{
    return window && window->label() ? window->label() : "";
}

// Fails the test for a dialog nobody answers and hides it, which ends the loop waiting for it.
void GiveUp(Fl_Window* dialog, const std::string& why)
{
    ADD_FAILURE() << "a dialog waited for an answer that never came: \"" << LabelOf(dialog) << "\" " << why;
    if (!dialog)
        return;
    if (Fl::grab() == dialog)
        Fl::grab(nullptr);
    dialog->hide();
}

// A window the watchdog saw open, by its display number: a window shown again is made anew.
struct WatchedWindow {
    Fl_Window* window;
    Window number;
    std::chrono::steady_clock::time_point shownSince;
};
std::vector<WatchedWindow> watched;

bool Waits(Fl_Window* window)
{
    return window->modal() || window == Fl::grab();
}

void Watch(void*)
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<WatchedWindow> open;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
        if (!Waits(window))
            continue;
        const auto seen = std::ranges::find_if(watched, [window](const WatchedWindow& w) {
            return w.window == window && w.number == fl_xid(window);
        });
        open.push_back(seen != watched.end() ? *seen : WatchedWindow{window, fl_xid(window), now});
    }
    watched.clear();
    for (const WatchedWindow& w : open) {
        if (now - w.shownSince >= std::chrono::duration<double>(kGiveUpSeconds))
            GiveUp(w.window, "and was closed after 10 s");
        else
            watched.push_back(w);
    }
    Fl::repeat_timeout(kWatchSeconds, Watch);
}

// Above every window shown so far.
Window NextWindowNumber()
{
    Window highest = 0;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        highest = std::max(highest, fl_xid(window));
    return highest + 1;
}

}  // namespace

ModalRobot::ModalRobot(std::vector<Step> steps) : steps_(std::move(steps)), firstNew_(NextWindowNumber())
{
    Fl::add_timeout(kPollSeconds, Poll, this);
}

ModalRobot::~ModalRobot()
{
    Fl::remove_timeout(Poll, this);
    Fl::remove_check(Settle, this);
}

void ModalRobot::Settle(void* self)
{
    static_cast<ModalRobot*>(self)->settled_ = true;
    Fl::remove_check(Settle, self);
}

void ModalRobot::Poll(void* self)
{
    auto& robot = *static_cast<ModalRobot*>(self);
    robot.waited_ += kPollSeconds;
    Fl_Window* dialog = TopDialog(robot.firstNew_);
    if (robot.waited_ > kGiveUpSeconds) {
        GiveUp(dialog, "after step " + std::to_string(robot.next_) + " of " + std::to_string(robot.steps_.size()));
        return;
    }
    // Armed before the step runs: a step may open a dialog of its own and wait inside it. After
    // the last step the robot watches that its dialog closes.
    if (!robot.Done() || (dialog && dialog == robot.lastDialog_))
        Fl::add_timeout(kPollSeconds, Poll, self);
    // A dialog whose step has not returned yet (it waits in a dialog it opened) gets its next
    // step only after that one is done. A late poll is re-armed already overdue and would run in
    // the same turn of the event loop, so a step also waits until the code under test has had the
    // loop back once after the step before.
    if (!dialog || robot.Done() || !robot.settled_ || std::ranges::find(robot.running_, dialog) != robot.running_.end())
        return;
    robot.lastDialog_ = dialog;
    robot.running_.push_back(dialog);
    robot.steps_[robot.next_++](*dialog);
    robot.running_.pop_back();
    robot.settled_ = false;
    Fl::add_check(Settle, self);
}

void StartModalWatchdog()
{
    watched.clear();
    Fl::add_timeout(kWatchSeconds, Watch);
}

void StopModalWatchdog()
{
    Fl::remove_timeout(Watch);
    watched.clear();
}

Fl_Widget* FindByLabel(Fl_Window& window, const std::string& label)
{
    std::vector<Fl_Group*> groups{&window};
    while (!groups.empty()) {
        Fl_Group* group = groups.back();
        groups.pop_back();
        for (int i = 0; i < group->children(); ++i) {
            Fl_Widget* child = group->child(i);
            if (child->label() && label == child->label())
                return child;
            if (Fl_Group* inner = child->as_group())
                groups.push_back(inner);
        }
    }
    return nullptr;
}

std::string AllLabels(Fl_Widget& widget)
{
    std::string text = widget.label() != nullptr ? std::string(widget.label()) + "\n" : std::string();
    if (const auto* field = dynamic_cast<const Fl_Input_*>(&widget))
        text += std::string(field->value()) + "\n";
    if (Fl_Group* group = widget.as_group())
        for (int i = 0; i < group->children(); ++i)
            text += AllLabels(*group->child(i));
    return text;
}

ModalRobot::Step Reading(std::string& shown, ModalRobot::Step then)
{
    return [&shown, then](Fl_Window& dialog) {
        shown += AllLabels(dialog);
        then(dialog);
    };
}

ModalRobot::Step Key(int key, const std::string& text)
{
    return [key, text](Fl_Window& dialog) {
        // A window manager gives a new dialog the keyboard; the bare test display does not.
        if (!Fl::focus() || Fl::focus()->top_window() != &dialog)
            Fl::focus(&dialog);
        PressKey(&dialog, key, text);
    };
}

ModalRobot::Step CloseBox()
{
    return [](Fl_Window& dialog) { dialog.do_callback(); };
}

ModalRobot::Step Click(const std::string& label)
{
    return [label](Fl_Window& dialog) {
        Fl_Widget* widget = FindByLabel(dialog, label);
        ASSERT_NE(widget, nullptr) << label;
        // The button's own action; synthetic mouse presses race the test display's own events.
        widget->do_callback();
    };
}

ModalRobot::Step ClickSeeing(const std::string& text, const std::string& button, bool& seen)
{
    return [text, button, &seen](Fl_Window& box) {
        seen = FindByLabel(box, text) != nullptr;
        Click(button)(box);
    };
}

ModalRobot::Step OkSeeing(const std::string& text, bool& seen) { return ClickSeeing(text, "OK", seen); }

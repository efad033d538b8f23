// feedbackdialog.h — the problem report: a form, optional project data and a screenshot, packed
// with the program log into one ZIP archive in the documents folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <FL/Fl_Double_Window.H>

class Fl_Check_Button;
class KIVChoice;
class KIVIndexChoice;
class KIVInput;
class KIVLabel;
class KIVMultilineInput;
class KIV_Button_shortcut;

// What the report takes from other parts of the program. The program's installation puts the
// messages saver in place (the bus monitor, not built yet, has none); a saver that is not
// installed leaves its file out.
struct FeedbackHooks {
    std::function<bool(const std::string& path)> saveBusMonitor;
    std::function<bool(const std::string& path)> saveMessages;
    // Starts a program without waiting for it (SpawnDetached); tests capture the arguments.
    std::function<bool(const std::vector<std::string>& argv)> spawn;
};
FeedbackHooks& FeedbackDialogHooks();

// Bit 0 of a topic's value: it asks whether the problem can be reproduced; bit 1: it may be
// sent without the project data.
inline constexpr int kTopicAsksReproducible = 1;
inline constexpr int kTopicWithoutData = 2;

class FeedbackDialog : public Fl_Double_Window {
public:
    FeedbackDialog();   // built at (0, 0); the caller places it

    // Writes the files, packs the archive, removes the loose files and offers to open the folder.
    void Send();

    KIVIndexChoice* topic = nullptr;
    KIVChoice* where = nullptr;
    KIVInput* whereText = nullptr;
    Fl_Check_Button* reproducible = nullptr;
    KIVMultilineInput* before = nullptr;
    KIVMultilineInput* result = nullptr;
    KIVMultilineInput* expectation = nullptr;
    KIVMultilineInput* other = nullptr;
    KIVLabel* hint = nullptr;
    Fl_Check_Button* attachData = nullptr;
    Fl_Check_Button* attachScreenshot = nullptr;
    KIV_Button_shortcut* send = nullptr;
    KIV_Button_shortcut* close = nullptr;

private:
    static void cb_topic(Fl_Widget*, void* self);
    static void cb_attachData(Fl_Widget*, void* self);
    static void cb_send(Fl_Widget*, void* self);
    void OnTopic();
    void UpdateSendState();
};

// Builds the dialog, places it like the other dialogs (its top at least 10 pixels down), waits
// until it is closed and deletes it.
void ShowFeedbackDialog();

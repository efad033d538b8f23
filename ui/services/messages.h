// messages.h — the messages panel: the program's messages, scrolling that can be paused, saving and clearing.
#pragma once

#include <functional>
#include <string>

#include <FL/Fl_Group.H>

class Fl_Browser;
class KIVIconButton;
class KIVToolBar;

class Messages : public Fl_Group {
public:
    // Placed at (x, 30); y is not used. Prunes "LogError.txt" in the per-user folder by the
    // setting "RetentionTimeErrorLog".
    Messages(int x, int y, int w, int h);

    // Appends one text that ends with a line break; a date line before the message starts a
    // new day after a blank separator line. A message that says what the line before said (after
    // its time) takes that line's place with its count ("... (×14)"). Scrolls to the newest line
    // unless paused. A line wider than the list shows whole as the tooltip under the pointer.
    void AddMessage(const std::string& text);
    // Writes the list after a byte-order mark, one line each; an empty path asks for one.
    // An empty list writes nothing. False when nothing was written.
    bool SaveMessages(const std::string& path);
    void Clear();
    // Stops or resumes the scrolling, as the pause button does.
    void TogglePause();
    bool Paused() const { return paused_; }

    int handle(int event) override;

    Fl_Browser* List() const { return list_; }
    KIVToolBar* ToolBar() const { return toolBar_; }

    // Where an unnamed save proposes its file: the project's "Messages" folder, else the
    // projects folder; the main window installs it and the chooser. Empty result: nothing is saved.
    std::function<std::string()> saveFolder;
    // The file chooser: start path (folder and proposed name), pattern and title; true with
    // the chosen path.
    std::function<bool(const std::string& start, const std::string& pattern, const std::string& title,
                       std::string& chosen)>
        chooseFile;

private:
    static void cb_clear(Fl_Widget*, void* self);
    static void cb_save(Fl_Widget* button, void* self);
    static void cb_pause(Fl_Widget*, void* self);
    void ShowPauseLook();
    void ScrollToEnd();
    void AddLine(const std::string& line);

    Fl_Browser* list_ = nullptr;
    KIVToolBar* toolBar_ = nullptr;
    KIVIconButton* pauseButton_ = nullptr;
    bool paused_ = false;
    std::string lastBody_;   // what the last line says after its time; empty after a day line
    int repeats_ = 0;
};

// "Messages_YYYY_MM_DD_HHhMMm.txt" for the local time.
std::string ProposedMessagesFileName();

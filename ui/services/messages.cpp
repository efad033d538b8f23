// messages.cpp — the messages panel: the program's messages, scrolling that can be paused, saving and clearing.
#include "ui/services/messages.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <fmt/format.h>

#include "common/errorlogpruning.h"
#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "kivelements/iconset.h"
#include "kivelements/kivtoolbar.h"
#include "kivelements/panelevents.h"
#include "platform/durablefile.h"
#include "platform/localtime.h"
#include "platform/pathtext.h"
#include "ui/services/servicestexts.h"

namespace {

// The constructor places the group and the list from this value and ignores its own y.
constexpr int kPanelTop = 30;
// The list shows every line after this prefix as it is, so an "@" in a message stays text.
constexpr std::string_view kPlainPrefix = "@.";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A button that reacts on change calls back at the press and again at the release; the
// buttons act at the press only.
bool Pressed(Fl_Widget* button) { return static_cast<Fl_Button*>(button)->value() != 0; }

// A line as the user reads it: without the list's prefix.
std::string_view ShownLine(const char* line)
{
    std::string_view shown(line != nullptr ? line : "");
    // Stored message lines begin with the prefix, so the first match is the list's own and a later
    // "@." in the message stays. The blank separator line has no prefix and passes unchanged.
    if (const std::size_t prefix = shown.find(kPlainPrefix); prefix != std::string_view::npos)
        shown.remove_prefix(prefix + kPlainPrefix.size());
    if (shown.ends_with('\n'))
        shown.remove_suffix(1);
    return shown;
}

// What a message says, after the time it came at.
std::string_view MessageBody(std::string_view line)
{
    const std::size_t space = line.find(' ');
    // "12:30 Bus on" gives "Bus on"; a line without a space counts whole as its body.
    return space == std::string_view::npos ? line : line.substr(space + 1);
}

// The list of messages: a line wider than the list shows whole in the tooltip of the pointer's line.
class MessageList : public Fl_Browser {
public:
    using Fl_Browser::Fl_Browser;

    int handle(int event) override
    {
        if (event == FL_MOVE || event == FL_ENTER)
            ShowLineTip(Fl::event_y());
        // Enter and move are reported as taken even when the browser declines them, because FLTK
        // sends further moves only to a widget that accepted the enter.
        return Fl_Browser::handle(event) | (event == FL_MOVE || event == FL_ENTER ? 1 : 0);
    }

private:
    void ShowLineTip(int pointerY)
    {
        void* item = find_item(pointerY);
        // Lines count from 1, so 0 stands for a pointer that is over no line.
        const int line = item != nullptr ? lineno(item) : 0;
        // Moves within one line end here, so the text is measured only when the pointer changes
        // lines.
        if (line == tipLine_)
            return;
        tipLine_ = line;
        const std::string_view shown = line > 0 ? ShownLine(text(line)) : std::string_view();
        // fl_width measures in the current font, so the list's own font has to be set first.
        fl_font(textfont(), textsize());
        const std::string whole(shown);
        int room = 0;
        int unused = 0;
        bbox(unused, unused, room, unused);
        if (!whole.empty() && fl_width(whole.c_str()) > room) {
            copy_tooltip(whole.c_str());
            // FLTK notices a tooltip when the pointer enters a widget; between two lines the
            // pointer stays in the same one, so the list announces itself.
            Fl_Tooltip::enter(this);
        } else {
            tooltip(nullptr);
        }
    }

    int tipLine_ = 0;
};

}  // namespace

std::string ProposedMessagesFileName()
{
    // Read once, so that all parts of the name belong to the same moment; hour 7 and minute 9 give
    // "07h09m".
    const LocalTime now = GetLocalTime();
    return fmt::format("Messages_{:4d}_{:02d}_{:02d}_{:02d}h{:02d}m.txt", now.year, now.month, now.day, now.hour,
                       now.minute);
}

Messages::Messages(int x, int, int w, int h) : Fl_Group(x, kPanelTop, w, h)
{
    copy_label(LangText(Text::kMessages).c_str());
    list_ = new MessageList(x, kPanelTop + 4, w, h - 26);
    list_->box(FL_DOWN_BOX);
    list_->align(FL_ALIGN_TOP_LEFT);
    // Height gained or lost by the panel goes to the list.
    resizable(list_);
    // With the height of 26 the bar ends at h + 30, the panel's bottom edge.
    toolBar_ = new KIVToolBar(x, h + 4, 182, 26);
    toolBar_->buttonWhen = FL_WHEN_CHANGED;
    toolBar_->AddButton(kIconWasteBin, LangText(Text::kClearList).c_str(), cb_clear, this);
    toolBar_->AddButton(kIconDisk, LangText(Text::kSaveList).c_str(), cb_save, this);
    pauseButton_ = toolBar_->AddButton(kIconNoEntry, LangText(Text::kPauseOrResumeScrolling).c_str(), cb_pause, this);
    toolBar_->end();
    end();
    PruneErrorLog(ProgramDataFile("LogError.txt").string(), Settings().retentionTimeErrorLog, GetLocalTime());
}

void Messages::AddMessage(const std::string& text)
{
    const std::size_t lineBreak = text.find('\n');
    // One line: no break at all, or the only break is the last character. With no break, substr
    // takes the whole text.
    if (lineBreak == std::string::npos || lineBreak + 1 == text.size()) {
        AddLine(text.substr(0, lineBreak));
    } else {
        if (list_->size() > 0)
            list_->add("");
        // The day line bypasses AddLine, so it is never counted as a repeat. Clearing lastBody_
        // makes the first message under it start a line of its own, even if it says what the last
        // one above said.
        list_->add((std::string(kPlainPrefix) + text.substr(0, lineBreak)).c_str());
        lastBody_.clear();
        std::string message = text.substr(lineBreak + 1);
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        AddLine(message);
    }
    if (!paused_)
        ScrollToEnd();
}

void Messages::AddLine(const std::string& line)
{
    const std::string body(MessageBody(line));
    // An empty lastBody_ means there is nothing to merge with: after Clear, after a day line or
    // after a message without a body.
    if (list_->size() > 0 && !lastBody_.empty() && body == lastBody_) {
        ++repeats_;
        // Built from the new line, so the latest time shows: "12:30 Off" then "12:31 Off" becomes
        // "12:31 Off (×2)". lastBody_ keeps the text without the count, so a third one still
        // matches and gives ×3.
        list_->text(list_->size(), fmt::format("{}{} (\u00D7{})", kPlainPrefix, line, repeats_).c_str());
        return;
    }
    lastBody_ = body;
    repeats_ = 1;
    list_->add((std::string(kPlainPrefix) + line).c_str());
}

void Messages::ScrollToEnd()
{
    if (list_->size() > 0)
        list_->bottomline(list_->size());
}

void Messages::Clear()
{
    list_->clear();
    // Without this, the next message could count on from a line that is gone. repeats_ may stay,
    // as AddLine sets it to 1 with the next new line.
    lastBody_.clear();
}

bool Messages::SaveMessages(const std::string& givenPath)
{
    if (list_->size() == 0)
        return false;
    std::string path = givenPath;
    if (path.empty()) {
        const std::string folder = saveFolder ? saveFolder() : std::string();
        // The folder is created before the chooser opens, since the chooser starts in it.
        if (folder.empty() || !chooseFile || !EnsureFolderExists(folder))
            return false;
        if (!chooseFile(JoinPath(folder, ProposedMessagesFileName()), "*.txt", LangText(Text::kSaveFilterList), path) ||
            path.empty())
            return false;
    }
    // Collected after the chooser has returned, so the file holds the list as it stands then.
    std::string text(kByteOrderMark);
    for (int line = 1; line <= list_->size(); ++line) {
        text += ShownLine(list_->text(line));
        text += '\n';   // every line ends with a break, so the saved lines never run together
    }
    // Only a failed write shows an error box; an empty list or a cancelled choice returns false
    // silently.
    if (!WriteFileDurably(path, text)) {
        ShowFileWriteError(path);
        return false;
    }
    return true;
}

void Messages::ShowPauseLook()
{
    pauseButton_->iconPair = paused_ ? kIconFollow : kIconNoEntry;
    // The image is looked up from iconPair, so the pair must be set first.
    pauseButton_->image(GetThemedIcon(pauseButton_->iconPair));
    pauseButton_->copy_tooltip(LangText(paused_ ? Text::kResumeScrolling : Text::kPauseOrResumeScrolling).c_str());
    pauseButton_->redraw();
}

void Messages::TogglePause()
{
    paused_ = !paused_;
    ShowPauseLook();
    // Lines added during the pause did not move the view, so resuming jumps to the newest at once.
    if (!paused_)
        ScrollToEnd();
}

void Messages::cb_clear(Fl_Widget* button, void* self)
{
    if (Pressed(button))
        static_cast<Messages*>(self)->Clear();
}

void Messages::cb_save(Fl_Widget* button, void* self)
{
    if (!Pressed(button))
        return;
    // Inactive while the save runs, so a second press cannot start another save while the chooser
    // is open.
    button->deactivate();
    static_cast<Messages*>(self)->SaveMessages("");
    button->activate();
}

void Messages::cb_pause(Fl_Widget* button, void* self)
{
    if (Pressed(button))
        static_cast<Messages*>(self)->TogglePause();
}

int Messages::handle(int event)
{
    // A negative result means the helper left the event alone, and it goes on to the list and
    // buttons; zero or more is the final answer.
    const int taken = PanelEdgeAndDragEvent(*this, event, toolBar_->y() + 2, toolBar_->x());
    return taken >= 0 ? taken : Fl_Group::handle(event);
}

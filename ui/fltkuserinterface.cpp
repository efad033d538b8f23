// fltkuserinterface.cpp — forwards the core's boxes and questions to the modal dialogs.
#include "ui/fltkuserinterface.h"

#include <algorithm>
#include <span>

#include <FL/Fl_Output.H>

#include "common/uithread.h"
#include "database/projectproperties.h"
#include "kivelements/iconset.h"
#include "kivelements/kivbusywindow.h"
#include "kivelements/kivtree.h"
#include "kivelements/uicallqueue.h"
#include "ui/viewframe/queuedviewcalls.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/projecttree/componentmodules.h"
#include "ui/kit/desktopscreens.h"
#include "ui/kit/filechooser.h"
#include "ui/views/keytargetpopup.h"
#include "ui/buscommands.h"
#include "ui/mainwindow.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/messages.h"
#include "ui/services/searchhits.h"
#include "ui/views/moduletransponder.h"
#include "ui/dialogs/projectpropertiesdialog.h"
#include "ui/projecttree/projecttree.h"
#include "ui/dialogs/searchresults.h"
#include "ui/uitick.h"
#include "ui/services/treerebuild.h"

namespace {

// The key-target popup belongs to the module overview: usage answers count while it is open.
constexpr int kKeyPopupOverviewKind = 1;

// The switch has no default case, so a kind outside the four named ones reaches the final return
// and is shown as an error box.
int BoxKind(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return kInformationBox;
    case MessageKind::Warning: return kWarningBox;
    case MessageKind::Error: return kErrorBox;
    case MessageKind::Severe: return kFatalBox;
    }
    return kErrorBox;
}

// Returns null for a missing label: with two buttons, index 2 gives null. The pointer belongs to
// the string inside `buttons`, so it holds only while that vector lives unchanged.
const char* Label(const std::vector<std::string>& buttons, std::size_t i)
{
    return i < buttons.size() ? buttons[i].c_str() : nullptr;
}

}  // namespace

// Empty details are passed on as null, so the box can tell "no details" from a text. The leading
// `::` picks the free function; without it the name would resolve to this class's own members.
void FltkUserInterface::ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details)
{
    ::ShowMessageBox(BoxKind(kind), text, details.empty() ? nullptr : details.c_str());
}

int FltkUserInterface::ShowQuestion(const std::string& title, const std::string& text,
                                    const std::vector<std::string>& buttons, int defaultButton)
{
    return ::AskQuestion(title.c_str(), text, Label(buttons, 0), Label(buttons, 1), Label(buttons, 2),
                         defaultButton);
}

void FltkUserInterface::MarkProjectChanged(bool changed)
{
    // The flag is set before the window is looked up, so the state is kept even while there is no
    // main window to mark.
    projectChanged = changed;
    if (MainWindow* window = MainWindowPtr())
        window->SetModifiedMark(changed);
}

std::optional<std::string> FltkUserInterface::ChooseFile(const std::string& title, const std::string& pattern,
                                                         const std::string& startPath)
{
    // The chooser works on a local copy, so nothing it does to the start path reaches the caller's
    // string.
    std::string start = startPath;
    std::string chosen;
    // A chooser left without a choice becomes nullopt, which keeps it apart from any string it
    // could return.
    if (!ShowFileChooser(start, pattern, title.c_str(), chosen))
        return std::nullopt;
    return chosen;
}

std::string FltkUserInterface::LastChooserFolder() { return lastChooserFolder; }

bool FltkUserInterface::EditProjectProperties(bool newProject)
{
    // The `::` is required: the member of the same name takes one argument and hides the free
    // function that takes the properties and the flag.
    return ::EditProjectProperties(projectProperties, newProject);
}

bool FltkUserInterface::QuerySaveModuleViews() { return QuerySaveChangedViews(); }

// This overload calls straight through on the calling thread, while the one with segment and
// module queues its work. The same split holds for the two RefreshModuleViews.
void FltkUserInterface::CloseModuleViews() { CloseAllModuleViews(); }

void FltkUserInterface::RefreshModuleViews() { RefreshAllModuleViews(); }

// Any view group found under the key counts as open, whatever its kind; the kind is already part
// of the pool key.
bool FltkUserInterface::IsModuleViewOpen(std::uint32_t viewKey) { return FindPoolGroupByKey(viewKey) != nullptr; }

void FltkUserInterface::ClearProjectTree()
{
    if (MainWindow* window = MainWindowPtr())
        window->projectTree->ClearRows();
}

void FltkUserInterface::RebuildProjectTree() { RequestTreeRebuild(); }

void FltkUserInterface::ClearProjectPanels()
{
    MainWindow* window = MainWindowPtr();
    if (window == nullptr)
        return;
    window->messages->Clear();
    window->busMonitor->Clear();
    window->searchPanel->ClearResults();
    window->statusOutput1->value("");
    window->statusOutput2->value("");
}

void FltkUserInterface::SetTitle(const std::string& title)
{
    // copy_label lets the toolkit keep its own copy. Plain label() would store only the pointer,
    // which would dangle once the caller's string is gone.
    if (MainWindow* window = MainWindowPtr())
        window->copy_label(title.c_str());
}

std::string FltkUserInterface::Title()
{
    const MainWindow* window = MainWindowPtr();
    // A window whose label was never set returns null, and a std::string must not be built from
    // null, so both that and a missing window give an empty title.
    return window != nullptr && window->label() != nullptr ? window->label() : std::string();
}

void FltkUserInterface::UpdateLastProjectsMenu()
{
    if (MainWindow* window = MainWindowPtr())
        window->UpdateLastProjectsMenu();
}

void FltkUserInterface::AddSearchResultLine(int page, const std::string& line)
{
    // Off the user-interface thread the line is only queued and no widget is touched. The early
    // return keeps the same line from being added a second time below.
    if (!IsUserInterfaceThread()) {
        QueueSearchHit(page, line);
        return;
    }
    if (MainWindow* window = MainWindowPtr())
        window->searchPanel->AddResultLine(page, line);
}

void FltkUserInterface::ResetSearchResults(int page, const std::string& description)
{
    // There is no thread check here as there is in AddSearchResultLine, so the page is prepared on
    // the calling thread.
    if (MainWindow* window = MainWindowPtr())
        window->searchPanel->PreparePage(page, description, true);
}

std::vector<ScreenArea> FltkUserInterface::Screens()
{
    return DesktopScreens();
}

void FltkUserInterface::KeepCommentForUndo(int list, std::uint8_t id, std::uint8_t second, const std::string& text)
{
    // The order changes on the way: `list` moves from first to third place and becomes unsigned.
    // All three are integers, so a mix-up would still compile.
    AddCommentUndo(id, second, static_cast<std::uint32_t>(list), text);
}

void FltkUserInterface::CloseModuleViews(int segment, int module, bool discard, ViewKind kind)
{
    QueueCloseModuleViews(segment, module, discard, kind);
}

void FltkUserInterface::RefreshModuleViews(int segment, int module)
{
    QueueRefreshModuleViews(segment, module);
}

void FltkUserInterface::RefreshDetachedViews(int segment, int module)
{
    QueueRefreshDetachedViews(segment, module);
}

void FltkUserInterface::CloseDetachedViews(int segment, int module)
{
    QueueCloseDetachedViews(segment, module);
}

void FltkUserInterface::OpenModuleView(int segment, int module, ViewKind kind, int subIndex)
{
    QueueOpenModuleView(segment, module, kind, subIndex);
}

void FltkUserInterface::RemoveTreeItem(int segment, int module)
{
    // The numbers are captured by value because the call may run after this method has returned.
    // The tree is looked up inside the call, so a tree that is missing at that moment is skipped.
    RunOnUiThread([segment, module] {
        if (ProjectTree* tree = MainProjectTree())
            tree->RemoveModuleItem(segment, module);
    });
}

// The bus hands over the first component of the segment's list.
void FltkUserInterface::DescribeNewModule(int) { RunOnUiThread([] { AutoDescribeNewModule(0); }); }

// Receive thread: the code only reaches the learn buffer; the learning view's timer takes it on
// the user-interface thread.
void FltkUserInterface::TakeTransponderCode(int segment, int module, const std::array<std::uint8_t, 20>& telegram,
                                            int length)
{
    // The clamp keeps the span inside the 20-byte array: a length of 25 passes 20 bytes and -1
    // passes none. Asking first() for more than the array holds would be undefined.
    ModuleTransponder::TakeReceivedCode(segment, module,
                                        std::span(telegram).first(static_cast<std::size_t>(std::clamp(length, 0, 20))));
}

void FltkUserInterface::SetKeyTargetTexts(int segment, int module, int table, int key, const std::string& shortText,
                                          const std::string& longText)
{
    // Capturing by value copies both texts; the caller's references may be gone when the call
    // runs.
    RunOnUiThread([=] {
        ModuleKeyTableOverview* popup = KeyTargetPopup();
        // The popup alone is not enough: the overview of exactly this module, kind 1 and sub-index
        // 0, must be in the pool too. Testing here rather than before the hand-over drops an
        // answer that arrives after the overview was closed.
        if (popup != nullptr && FindPoolGroupByKey(MakePoolKey(segment, module, kKeyPopupOverviewKind, 0)) != nullptr)
            popup->SetTargetText(segment, module, shortText, longText, table, key);
    });
}

void FltkUserInterface::ShowBusyText(const std::string& text, int ticks)
{
    // An empty text goes on as a null pointer, not as an empty string; the ticks pass through
    // unchanged.
    ShowBusyMessage(text.empty() ? nullptr : text.c_str(), ticks);
}

void FltkUserInterface::RunOnUserInterfaceThread(std::function<void()> call)
{
    // The callable is moved on, so `call` must not be used after this line.
    RunOnUiThread(std::move(call));
}

// Without the `::` this member would call itself without end.
void FltkUserInterface::EnableBusMenuEntries(bool on) { ::EnableBusMenuEntries(on); }

// This can only switch the entries on, and they are the same ones EnableBusMenuEntries controls;
// switching them off goes through that method with false.
void FltkUserInterface::EnableScanMenuEntries() { ::EnableBusMenuEntries(true); }

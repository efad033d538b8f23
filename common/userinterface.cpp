// userinterface.cpp — the installed user interface, or a stand-in that reports every call it gets.
#include "common/userinterface.h"

#include <atomic>
#include <cstdio>

#include "common/logging.h"

namespace {

// Reached only when the program forgot to install its interface, or a test its recorder: every
// call says so in the log, texts and questions also on standard error.
class AbsentUi final : public UserInterface {
public:
    void ShowMessageBox(MessageKind, const std::string& text, const std::string& details) override
    {
        Missing("ShowMessageBox");
        std::fprintf(stderr, "%s\n", text.c_str());
        if (!details.empty())
            std::fprintf(stderr, "%s\n", details.c_str());
    }
    int ShowQuestion(const std::string& title, const std::string& text, const std::vector<std::string>&,
                     int) override
    {
        Missing("ShowQuestion");
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        // The same answer as a closed box, so the caller sees that no button was pressed; the
        // default button is deliberately not reported.
        return -1;
    }
    void MarkProjectChanged(bool) override { Missing("MarkProjectChanged"); }
    // With an empty list no stored window position lies on a screen, so none is taken over.
    std::vector<ScreenArea> Screens() override { return Missing("Screens", std::vector<ScreenArea>{}); }
    std::optional<std::string> ChooseFile(const std::string&, const std::string&, const std::string&) override
    {
        // An empty optional reads as a cancelled chooser, so no path is made up.
        return Missing("ChooseFile", std::optional<std::string>());
    }
    std::string LastChooserFolder() override { return Missing("LastChooserFolder", std::string()); }
    bool EditProjectProperties(bool) override { return Missing("EditProjectProperties", false); }
    bool QuerySaveModuleViews() override { return Missing("QuerySaveModuleViews", true); }
    void CloseModuleViews() override { Missing("CloseModuleViews"); }
    void RefreshModuleViews() override { Missing("RefreshModuleViews"); }
    void KeepCommentForUndo(int, std::uint8_t, std::uint8_t, const std::string&) override
    {
        Missing("KeepCommentForUndo");
    }
    bool IsModuleViewOpen(std::uint32_t) override { return Missing("IsModuleViewOpen", false); }
    void ClearProjectTree() override { Missing("ClearProjectTree"); }
    void RebuildProjectTree() override { Missing("RebuildProjectTree"); }
    void ClearProjectPanels() override { Missing("ClearProjectPanels"); }
    void SetTitle(const std::string&) override { Missing("SetTitle"); }
    std::string Title() override { return Missing("Title", std::string()); }
    void UpdateLastProjectsMenu() override { Missing("UpdateLastProjectsMenu"); }
    void AddSearchResultLine(int, const std::string&) override { Missing("AddSearchResultLine"); }
    void ResetSearchResults(int, const std::string&) override { Missing("ResetSearchResults"); }
    void CloseModuleViews(int, int, bool, ViewKind) override { Missing("CloseModuleViews"); }
    void RefreshModuleViews(int, int) override { Missing("RefreshModuleViews"); }
    void RefreshDetachedViews(int, int) override { Missing("RefreshDetachedViews"); }
    void CloseDetachedViews(int, int) override { Missing("CloseDetachedViews"); }
    void OpenModuleView(int, int, ViewKind, int) override { Missing("OpenModuleView"); }
    void RemoveTreeItem(int, int) override { Missing("RemoveTreeItem"); }
    void RunOnUserInterfaceThread(std::function<void()> call) override
    {
        Missing("RunOnUserInterfaceThread");
        // Runs on the calling thread before this method returns, so the work is not lost. With an
        // installed interface it would run later, so a caller must not count on either order, nor
        // hold a plain mutex that the call locks too.
        call();
    }
    void ShowBusyText(const std::string&, int) override { Missing("ShowBusyText"); }
    void DescribeNewModule(int) override { Missing("DescribeNewModule"); }
    void TakeTransponderCode(int, int, const std::array<std::uint8_t, 20>&, int) override
    {
        Missing("TakeTransponderCode");
    }
    void SetKeyTargetTexts(int, int, int, int, const std::string&, const std::string&) override
    {
        Missing("SetKeyTargetTexts");
    }
    void EnableBusMenuEntries(bool) override { Missing("EnableBusMenuEntries"); }
    void EnableScanMenuEntries() override { Missing("EnableScanMenuEntries"); }

private:
    static void Missing(const char* call) { FILE_LOG->error("No user interface installed: {} reaches no screen", call); }
    template <typename Answer>
    static Answer Missing(const char* call, Answer answer)
    {
        // A single argument cannot match this template, so this picks the plain overload that logs
        // and does not call itself.
        Missing(call);
        return answer;
    }
};

// Has no data members, so one object can serve every caller, and its static lifetime lets Ui()
// return a reference to it.
AbsentUi absentUi;

// Atomic because bus threads read it through Ui() while another thread may install or remove an
// interface. It does not own the object.
std::atomic<UserInterface*> installedUi{nullptr};

}  // namespace

// The caller keeps ownership and must keep the object alive while it is installed. Removing it
// changes only later calls of Ui(): a reference handed out before still points to the old object.
void SetUserInterface(UserInterface* ui)
{
    installedUi.store(ui);
}

bool UserInterfaceInstalled()
{
    return installedUi.load() != nullptr;
}

UserInterface& Ui()
{
    // Loaded once, so the test and the dereference see the same pointer; with a second load, a
    // removal in between could lead to a null dereference.
    UserInterface* ui = installedUi.load();
    return ui ? *ui : absentUi;
}

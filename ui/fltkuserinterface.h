// fltkuserinterface.h — the core's user-interface requests answered with the program's own dialogs.
#pragma once

#include "common/userinterface.h"

// The program's installation puts one in place once the display is open.
class FltkUserInterface final : public UserInterface {
public:
    void ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details) override;
    // At most three buttons are shown; further labels are ignored.
    int ShowQuestion(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                     int defaultButton) override;
    // The main window's title mark is its own business; until it exists there is nothing to mark.
    void MarkProjectChanged(bool changed) override;
    std::vector<ScreenArea> Screens() override;
    // A comment overwritten by a key copy goes to the view frame's undo list of that view.
    void KeepCommentForUndo(int list, std::uint8_t id, std::uint8_t second, const std::string& text) override;

    // Bus threads' view calls are queued for the user-interface thread and return at once.
    void CloseModuleViews(int segment, int module, bool discard, ViewKind kind) override;
    void RefreshModuleViews(int segment, int module) override;
    void RefreshDetachedViews(int segment, int module) override;
    void CloseDetachedViews(int segment, int module) override;
    void OpenModuleView(int segment, int module, ViewKind kind, int subIndex) override;
    void RemoveTreeItem(int segment, int module) override;
    void ShowBusyText(const std::string& text, int ticks) override;
    void RunOnUserInterfaceThread(std::function<void()> call) override;
    void DescribeNewModule(int segment) override;
    // Fills the learn buffer of the transponder view that learns; touches no widget.
    void TakeTransponderCode(int segment, int module, const std::array<std::uint8_t, 20>& telegram,
                             int length) override;
    // Reaches the key-target popup on the user-interface thread while the module's overview is open.
    void SetKeyTargetTexts(int segment, int module, int table, int key, const std::string& shortText,
                           const std::string& longText) override;

    // ---- The main window's side of the project commands
    std::optional<std::string> ChooseFile(const std::string& title, const std::string& pattern,
                                          const std::string& startPath) override;
    std::string LastChooserFolder() override;
    bool EditProjectProperties(bool newProject) override;
    bool QuerySaveModuleViews() override;
    void CloseModuleViews() override;
    void RefreshModuleViews() override;
    bool IsModuleViewOpen(std::uint32_t viewKey) override;
    void ClearProjectTree() override;
    void RebuildProjectTree() override;
    void ClearProjectPanels() override;
    void SetTitle(const std::string& title) override;
    std::string Title() override;
    void UpdateLastProjectsMenu() override;
    // The result pages of the search panel.
    void AddSearchResultLine(int page, const std::string& line) override;
    void ResetSearchResults(int page, const std::string& description) override;
    // The connection manager's menu updates reach the main window's bus entries.
    void EnableBusMenuEntries(bool on) override;
    void EnableScanMenuEntries() override;

    bool projectChanged = false;
};

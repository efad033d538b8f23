// userinterface.h — everything the core may ask of the screen; no FLTK type in here.
// Called on the user-interface thread only, except the bus threads' calls marked below.
// Every member is the screen's to answer: an implementation that leaves one out does not compile.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/viewkinds.h"

// One screen of the desktop in desktop coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

enum class MessageKind { Information = 1, Error = 2, Warning = 3, Severe = 4 };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A modal notice with an OK button; details, when given, are shown scrolled below the text.
    virtual void ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details) = 0;

    // A modal question; returns the index of the pressed button, -1 when the box is closed.
    virtual int ShowQuestion(const std::string& title, const std::string& text,
                             const std::vector<std::string>& buttons, int defaultButton) = 0;

    // Sets or clears the modified mark of the main window's title.
    virtual void MarkProjectChanged(bool changed) = 0;

    // The screens of the desktop; stored window positions are kept only when they lie on one.
    // Without a screen (no display) no stored position is taken over.
    virtual std::vector<ScreenArea> Screens() = 0;

    // ---- What the project commands ask of the main window.
    // The modal file chooser: the chosen path, nothing when cancelled. `pattern` is like "*.kve".
    virtual std::optional<std::string> ChooseFile(const std::string& title, const std::string& pattern,
                                                  const std::string& startPath) = 0;
    // The folder of the last confirmed file chooser; empty before the first.
    virtual std::string LastChooserFolder() = 0;
    // The project properties dialog on the open project's properties, or for a new project;
    // false when cancelled. On OK it has filled the properties.
    virtual bool EditProjectProperties(bool newProject) = 0;
    // Asks every changed module view whether to store its edits; the views stay open. False when
    // a view refused (its edits did not pass its check), which stops the caller.
    virtual bool QuerySaveModuleViews() = 0;
    // Closes every module view, docked or detached; changed views ask first. A view that stays
    // open does not stop the caller.
    virtual void CloseModuleViews() = 0;
    // Loads every open module view anew from the model.
    virtual void RefreshModuleViews() = 0;
    // Keeps an element comment as it was before a change, so the view's discard can put it back;
    // one entry per (id, second byte, list).
    virtual void KeepCommentForUndo(int list, std::uint8_t id, std::uint8_t second, const std::string& text) = 0;
    // Whether the module view with this key (see the view frame) is built.
    virtual bool IsModuleViewOpen(std::uint32_t viewKey) = 0;
    // Empties the project tree, or marks it to be built anew from the model on the next tick.
    virtual void ClearProjectTree() = 0;
    virtual void RebuildProjectTree() = 0;
    // Empties what belongs to a closed project: bus monitor, messages, search results, status text.
    virtual void ClearProjectPanels() = 0;
    // The main window's title.
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() = 0;
    // The recent-projects menu is built anew from the settings.
    virtual void UpdateLastProjectsMenu() = 0;
    // One hit line of the module search, appended to result page 0 or 1 of the search panel.
    virtual void AddSearchResultLine(int page, const std::string& line) = 0;
    // The firmware check: empties result page 0 or 1 and gives it a description.
    virtual void ResetSearchResults(int page, const std::string& description) = 0;

    // ---- Calls of bus threads. The screen side queues them for the user-interface thread and
    // returns at once, so no bus thread waits for a widget or a question. Segment and module -1
    // match any; kAllViewKinds closes every kind.
    virtual void CloseModuleViews(int segment, int module, bool discard, ViewKind kind) = 0;
    virtual void RefreshModuleViews(int segment, int module) = 0;
    virtual void RefreshDetachedViews(int segment, int module) = 0;
    virtual void CloseDetachedViews(int segment, int module) = 0;
    virtual void OpenModuleView(int segment, int module, ViewKind kind, int subIndex) = 0;
    // A bus operation took the module out of the model (or moved it to another id): its project
    // tree item goes.
    virtual void RemoveTreeItem(int segment, int module) = 0;
    // Questions of the send-request thread: the call runs on the user-interface thread later.
    virtual void RunOnUserInterfaceThread(std::function<void()> call) = 0;
    // The busy window shows the text for that many ticks; an empty text hides it.
    virtual void ShowBusyText(const std::string& text, int ticks) = 0;
    // A component without id answered first in its segment while automatic programming is on:
    // it gets the next free id and the chosen template.
    virtual void DescribeNewModule(int segment) = 0;
    // A transponder code a module read (the telegram as received, 12 or 20 bytes long) for its view.
    virtual void TakeTransponderCode(int segment, int module, const std::array<std::uint8_t, 20>& telegram,
                                     int length) = 0;
    // The uses of a key for the key-target popup of the module's overview, when one is open.
    virtual void SetKeyTargetTexts(int segment, int module, int table, int key, const std::string& shortText,
                                   const std::string& longText) = 0;

    // ---- Bus menu entries after the connection manager changed the session (user-interface thread).
    // The bus entries as the connection now allows: on after a disconnect.
    virtual void EnableBusMenuEntries(bool on) = 0;
    // The module search and module read entries may be used again: a scan was cancelled.
    virtual void EnableScanMenuEntries() = 0;
};

// The program installs the FLTK one; tests install a recorder. nullptr removes it.
void SetUserInterface(UserInterface* ui);
bool UserInterfaceInstalled();

// The installed interface. With none installed every call is logged as an error, texts also go
// to standard error, questions answer -1 and calls meant for the user-interface thread run at once.
UserInterface& Ui();

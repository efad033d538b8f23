// viewsave.h — saving and closing views: the changed mark, the may-close query, the frame buttons, detached views and refreshes after bus work.
#pragma once

#include <cstdint>
#include <list>
#include <string>

class Fl_Widget;

void cb_savePoolWindow(Fl_Widget* button, void* view);
void cb_saveClosePoolWindow(Fl_Widget* button, void* view);
void cb_abortPoolWindow(Fl_Widget* button, void* view);

// The main window's save-view command.
void SaveFocusedPoolGroup();
// A pooled view of the module (-1: any module; segment -1 matches nothing) holds unstored edits.
bool HasChangedPoolGroup(int segment, int module);
// Closes the detached views of the module (-1 matches any); stops at the first that refuses.
void ClosePoolWindows(int segment, int module);
// Activates or deactivates pooled views of the module and reloads unchanged ones with new data.
void RefreshOpenPoolWindows(int segment, int module);
// Every module view: those of the module area are asked to close, then the detached ones,
// whatever the first answered.
void CloseAllModuleViews();
// Asks every changed module view, docked or detached, whether to store its edits, before the
// caller closes or reloads them; the views stay open, showing what their modules now hold.
// False when a view refused (its edits did not pass its check): the caller stops there.
bool QuerySaveChangedViews();
// A read of the module from the bus is about to show in its views: each changed one is asked
// first, so a store keeps the edits and a discard shows what was read.
void QuerySaveBeforeRead(int segment, int module);
// The project holds a change not yet saved: the model's unsaved flag and the title's mark.
void MarkProjectUnsaved();
// Every open module view, docked or detached, loads anew from the model.
void RefreshAllModuleViews();
// Clears the new-data flag of every module that an open view shows.
void ClearAllPgNewData();

// One comment a view changed in the model, as it was before, so a discard can restore it.
struct CommentUndoEntry {
    std::uint32_t viewKey = 0;
    std::uint8_t elementId = 0;   // 253: a group comment, kept in the segment's coupler module
    std::uint8_t sub = 0;
    std::string earlierText;
};
inline constexpr std::uint8_t kGroupCommentElement = 253;

std::list<CommentUndoEntry>& CommentUndoList();
// Finds the entry or appends it with the earlier text; the first text remembered wins.
CommentUndoEntry& AddCommentUndo(std::uint8_t elementId, std::uint8_t sub, std::uint32_t viewKey,
                                 const std::string& earlierText);

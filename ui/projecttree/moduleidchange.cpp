// moduleidchange.cpp — the module menu's id changes: a new id from the module dialog, and the two ways out of a serial number found under two ids.
#include "ui/projecttree/moduleidchange.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/logging.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/moduleflags.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "protocol/sendrequestkind.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/projecttree/moduleactions.h"
#include "ui/dialogs/moduledialogs.h"
#include "ui/projecttree/projecttree.h"
#include "ui/services/treerebuild.h"

namespace {

// Gives modules new ids, either to a value entered in the module dialog or to settle one serial
// number found under two ids. Online, the new id is stored as the module's pending id and a
// request for programming mode is posted with a reason code; the request itself does not carry the
// new id. Offline, or when the project is what has to give way, ChangeModuleId moves the record at
// once. The module's views are closed before its record moves, since they belong to the old id.
constexpr std::size_t kIdChangeNameBytes = 60;
constexpr std::size_t kIdChangeCommentBytes = 109;
constexpr std::uint8_t kChangeIdReason = 3;
constexpr std::uint8_t kNewOnlineIdReason = 4;
// Written as the pending id to take back a change that was begun; the dialog's new id is dropped
// this way when views stay open.
constexpr int kNoPendingId = 255;

// Asks about views with unstored edits; true when none of the module's views is left with any.
bool CloseViewsOfModule(int segment, int module)
{
    // The tabs may be absent, but pool windows exist apart from them and are closed either way.
    // The result is read after both steps, so edits the user chose to keep in either place count.
    if (KIVTabs* tabs = ModuleArea())
        tabs->CloseModuleViews(segment, module, false, kAllViewKinds);
    ClosePoolWindows(segment, module);
    return !HasChangedPoolGroup(segment, module);
}

// The reason tells the two callers apart: 3 for an id from the dialog, 4 for settling a double
// serial. The pending id must be set before this is posted.
void PostEnterProgMode(int segment, int module, std::uint8_t reason)
{
    SendRequestMailbox.Push({SendRequestKind::EnterProgMode,
                             static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module), reason, 0});
}

// Both ids of a double serial lose their rows and their double mark; the rows come back with the next rebuild.
void SetDoubleSerialApart(int segment, int first, int second)
{
    AllModuleData& model = LiveModel();
    for (const int id : {first, second}) {
        CloseViewsOfModule(segment, id);
        if (ProjectTree* tree = MainProjectTree())
            tree->RemoveModuleItem(segment, id);
        ClearModuleFlags(model, segment, id, ModuleFlag::kDoubleIdUnsettled);
    }
}

}  // namespace

// Nothing is stored until the dialog is accepted. After that the order matters: pending id and
// texts are set, views are closed, and only then is the bus asked or the record moved.
void cb_changeModuleId(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_changeModuleId");
    const ModuleAction action = ReadModuleAction(data);
    const int s = action.segment;
    const int m = action.module;
    AllModuleData& model = LiveModel();
    // This happens before the dialog opens, so the shared password flag stays cleared even when
    // the dialog is cancelled.
    if (GetModuleFlags(model, s, m, ModuleFlag::kPasswordQueried) != 0)
        model.ClearFlags(ModelFlag::kPasswordForAll);
    std::string name;
    std::string comment;
    GetModuleName(model, s, m, name);
    GetModuleComment(model, s, m, comment);
    // The limits count bytes: a comment of 130 bytes enters the dialog as its first 109, while
    // shorter texts pass unchanged.
    name = name.substr(0, kIdChangeNameBytes);
    comment = comment.substr(0, kIdChangeCommentBytes);
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, s, m);
    if (!identity.has_value())
        return;
    std::uint8_t newId = 0;
    if (!EditModuleProperties(*identity, s, m, newId, name, comment))
        return;
    SetPendingModuleId(model, s, m, newId);
    SetModuleName(model, s, m, name);
    SetModuleComment(model, s, m, comment);
    SetChangeStamp(model, s, m, false);
    // Edits a view keeps would otherwise be stored under the id the module leaves.
    if (!CloseViewsOfModule(s, m)) {
        SetPendingModuleId(model, s, m, kNoPendingId);
        return;
    }
    // Online, programming mode is requested even when the id stays the same. Offline there is
    // nothing to move in that case: with m = 12 and newId = 12 only the name and comment change.
    if (QueryConnected())
        PostEnterProgMode(s, m, kChangeIdReason);
    else if (newId != m)
        model.ChangeModuleId(s, m, newId);
    model.SetFlags(ModelFlag::kUnsaved);
    MarkMainWindowModified();
    RequestTreeRebuild();
}

// With id A = 12 and id B = 40, module 12 gets the pending id 40 and is then asked into
// programming mode. Both rows are dropped first, because either id may end up with different
// contents.
void cb_newOnlineId(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_newOnlineId");
    const ModuleAction action = ReadModuleAction(data);
    SetDoubleSerialApart(action.segment, action.module, action.argument);
    SetPendingModuleId(LiveModel(), action.segment, action.module, action.argument);
    if (QueryConnected())
        PostEnterProgMode(action.segment, action.module, kNewOnlineIdReason);
}

// With A = 12 and B = 40, the record at 12 becomes the record at 40. The read that follows must
// therefore address action.argument, not action.module, and it asks for a full read.
void cb_newOfflineId(Fl_Widget* widget, void* data)
{
    FILE_LOG->info("cb_newOfflineId");
    const ModuleAction action = ReadModuleAction(data);
    SetDoubleSerialApart(action.segment, action.module, action.argument);
    AllModuleData& model = LiveModel();
    model.ChangeModuleId(action.segment, action.module, action.argument);
    MarkModuleChanged(model, action.segment, -1);
    cb_readModule(widget, ModuleActionData(action.segment, action.argument, 0, true));
}

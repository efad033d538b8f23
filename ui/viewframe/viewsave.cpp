// viewsave.cpp — saving and closing views: the changed mark, the may-close query, the frame buttons, detached views and refreshes after bus work.
#include "ui/viewframe/viewsave.h"

#include <algorithm>
#include <vector>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/commentelementid.h"
#include "database/comments/commentaccess.h"
#include "database/modelflags.h"
#include "database/moduleflags.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/scrolltabs.h"
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewframetexts.h"
#include "ui/viewframe/viewpool.h"
#include "protocol/sendrequestitem.h"

#include <FL/Fl.H>

namespace {

constexpr std::size_t kMaxCommentBytes = 3100;

std::list<CommentUndoEntry> undoList;

bool MatchesWanted(int wanted, int value) { return wanted == -1 || wanted == value; }

void PostSyncAndSend(int segment, int module)
{
    SendRequestMailbox.Push(SendRequestItem{SendRequestKind::SyncAndSend, static_cast<std::uint8_t>(segment),
                                            static_cast<std::uint8_t>(module), 0, 0});
}

// A store takes what the number fields show: one still holding a partial number outside its
// range (the store came before the field was left) takes the range's nearer end first.
void KeepFieldsInRange(Fl_Group& group)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* field = dynamic_cast<KIVInput*>(child); field != nullptr && field->numeric)
            field->KeepInRange();
        else if (Fl_Group* inner = child->as_group())
            KeepFieldsInRange(*inner);
    }
}

// The store of the Save button, the save question's Yes and Ctrl+S: the view's edits go into
// its module, which is sent when online, and reach the module's other views; the project is
// marked modified. False, with the edits kept, when they fail the view's check (the view has
// said what is missing). The question's store logs its steps; the quick store of Ctrl+S shows
// the wait cursor instead.
bool StoreEdits(PoolGroup& view, bool quick)
{
    auto step = [&](const char* name) {
        if (!quick)
            FILE_LOG->info(name);
    };
    KeepFieldsInRange(view);
    step("CheckPlausibility");
    if (!view.CheckPlausibility())
        return false;
    step("SaveContent");
    view.SaveContent(false);
    if (quick)
        ShowWaitCursor();
    step("DiscardCommentChanges");
    view.DiscardCommentChanges(false);
    step("SendRequestInfo");
    if (QueryConnected())
        PostSyncAndSend(view.segment, view.module);
    step("refreshAllTabs");
    if (KIVTabs* area = ModuleArea())
        area->refreshAllTabs(view.segment, view.module);
    step("RefreshOpenPoolWindows");
    RefreshOpenPoolWindows(view.segment, view.module);
    step("ClearAllPgNewData");
    ClearAllPgNewData();
    step("MarkProjectUnsaved");
    MarkProjectUnsaved();
    step("SaveFinished");
    return true;
}

PoolGroup* ViewOfButton(void* data) { return static_cast<PoolGroup*>(data); }

// The pooled views that match, as they are now: asking one may reload others, never remove them.
std::vector<std::uint32_t> ChangedViewKeys(int segment, int module)
{
    std::vector<std::uint32_t> keys;
    for (const PoolEntry& entry : ViewPool())
        if (entry.view != nullptr && entry.view->changed && MatchesWanted(segment, entry.view->segment) &&
            MatchesWanted(module, entry.view->module))
            keys.push_back(entry.key);
    return keys;
}

// Asks each changed view of the module (-1 any); an allowed view shows its module again, so a
// discarded edit is gone from the screen too. False when a view refused.
bool AskAndReload(int segment, int module)
{
    for (const std::uint32_t key : ChangedViewKeys(segment, module)) {
        PoolGroup* view = FindPoolGroupByKey(key);
        if (view == nullptr || !view->changed)
            continue;
        if (!view->QuerySave(1, 0))
            return false;
        view->Reload();
    }
    return true;
}

}  // namespace

void MarkProjectUnsaved()
{
    LiveModel().SetFlags(ModelFlag::kUnsaved);
    Ui().MarkProjectChanged(true);
}

void PoolGroup::SetChanged(bool nowChanged)
{
    changed = nowChanged;
    if (auto* window = dynamic_cast<PoolWindow*>(parent())) {
        window->copy_label(GetTitle().c_str());
    } else if (auto* tabs = dynamic_cast<KIVTabs*>(parent())) {
        copy_label(KIVTabs::ViewTabLabel(title, changed).c_str());
        // An edited preview stays open beside the next preview.
        if (changed)
            tabs->ClearPreview(this);
        tabs->redraw();
    }
    MarkModuleChanged(LiveModel(), segment, module);
}

bool PoolGroup::InTabArea() const { return dynamic_cast<Fl_Scroll_Tabs*>(parent()) != nullptr; }

bool PoolGroup::Close(int ask, int answer)
{
    if (auto* window = dynamic_cast<PoolWindow*>(parent()))
        return window->CloseIfAllowed(ask, answer);
    if (auto* tabs = dynamic_cast<Fl_Scroll_Tabs*>(parent()))
        return tabs->CloseTab(this, ask, answer);
    return false;
}

void PoolGroup::Reload() { Load(segment, module, subIndex, kViewLoadOwn); }

bool PoolGroup::QuerySave(int ask, int answer)
{
    if (!changed)
        return true;
    if (ask != 0) {
        std::string heading = GetTitle();
        if (heading.ends_with('*'))
            heading.pop_back();
        answer = Ui().ShowQuestion(heading, LangText(Text::kSaveChanges),
                                   {LangText(Text::kYes), LangText(Text::kNo), LangText(Text::kCancel)}, 0);
        // Cancel, the close box and Escape keep the edits, and the caller stops with them.
        if (answer != 0 && answer != 1) {
            if (Fl::event_key() == FL_Escape)
                IgnoreNextEscape();  // the key's release must not ask again
            return false;
        }
    }
    if (answer != 0) {
        DiscardCommentChanges(true);
        SetChanged(false);
        return true;
    }
    return StoreEdits(*this, false);
}

void PoolGroup::Save()
{
    if (changed)
        StoreEdits(*this, true);
}

void PoolGroup::ReloadIfNewData()
{
    if (!changed && GetModuleFlags(LiveModel(), segment, module, ModuleFlag::kNewData) != 0)
        Reload();
}

void PoolGroup::RememberComment(int elementKind, int n, int a, int b, int c)
{
    const CommentElementId element = EncodeCommentElementId(elementKind, n, a, b, c);
    const std::uint32_t key = PoolKey();
    const bool known = std::any_of(undoList.begin(), undoList.end(), [&](const CommentUndoEntry& e) {
        return e.viewKey == key && e.elementId == element.id && e.sub == element.second;
    });
    if (known)
        return;
    std::string text;
    GetCommentById(LiveModel(), segment, module, element.id, element.second, text);
    if (text.size() > kMaxCommentBytes)
        text.resize(kMaxCommentBytes);
    undoList.push_back({key, element.id, element.second, text});
}

void PoolGroup::DiscardCommentChanges(bool restore)
{
    const std::uint32_t key = PoolKey();
    AllModuleData& model = LiveModel();
    for (auto it = undoList.begin(); it != undoList.end();) {
        if (it->viewKey != key) {
            ++it;
            continue;
        }
        if (restore) {
            const int owner = it->elementId == kGroupCommentElement ? GetSegmentCouplerId(model, segment) : module;
            SetCommentById(model, segment, owner, it->elementId, it->sub, it->earlierText);
        }
        it = undoList.erase(it);
    }
}

std::list<CommentUndoEntry>& CommentUndoList() { return undoList; }

CommentUndoEntry& AddCommentUndo(std::uint8_t elementId, std::uint8_t sub, std::uint32_t viewKey,
                                 const std::string& earlierText)
{
    for (CommentUndoEntry& entry : undoList)
        if (entry.viewKey == viewKey && entry.elementId == elementId && entry.sub == sub)
            return entry;
    undoList.push_back({viewKey, elementId, sub, earlierText});
    return undoList.back();
}

void cb_savePoolWindow(Fl_Widget*, void* data)
{
    PoolGroup* view = ViewOfButton(data);
    FILE_LOG->info("cb_savePoolWindow {:d}", view->kind);
    view->QuerySave(0, 0);
}

void cb_saveClosePoolWindow(Fl_Widget*, void* data)
{
    PoolGroup* view = ViewOfButton(data);
    FILE_LOG->info("cb_saveClosePoolWindow {:d}", view->kind);
    view->Close(0, 0);
}

void cb_abortPoolWindow(Fl_Widget*, void* data)
{
    PoolGroup* view = ViewOfButton(data);
    FILE_LOG->info("cb_abortPoolWindow {:d}", view->kind);
    view->Close(0, 1);
}

void SaveFocusedPoolGroup()
{
    PoolGroup* view = CurrentView() != nullptr ? CurrentView() : FindPoolGroupOf(Fl::focus());
    if (view == nullptr) {
        Ui().ShowMessageBox(MessageKind::Information, LangText(Text::kNoViewIsOpen), "");
        return;
    }
    view->Save();
}

bool HasChangedPoolGroup(int segment, int module)
{
    if (segment == -1)
        return false;
    return std::any_of(ViewPool().begin(), ViewPool().end(), [&](const PoolEntry& entry) {
        return entry.view != nullptr && entry.view->segment == segment && MatchesWanted(module, entry.view->module) &&
               entry.view->changed;
    });
}

void ClosePoolWindows(int segment, int module)
{
    for (;;) {
        PoolWindow* window = nullptr;
        for (const PoolEntry& entry : ViewPool()) {
            PoolGroup* view = entry.view;
            if (view != nullptr && MatchesWanted(segment, view->segment) && MatchesWanted(module, view->module))
                if ((window = dynamic_cast<PoolWindow*>(view->parent())) != nullptr)
                    break;
        }
        if (window == nullptr || !window->CloseIfAllowed())
            return;
    }
}

void RefreshOpenPoolWindows(int segment, int module)
{
    for (const PoolEntry& entry : ViewPool())
        if (entry.view != nullptr && MatchesWanted(segment, entry.view->segment) && MatchesWanted(module, entry.view->module))
            RefreshViewState(entry.view);
}

void CloseAllModuleViews()
{
    if (KIVTabs* area = ModuleArea())
        area->CloseModuleViews(-1, -1, false, kAllViewKinds);
    ClosePoolWindows(-1, -1);
}

bool QuerySaveChangedViews() { return AskAndReload(-1, -1); }

void QuerySaveBeforeRead(int segment, int module) { AskAndReload(segment, module); }

void RefreshAllModuleViews()
{
    if (KIVTabs* area = ModuleArea())
        area->refreshAllTabs(-1, -1);
    RefreshOpenPoolWindows(-1, -1);
}

void ClearAllPgNewData()
{
    if (KIVTabs* area = ModuleArea())
        for (int i = 0; i < area->children(); ++i)
            if (auto* group = dynamic_cast<Fl_Group*>(area->child(i)))
                for (int k = 0; k < group->children(); ++k)
                    if (auto* view = dynamic_cast<PoolGroup*>(group->child(k)))
                        ClearModuleFlags(LiveModel(), view->segment, view->module, ModuleFlag::kNewData);
    for (const PoolEntry& entry : ViewPool())
        if (entry.view != nullptr)
            ClearModuleFlags(LiveModel(), entry.view->segment, entry.view->module, ModuleFlag::kNewData);
}

// viewstore.cpp — one store of a module view: into its own module or into the clipboard module.
#include "ui/viewframe/viewstore.h"

#include "database/allmoduledata.h"
#include "database/comments/commentaccess.h"
#include "database/segmentdata.h"
#include "ui/viewframe/poolgroup.h"

ViewStore::ViewStore(PoolGroup& view, bool toClipboard)
    : view_(view),
      model_(LiveModel()),
      toClipboard_(toClipboard),
      segment_(toClipboard ? kPseudoSegmentId : view.segment),
      module_(toClipboard ? kViewClipboardModuleId : view.module)
{
}

void ViewStore::Comment(int kind, int number, int sub, std::string_view text)
{
    if (toClipboard_)
        SetElementComment(model_, segment_, module_, kind, number, sub, text);
}

void ViewStore::SubComment(int kind, int table, int key, int slot, int command, std::string_view text)
{
    if (toClipboard_)
        SetSubElementComment(model_, segment_, module_, kind, table, key, slot, command, text);
}

AllModuleData& ViewStore::ScratchOfOwnModule() const
{
    // The view frame stores on the user-interface thread only, so one scratch model serves.
    static AllModuleData scratch;
    scratch.CreateSegment(segment_, 0);
    auto scratchLock = scratch.Lock();
    ModuleData* copy = scratch.CreateModuleUnlocked(segment_, module_);
    auto lock = model_.Lock();
    if (const ModuleData* own = model_.GetModuleUnlocked(segment_, module_); own != nullptr && copy != nullptr) {
        copy->identity = own->identity;
        copy->flags = own->flags;
        copy->items = own->items;
    }
    return scratch;
}

void ViewStore::Finish()
{
    // The frame's mark itself: what a view does when its edits are dropped is no part of a store.
    if (!toClipboard_)
        view_.PoolGroup::SetChanged(false);
}

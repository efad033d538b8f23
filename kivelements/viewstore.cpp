// viewstore.cpp — one store of a module view: into its own module or into the clipboard module.
#include "kivelements/viewstore.h"

#include "database/modelcomments.h"
#include "kivelements/poolgroup.h"

ViewStore::ViewStore(PoolGroup& view, bool toClipboard)
    : view_(view),
      model_(LiveModel()),
      toClipboard_(toClipboard),
      segment_(toClipboard ? kViewClipboardSegment : view.segment),
      module_(toClipboard ? 0 : view.module)
{
}

void ViewStore::Comment(int kind, int number, int sub, std::string_view text)
{
    if (toClipboard_)
        SetElementComment(model_, segment_, module_, kind, number, sub, text);
}

void ViewStore::Finish()
{
    // The frame's mark itself: what a view does when its edits are dropped is no part of a store.
    if (!toClipboard_)
        view_.PoolGroup::SetChanged(false);
}

// viewrowcallback.h — a widget callback that hands the row its data names to a member of the view
// holding the widget.
#pragma once

#include <FL/Fl_Widget.H>

#include "kivelements/poolgroup.h"
#include "ui/kit/callbackindex.h"

// Nothing happens for a widget outside a view of that kind (a view being taken down).
template <typename View, void (View::*Member)(int)>
void ViewRowCallback(Fl_Widget* widget, void* data)
{
    if (auto* view = dynamic_cast<View*>(FindPoolGroupOf(widget)))
        (view->*Member)(DataAsIndex(data));
}

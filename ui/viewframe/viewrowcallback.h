// viewrowcallback.h — widget callbacks that hand over to a member of the view holding the widget:
// the row the widget's data names, the widget itself, or nothing.
#pragma once

#include <type_traits>

#include <FL/Fl_Widget.H>

#include "ui/viewframe/poolgroup.h"
#include "ui/kit/callbackindex.h"

namespace viewcallback {

// The widget type a member takes by reference, first of its parameters.
template <typename Member>
struct WidgetOf;
template <typename Result, typename View, typename Widget, typename... Rest>
struct WidgetOf<Result (View::*)(Widget&, Rest...)> {
    using Type = Widget;
};

}  // namespace viewcallback

// The view of that kind among the widget and its parents; null outside one (a view being taken down).
template <typename View>
View* ViewAround(Fl_Widget* widget)
{
    return dynamic_cast<View*>(FindPoolGroupOf(widget));
}

// Member(int row) or Member(Widget&, int row): the row is the widget's callback data.
template <typename View, auto Member>
void ViewRowCallback(Fl_Widget* widget, void* data)
{
    View* view = ViewAround<View>(widget);
    if (view == nullptr)
        return;
    if constexpr (std::is_invocable_v<decltype(Member), View&, int>) {
        (view->*Member)(DataAsIndex(data));
    } else {
        using Widget = typename viewcallback::WidgetOf<decltype(Member)>::Type;
        (view->*Member)(*static_cast<Widget*>(widget), DataAsIndex(data));
    }
}

// Member() or Member(Widget&): the widget's callback data is not the view's.
template <typename View, auto Member>
void ViewCallback(Fl_Widget* widget, void*)
{
    View* view = ViewAround<View>(widget);
    if (view == nullptr)
        return;
    if constexpr (std::is_invocable_v<decltype(Member), View&>) {
        (view->*Member)();
    } else {
        using Widget = typename viewcallback::WidgetOf<decltype(Member)>::Type;
        (view->*Member)(*static_cast<Widget*>(widget));
    }
}

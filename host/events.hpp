// Translation of one X event into calls on the view registered for its
// window. Internal to host/; UI thread only.
#pragma once

#include <X11/Xlib.h>

namespace cycfi::elements {

// Handles one event and polls the view it went to (unless the event closed
// that view's window). Events for windows without a view are ignored.
void dispatch_event(XEvent& event);

// Closes the window of a view in the order the close protocol needs:
// drawing objects, hover, registry, input context, on_close, X window (unless
// `x_window_gone`: another client destroyed it already).
class base_view;
void close_view_window(base_view& view, bool x_window_gone = false);

}  // namespace cycfi::elements

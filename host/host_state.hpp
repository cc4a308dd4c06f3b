// The host's process-wide X11 state and the records behind windows and views.
// Internal to host/: this is the one header outside the X11 sources that
// names Xlib types, and the element library never includes it.
#pragma once

#include "host/base_view.hpp"
#include "host/window.hpp"

#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace cycfi::elements {

// One per open window's view; owned by the host, freed by the window's close
// or by the view's destruction, whichever comes first.
struct host_view_record {
   Window x_window = 0;
   // The view draws into a pixmap of its own, which is then copied to the
   // window whole: the drawing never asks anything of the window, which
   // another client may destroy at any time (see with_live_window).
   Pixmap back_buffer = 0;
   GC copy_gc = nullptr;
   cairo_surface_t* surface = nullptr;  // on the back buffer
   cairo_t* context = nullptr;
   int buffer_width = 0;
   int buffer_height = 0;
   // The window's size as the server last reported it (at the attach, and
   // in each ConfigureNotify), or as the program last set it.
   int width = 0;
   int height = 0;
   Window root = 0;  // of the window's screen: the back buffer is made on it
   Visual* visual = nullptr;
   int depth = 0;
   unsigned cursor_shape = 0;  // X cursor-font glyph, 0 while none set
   std::uint32_t last_click_time = 0;
   int click_count = 0;
   std::unordered_map<std::int16_t, int> key_states;  // code -> 0 up, 1 down
   XIC input_context = nullptr;                       // null when no input method could be opened
   window* win = nullptr;  // not owned; cleared when the window object dies
};

struct host_window_record {
   Window x_window = 0;
   window* owner = nullptr;
   host_view_record* view = nullptr;  // the attached view's record, if any
   bool closed = false;               // the X window was destroyed by a close
};

// A float size converted to an X dimension: truncated, and kept inside the
// protocol's 16-bit range (a zero or negative size is a protocol error).
unsigned to_x_dimension(float size);

// Maps each open X window to the view drawing in it (not owned).
using view_registry = std::unordered_map<Window, base_view*>;

// The registry lives on the heap and is only emptied at exit, never freed,
// so a view destroyed by a late static destructor can still unregister.
view_registry& window_registry();

// The display named by the environment, or null when none could be opened.
// Never closed. UI thread only.
Display* process_display();

// The error code of the last X protocol error, 0 when none was seen.
extern unsigned char last_x_error;

// The view record under the pointer, or null.
extern host_view_record* hovered_view;

// Gives the loop access to the protected redraw of a view.
struct host_access {
   static void redraw(base_view& view, rect area) { view.host_redraw(area); }
};

// Sets the loop's run flag again. The program stops its loop once; a test
// process runs it once per scenario.
void rearm_app();

// Sends `requests` (which must not wait for anything but the server) only
// if the window still exists, and so that they all reach it before another
// client can destroy it. Returns whether they were sent. UI thread only; the
// window's StructureNotify events must be selected.
bool with_live_window(Display* display, Window w, std::function<void()> const& requests);

// Releases a view record's drawing objects and input context and takes it out
// of the registry and the hover state. Leaves the X window alone.
void release_view_record(host_view_record* record);

}  // namespace cycfi::elements

// The host's process-wide X11 state, made during static initialisation in
// this order: the window registry, the display connection, then the
// text-measurement context.
#include "host/host_state.hpp"
#include "host/measure_state.hpp"

#include <cstdlib>

namespace cycfi::elements {

host_view_record* hovered_view = nullptr;

namespace {

// Xlib's default handler ends the process on any protocol error, such as a
// request for a window that another client already destroyed. One failed
// request is not worth the program: note it and carry on.
int note_x_error(Display*, XErrorEvent* error)
{
   last_x_error = error->error_code;
   return 0;
}

}  // namespace

unsigned char last_x_error = 0;

namespace {

// An XCheckIfEvent predicate that takes nothing from the queue: it only
// notes a DestroyNotify for the window it is given (cleared to None).
Bool note_destroy(Display*, XEvent* event, XPointer window)
{
   auto* w = reinterpret_cast<Window*>(window);
   if (event->type == DestroyNotify && event->xdestroywindow.window == *w)
      *w = None;
   return False;
}

}  // namespace

// Xlib only buffers requests, and the server runs other clients' requests
// between ours in any order: a window that existed when the program last
// asked may be gone before the buffer reaches the server, and each request
// on it then fails (the longer the program takes between asking and
// flushing, the likelier). While the server is grabbed it runs no other
// client's request; a sync then brings in every event it sent before the
// grab, so the window is alive exactly when no DestroyNotify for it is
// queued, and stays so until the ungrab, after the requests.
bool with_live_window(Display* display, Window w, std::function<void()> const& requests)
{
   XGrabServer(display);
   XSync(display, False);
   Window probe = w;
   XEvent unused;
   XCheckIfEvent(display, &unused, note_destroy, reinterpret_cast<XPointer>(&probe));
   bool alive = probe != None;
   if (alive)
      requests();
   XUngrabServer(display);
   XFlush(display);
   return alive;
}

unsigned to_x_dimension(float size)
{
   if (!(size >= 1))  // also catches NaN
      return 1;
   if (size >= 65535)
      return 65535;
   return static_cast<unsigned>(size);
}

view_registry& window_registry()
{
   static view_registry* registry = [] {
      auto* r = new view_registry;
      r->max_load_factor(1.0f);
      // Emptied at exit; the map itself stays so late unregistering is safe.
      std::atexit([] { window_registry().clear(); });
      return r;
   }();
   return *registry;
}

Display* process_display()
{
   static Display* display = [] {
      Display* d = XOpenDisplay(nullptr);
      if (d)
         XSetErrorHandler(note_x_error);
      return d;
   }();
   return display;
}

namespace {

// Forces the state into being before main, in the order above.
struct host_state_init {
   host_state_init()
   {
      window_registry();
      process_display();
      make_measure_context();
   }
} const host_state_init_instance;

}  // namespace

}  // namespace cycfi::elements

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

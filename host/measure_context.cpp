// The text-measurement context: a cairo recording surface without extents and
// a context on it, made before main and destroyed last at exit, after the
// font loader has released its faces.
#include "host/measure_context.hpp"
#include "host/measure_state.hpp"

namespace cycfi::elements {

namespace {

std::mutex measure_mutex;

struct measure_state {
   cairo_surface_t* surface;
   cairo_t* context;

   measure_state()
      : surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)),
        context(cairo_create(surface))
   {}

   // destroy_measure_context
   ~measure_state()
   {
      cairo_surface_destroy(surface);
      cairo_destroy(context);
   }
};

}  // namespace

cairo_t* make_measure_context()
{
   static measure_state state;
   return state.context;
}

measure_context_lock::measure_context_lock()
   : lock_(measure_mutex), context_(make_measure_context())
{}

}  // namespace cycfi::elements

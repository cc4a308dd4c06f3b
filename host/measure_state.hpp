// Internal to host/: creates the measurement context (first call) and
// returns it. Called during static initialisation, after the display.
#pragma once

#include <cairo.h>

namespace cycfi::elements {

cairo_t* make_measure_context();

}  // namespace cycfi::elements

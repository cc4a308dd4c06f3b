// The X cursors of the pointer shapes: each shape is created once per display
// connection, on first use, and freed when that connection closes. Changing
// the shape of a window then only points it at a cursor that exists.
// Internal to host/; called on the thread that uses the display.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace cycfi::elements {

// The cursor of the X cursor-font glyph on this display: the same id for the
// same glyph for as long as the connection is open.
Cursor shape_cursor(Display* display, unsigned glyph);

// How many cursors the cache holds for this display (0 once it has closed).
std::size_t cached_cursor_count(Display* display);

}  // namespace cycfi::elements

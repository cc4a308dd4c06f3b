#include "host/screen.hpp"

#include <X11/Xlib.h>

namespace cycfi::elements {

int default_screen_height()
{
   // A connection of its own: the process display belongs to the UI thread.
   Display* display = XOpenDisplay(nullptr);
   if (!display)
      return 0;
   int height = DisplayHeight(display, DefaultScreen(display));
   XCloseDisplay(display);
   return height;
}

}  // namespace cycfi::elements

#include "host/cursors.hpp"

#include <unordered_map>

// XESetCloseDisplay. Included after the standard headers: it defines min
// and max as macros.
#include <X11/Xlibint.h>

namespace cycfi::elements {

namespace {

using glyph_cursors = std::unordered_map<unsigned, Cursor>;

// The cursors of each open display connection. A closed Display's address
// may be handed out again by the next XOpenDisplay, so the entry must go
// with the connection, or a new connection would be given ids it does not
// own.
std::unordered_map<Display*, glyph_cursors>& cursors_by_display()
{
   static auto* cache = new std::unordered_map<Display*, glyph_cursors>;
   return *cache;
}

// Xlib calls this from XCloseDisplay while the connection still works, so
// the cursors are freed by the client that made them.
int release_display_cursors(Display* display, XExtCodes*)
{
   auto& cache = cursors_by_display();
   if (auto it = cache.find(display); it != cache.end()) {
      for (auto const& [glyph, cursor] : it->second)
         XFreeCursor(display, cursor);
      cache.erase(it);
   }
   return 0;
}

}  // namespace

Cursor shape_cursor(Display* display, unsigned glyph)
{
   auto& cache = cursors_by_display();
   auto entry = cache.find(display);
   if (entry == cache.end()) {
      // A private extension record only to be told of the close.
      XExtCodes* codes = XAddExtension(display);
      if (!codes)
         return None;  // out of memory: the window keeps its cursor
      XESetCloseDisplay(display, codes->extension, release_display_cursors);
      entry = cache.emplace(display, glyph_cursors{}).first;
   }
   auto& cursors = entry->second;
   if (auto it = cursors.find(glyph); it != cursors.end())
      return it->second;
   Cursor cursor = XCreateFontCursor(display, glyph);
   if (cursor != None)  // no cursor font: asked again next time
      cursors.emplace(glyph, cursor);
   return cursor;
}

std::size_t cached_cursor_count(Display* display)
{
   auto& cache = cursors_by_display();
   auto it = cache.find(display);
   return it == cache.end() ? 0 : it->second.size();
}

}  // namespace cycfi::elements

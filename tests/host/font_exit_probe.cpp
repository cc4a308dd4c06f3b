// Loads an embedded and a system font, drops its own references and exits,
// counting the FreeType releases on the way out: the two cached faces must
// be closed before the library is, and none after it.
#include "host/font_loader.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {
int faces_closed = 0;
bool library_closed = false;
}  // namespace

extern "C" {
FT_Error __real_FT_Done_Face(FT_Face face);
FT_Error __real_FT_Done_FreeType(FT_Library library);

FT_Error __wrap_FT_Done_Face(FT_Face face)
{
   if (library_closed)
      std::printf("face closed after the library\n");
   else
      ++faces_closed;
   return __real_FT_Done_Face(face);
}

FT_Error __wrap_FT_Done_FreeType(FT_Library library)
{
   std::printf("faces closed before the library: %d\n", faces_closed);
   std::fflush(stdout);
   library_closed = true;
   return __real_FT_Done_FreeType(library);
}
}

int main()
{
   bool loaded =
      cycfi::elements::load_font({"Roboto"}) && cycfi::elements::load_font({"DejaVu Sans", 12, 70});
   std::printf(loaded ? "loaded\n" : "not loaded\n");
   std::fflush(stdout);
   return 0;
}

// Loads an embedded and a system font, drops its own references and exits,
// printing each FreeType release it sees on the way out: the cached faces
// must be closed before the library is.
#include "host/font_loader.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

extern "C" {
FT_Error __real_FT_Done_Face(FT_Face face);
FT_Error __real_FT_Done_FreeType(FT_Library library);

FT_Error __wrap_FT_Done_Face(FT_Face face) {
   std::printf("face %s\n", face->family_name);
   return __real_FT_Done_Face(face);
}

FT_Error __wrap_FT_Done_FreeType(FT_Library library) {
   std::printf("library\n");
   return __real_FT_Done_FreeType(library);
}
}

int main() {
   bool loaded = cycfi::elements::load_font({"Roboto"}) &&
                 cycfi::elements::load_font({"DejaVu Sans", 12, 70});
   std::printf(loaded ? "loaded\n" : "not loaded\n");
   return 0;
}

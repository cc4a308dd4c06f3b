// Fonts for the toolkit: the families compiled into the program first, then
// the fonts fontconfig lists. Faces live in one process-wide cache, so each
// font file is read and parsed once. Any thread.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace cycfi::elements {

struct font_request {
   std::string families;  // one family, or several separated by commas
   float size = 14;
   std::uint8_t weight = 40;   // 40 regular, 70 bold
   std::uint8_t slant = 0;     // 0 upright, 90 italic, 100 oblique
   std::uint8_t stretch = 50;  // 50 normal
};

// A cairo font face and the size it is drawn at. Holds one counted reference
// to the face (none when no font was found); copying adds one. Any thread.
class loaded_font {
public:
   loaded_font() = default;
   loaded_font(cairo_font_face_t* face, float size) : face_(face), size_(size) {}
   loaded_font(loaded_font const& other);
   loaded_font(loaded_font&& other) noexcept;
   loaded_font& operator=(loaded_font other) noexcept;
   ~loaded_font();

   cairo_font_face_t* face() const { return face_; }
   float size() const { return size_; }
   explicit operator bool() const { return face_ != nullptr; }

   // Hands the face's reference to the caller, who must destroy it.
   cairo_font_face_t* release();

private:
   cairo_font_face_t* face_ = nullptr;
   float size_ = 0;
};

// Resolves a request. An embedded family gets its one face whatever the
// weight, slant and stretch. A family found nowhere gives a font without a
// face, not an error. Throws std::runtime_error when fontconfig cannot be
// initialised or cannot list the fonts (only for families not embedded).
loaded_font load_font(font_request const& request);

}  // namespace cycfi::elements

// Font descriptions and the font object the library draws with. Every face
// comes from the host's font loader through font::font, the one place that
// knows where faces come from.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace cycfi::elements {

// What the theme asks for: family (or comma-separated families), size in
// pixels and the loader's weight / slant / stretch scales (40 regular,
// 70 bold; 0 upright; 50 normal).
struct font_descr {
   std::string families;
   float size = 14;
   std::uint8_t weight = 40;
   std::uint8_t slant = 0;
   std::uint8_t stretch = 50;

   font_descr with_size(float s) const
   {
      font_descr d = *this;
      d.size = s;
      return d;
   }
};

// A cairo font face with the size it is drawn at. Holds one counted
// reference to the face; copying adds one. A font without a face (family
// not found) draws nothing and measures zero. Any thread.
class font {
public:
   font() = default;
   explicit font(font_descr const& descr);
   font(font const& other);
   font(font&& other) noexcept;
   font& operator=(font other) noexcept;
   ~font();

   cairo_font_face_t* face() const { return face_; }
   float size() const { return size_; }
   explicit operator bool() const { return face_ != nullptr; }

private:
   cairo_font_face_t* face_ = nullptr;
   float size_ = 0;
};

}  // namespace cycfi::elements

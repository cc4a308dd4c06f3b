#include "elements/font.hpp"

#include "host/font_loader.hpp"

#include <exception>
#include <utility>

namespace cycfi::elements {

// The one place where the library gets its faces: the host's font loader,
// which prefers the fonts compiled into the program.
font::font(font_descr const& descr) : size_(descr.size)
{
   try {
      loaded_font f =
         load_font({descr.families, descr.size, descr.weight, descr.slant, descr.stretch});
      face_ = f.release();
   } catch (std::exception const&) {
      // Fontconfig could not be used for a family that is not embedded:
      // the font has no face and draws nothing, as for a missing family.
      face_ = nullptr;
   }
}

font::font(font const& other)
   : face_(other.face_ ? cairo_font_face_reference(other.face_) : nullptr), size_(other.size_)
{}

font::font(font&& other) noexcept : face_(std::exchange(other.face_, nullptr)), size_(other.size_)
{}

font& font::operator=(font other) noexcept
{
   std::swap(face_, other.face_);
   std::swap(size_, other.size_);
   return *this;
}

font::~font()
{
   if (face_)
      cairo_font_face_destroy(face_);
}

}  // namespace cycfi::elements

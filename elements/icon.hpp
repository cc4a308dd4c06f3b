// An icon: one glyph of the icon font, chosen by code point, drawn at the
// theme's icon size times a factor.
#pragma once

#include "elements/element.hpp"
#include "elements/font.hpp"
#include "elements/theme.hpp"

#include <cstdint>

namespace cycfi::elements {

class icon : public element {
public:
   explicit icon(std::uint32_t code, float size = 1.0f);

   view_limits limits(basic_context const& ctx) const override;
   void draw(context const& ctx) override;

   std::uint32_t code() const { return code_; }
   icon& color(elements::color c);

private:
   std::uint32_t code_;
   float size_;
   elements::color color_;
   font font_;
};

// Draws the glyph of an icon centred in r (used by icon buttons too).
void draw_icon(canvas& cnv, rect r, std::uint32_t code, float size, color c);

}  // namespace cycfi::elements

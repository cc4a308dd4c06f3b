/*
 * Paints plain surfaces: each draw builds a path from ctx.bounds, sets a style on the canvas and
 * fills or strokes it. Colours and sizes come from the element or are read from the theme at draw
 * time. Paint order matters, since later shapes cover earlier ones.
 */
#include "elements/box.hpp"

namespace cycfi::elements {

void box_element::draw(context const& ctx)
{
   auto& cnv = ctx.canvas;
   cnv.begin_path();
   cnv.add_rect(ctx.bounds);
   cnv.fill_style(color_);
   cnv.fill();
}

void rbox_element::draw(context const& ctx)
{
   auto& cnv = ctx.canvas;
   cnv.begin_path();
   cnv.add_round_rect(ctx.bounds, radius_);
   cnv.fill_style(color_);
   cnv.fill();
}

void panel::draw(context const& ctx)
{
   auto const& t = get_theme();
   auto& cnv = ctx.canvas;
   rect b = ctx.bounds;

   // A soft shadow first, so the panel stands off what lies under it.
   for (int i = 3; i >= 1; --i) {
      cnv.begin_path();
      // The layers shrink as i falls: i = 3 spans left - 1 to right + 5, i = 1 spans left + 1 to
      // right + 3, so their overlap darkens inwards.
      cnv.add_round_rect({b.left - i + 2, b.top - i + 3, b.right + i + 2, b.bottom + i + 3},
                         t.panel_corner_radius + i);
      cnv.fill_style(rgba(0, 0, 0, 0.10f));
      cnv.fill();
   }
   cnv.begin_path();
   cnv.add_round_rect(b, t.panel_corner_radius);
   cnv.fill_style(t.panel_color.opacity(opacity_));
   // Keeps the path, so the stroke below follows the same outline.
   cnv.fill_preserve();
   cnv.stroke_style(t.frame_color.opacity(0.25f));
   cnv.line_width(1);
   cnv.stroke();
}

void frame::draw(context const& ctx)
{
   auto const& t = get_theme();
   auto& cnv = ctx.canvas;
   // Half-pixel inset keeps a 1-pixel line on whole pixels (crisp).
   rect b = ctx.bounds;
   float h = t.frame_stroke_width / 2;
   cnv.begin_path();
   cnv.add_round_rect({b.left + h, b.top + h, b.right - h, b.bottom - h}, t.frame_corner_radius);
   cnv.stroke_style(t.frame_color);
   cnv.line_width(t.frame_stroke_width);
   cnv.stroke();
}

}  // namespace cycfi::elements

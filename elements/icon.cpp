#include "elements/icon.hpp"

#include "elements/utf8.hpp"

#include <cairo.h>
#include <cmath>
#include <map>

namespace cycfi::elements {
namespace {

// Icons are drawn often at a handful of sizes: keep one font per size.
font const& icon_font(float size)
{
   thread_local std::map<float, font> fonts;
   auto it = fonts.find(size);
   if (it == fonts.end())
      it =
         fonts
            .emplace(size, font(get_theme().icon_font.with_size(get_theme().icon_font.size * size)))
            .first;
   return it->second;
}

}  // namespace

icon::icon(std::uint32_t code, float size)
   : code_(code), size_(size), color_(get_theme().icon_color), font_(icon_font(size))
{}

view_limits icon::limits(basic_context const&) const
{
   float s = std::ceil(get_theme().icon_font.size * size_);
   return {{s, s}, {s, s}};
}

void icon::draw(context const& ctx)
{
   rect b = ctx.bounds;
   float s = get_theme().icon_font.size * size_;
   // The icon's own square at the top left of its bounds.
   draw_icon(ctx.canvas, {b.left, b.top, b.left + s, b.top + s}, code_, size_,
             is_enabled() ? color_ : color_.opacity(color_.alpha * 0.45f));
}

icon& icon::color(elements::color c)
{
   color_ = c;
   return *this;
}

void draw_icon(canvas& cnv, rect r, std::uint32_t code, float size, color c)
{
   font const& f = icon_font(size);
   if (!f)
      return;
   cairo_t* cr = cnv.cairo_context();
   std::string glyph = utf8::encode(code);
   cnv.font(f);
   cairo_text_extents_t te;
   cairo_text_extents(cr, glyph.c_str(), &te);
   // Centre the glyph's ink box in r.
   double x = r.left + (r.width() - te.width) / 2 - te.x_bearing;
   double y = r.top + (r.height() - te.height) / 2 - te.y_bearing;
   cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
   cairo_move_to(cr, std::round(x), std::round(y));
   cairo_show_text(cr, glyph.c_str());
   cairo_new_path(cr);
}

}  // namespace cycfi::elements

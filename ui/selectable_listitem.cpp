/*
 * The theme is fetched on every draw, so a row stores no colours or font of its own.
 */
#include "ui/selectable_listitem.hpp"

#include "elements/canvas.hpp"
#include "elements/context.hpp"
#include "elements/font.hpp"
#include "elements/theme.hpp"

void selectable_listitem::draw(el::context const& ctx)
{
   auto& cnv = ctx.canvas;
   auto const& theme = el::get_theme();
   auto const& b = ctx.bounds;
   cnv.save();
   if (selected_) {
      cnv.begin_path();
      cnv.add_rect(b);
      cnv.fill_style(theme.indicator_color.opacity(0.6f));
      cnv.fill();
   }
   cnv.fill_style(theme.label_font_color);
   cnv.font(el::font(theme.label_font));
   cnv.text_align(el::canvas::left | el::canvas::middle);
   // With middle alignment y is the row's centre: top 40 and bottom 60 give 50.
   cnv.fill_text(text_, {b.left + 10, b.top + (b.bottom - b.top) * 0.5f});
   cnv.restore();
}

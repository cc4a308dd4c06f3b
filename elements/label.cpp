/*
 * Draws one line of text at its measured size. Sizing and drawing both go through measure(), which
 * keeps the font and the text metrics until the text or the font size changes. Colour and
 * alignment matter only while drawing, so their setters leave that cache alone.
 */
#include "elements/label.hpp"

#include <cmath>

namespace cycfi::elements {

basic_label::basic_label(std::string text, font_descr font, color font_color)
   : text_(std::move(text)), descr_(std::move(font)), color_(font_color)
{}

void basic_label::measure() const
{
   if (measured_)
      return;
   // The font object is made again only for a new size; a text change reuses it.
   if (!font_ || font_.size() != descr_.size)
      font_ = font(descr_);
   metrics_ = measure_text(font_, text_);
   measured_ = true;
}

view_limits basic_label::limits(basic_context const&) const
{
   measure();
   extent s{std::ceil(metrics_.width), std::ceil(metrics_.ascent + metrics_.descent)};
   return {s, s};
}

void basic_label::draw(context const& ctx)
{
   measure();
   auto& cnv = ctx.canvas;
   rect b = ctx.bounds;
   float x = b.left;
   // With bounds 100 wide and text 40 wide, centring shifts the text by 30 and right alignment by
   // 60.
   if (align_ == canvas::center)
      x = b.left + (b.width() - metrics_.width) / 2;
   else if (align_ == canvas::right)
      x = b.right - metrics_.width;
   // Baseline on a whole pixel, text vertically centred in the bounds.
   float y =
      std::round(b.top + (b.height() - (metrics_.ascent + metrics_.descent)) / 2 + metrics_.ascent);
   cnv.font(font_);
   cnv.text_align(canvas::left | canvas::baseline);
   cnv.fill_style(is_enabled() ? color_ : color_.opacity(color_.alpha * 0.45f));
   cnv.fill_text(text_, {std::round(x), y});
}

void basic_label::set_text(std::string text)
{
   text_ = std::move(text);
   measured_ = false;
}

basic_label& basic_label::font_size(float factor)
{
   // Factors accumulate: calling this with 2 and then 1.5 gives three times the style's size.
   descr_.size = descr_.size * factor;
   measured_ = false;
   return *this;
}

basic_label& basic_label::font_color(color c)
{
   color_ = c;
   return *this;
}

basic_label& basic_label::text_align(int align)
{
   align_ = align;
   return *this;
}

default_label_styler::default_label_styler(std::string text)
   : basic_label(std::move(text), get_theme().label_font, get_theme().label_font_color)
{}

default_heading::default_heading(std::string text)
   : basic_label(std::move(text), get_theme().heading_font, get_theme().heading_font_color)
{}

}  // namespace cycfi::elements

#include "elements/text_box.hpp"

#include "elements/canvas.hpp"
#include "elements/utf8.hpp"
#include "elements/view.hpp"

#include <algorithm>
#include <cmath>

namespace cycfi::elements {
namespace {

constexpr float text_padding = 2;

float line_height_of(font const& f)
{
   auto m = measure_text(f, "");
   return std::ceil(m.line_height());
}

// Breaks one paragraph (no '\n') starting at byte offset base. Each
// character is measured once and a line's width is its characters' advances
// added up from its start, which is what measuring the line would give; so
// the cost grows with the paragraph's length, not with its square, whatever
// it holds (long words, combining marks, no spaces at all).
//
// The breaks: a line takes whole words while the text from its start to the
// end of the word fits (the spaces between words count); a word that does
// not fit starts the next line; a word wider than a line is cut after its
// last character that still fits, or after its first when none does.
void wrap_paragraph(char_meter& meter, std::string const& text, std::size_t base, std::size_t end,
                    float width, std::vector<text_line>& out)
{
   std::string_view const all(text);
   auto const next = [&](std::size_t i) { return std::min(utf8::next(all, i), end); };
   auto const advance = [&](std::size_t i) { return meter.advance(all.substr(i, next(i) - i)); };
   auto const is_space = [&](std::size_t i) { return text[i] == ' '; };
   // The sum only grows (no advance is negative), so a line is known to be
   // too wide as soon as a part of it is; no character is measured more
   // than a few times.
   auto const too_wide = [width](double sum) { return static_cast<float>(sum) > width; };

   std::size_t line = base;
   while (line < end) {
      std::size_t fit = line;  // end of the words that fit
      std::size_t c = line;    // start of the next word
      double sum = 0;          // width from the line's start to c
      while (c < end) {
         std::size_t e = c;
         while (e < end && !is_space(e) && !too_wide(sum)) {
            sum += advance(e);
            e = next(e);
         }
         if (too_wide(sum) && fit > line)
            break;
         if (too_wide(sum)) {
            // A single word wider than the line: break inside it.
            std::size_t cut = line;
            double part = 0;
            for (std::size_t k = line; k < end && !is_space(k); k = next(k)) {
               part += advance(k);
               if (too_wide(part))
                  break;
               cut = next(k);
            }
            fit = cut == line ? next(line) : cut;
            break;
         }
         fit = e;
         if (e == end)
            break;
         sum += advance(e);  // the space before the next word
         c = next(e);
      }
      out.push_back({line, fit});
      // Spaces at the break belong to no line.
      line = fit;
      while (line < end && is_space(line))
         line = next(line);
   }
}

}  // namespace

std::vector<text_line> wrap_text(font const& f, std::string const& text, float width)
{
   std::vector<text_line> lines;
   char_meter meter(f);
   std::size_t start = 0;
   while (true) {
      std::size_t nl = text.find('\n', start);
      std::size_t end = nl == std::string::npos ? text.size() : nl;
      if (end == start)
         lines.push_back({start, start});  // an empty line keeps its place
      else
         wrap_paragraph(meter, text, start, end, width, lines);
      if (nl == std::string::npos)
         break;
      start = nl + 1;
   }
   return lines;
}

// --- static_text_box -------------------------------------------------------

static_text_box::static_text_box(std::string text, font_descr font, color font_color)
   : text_(std::move(text)), font_(font), color_(font_color)
{}

view_limits static_text_box::limits(basic_context const&) const
{
   float lh = line_height_of(font_);
   return {{50, lh}, {full_extent, full_extent}};
}

void static_text_box::draw(context const& ctx)
{
   rect b = ctx.bounds;
   if (wrapped_width_ != b.width()) {
      lines_ = wrap_text(font_, text_, b.width());
      wrapped_width_ = b.width();
   }
   auto& cnv = ctx.canvas;
   cnv.save();
   cnv.clip(b);
   cnv.font(font_);
   cnv.fill_style(color_);
   cnv.text_align(canvas::left | canvas::baseline);
   auto m = cnv.measure_text("");
   float lh = std::ceil(m.line_height());
   float y = b.top + std::round(m.ascent);
   for (auto const& line : lines_) {
      if (y - m.ascent > b.bottom)
         break;
      cnv.fill_text(std::string_view(text_).substr(line.first, line.last - line.first),
                    {b.left, y});
      y += lh;
   }
   cnv.restore();
}

void static_text_box::set_text(std::string text)
{
   text_ = std::move(text);
   wrapped_width_ = -1;
}

// --- basic_text_box --------------------------------------------------------

basic_text_box::basic_text_box(std::string text, font_descr font, color font_color)
   : text_(std::move(text)), font_(font), color_(font_color)
{}

view_limits basic_text_box::limits(basic_context const&) const
{
   float lh = line_height_of(font_);
   std::size_t n = lines_.size();
   if (wrapped_width_ < 0)
      n = wrap_text(font_, text_, min_width - 2 * text_padding).size();
   float h = lh * static_cast<float>(std::max<std::size_t>(n, 1)) + 2 * text_padding;
   return {{min_width, h}, {full_extent, h}};
}

void basic_text_box::layout(context const& ctx)
{
   float w = ctx.bounds.width() - 2 * text_padding;
   if (w != wrapped_width_) {
      lines_ = wrap_text(font_, text_, std::max(w, 1.0f));
      wrapped_width_ = w;
   }
}

void basic_text_box::draw(context const& ctx)
{
   layout(ctx);
   auto& cnv = ctx.canvas;
   rect b = ctx.bounds;
   cnv.font(font_);
   auto m = cnv.measure_text("");
   float lh = std::ceil(m.line_height());
   auto [sel_first, sel_last] = std::minmax(select_start_, select_end_);

   rect vis = intersection(b, ctx.clip);
   // Only the lines in view are drawn: long texts cost what shows.
   std::size_t first = vis.top > b.top ? static_cast<std::size_t>((vis.top - b.top) / lh) : 0;
   for (std::size_t i = first; i < lines_.size(); ++i) {
      float top = b.top + text_padding + lh * static_cast<float>(i);
      if (top > vis.bottom)
         break;
      auto const& line = lines_[i];
      std::string_view s = std::string_view(text_).substr(line.first, line.last - line.first);
      float x = b.left + text_padding;
      if (sel_first < sel_last && sel_first < line.last && sel_last > line.first) {
         std::size_t a = std::max(sel_first, line.first), z = std::min(sel_last, line.last);
         float xa =
            x + cnv.measure_text(std::string_view(text_).substr(line.first, a - line.first)).width;
         float xz =
            x + cnv.measure_text(std::string_view(text_).substr(line.first, z - line.first)).width;
         cnv.begin_path();
         cnv.add_rect({xa, top, xz, top + lh});
         cnv.fill_style(get_theme().text_box_hilite_color);
         cnv.fill();
      }
      cnv.fill_style(color_);
      cnv.text_align(canvas::left | canvas::baseline);
      cnv.fill_text(s, {x, top + std::round(m.ascent)});
   }
}

std::size_t basic_text_box::index_at(context const& ctx, point p) const
{
   if (lines_.empty())
      return 0;
   float lh = line_height_of(font_);
   float rel = p.y - ctx.bounds.top - text_padding;
   std::size_t i = rel <= 0 ? 0 : std::min(lines_.size() - 1, static_cast<std::size_t>(rel / lh));
   auto const& line = lines_[i];
   float x = p.x - ctx.bounds.left - text_padding;
   std::size_t pos = line.first;
   while (pos < line.last) {
      std::size_t next = utf8::next(text_, pos);
      float w =
         measure_text(font_, std::string_view(text_).substr(line.first, next - line.first)).width;
      float wp =
         measure_text(font_, std::string_view(text_).substr(line.first, pos - line.first)).width;
      if (x < (w + wp) / 2)
         break;
      pos = next;
   }
   return pos;
}

bool basic_text_box::click(context const& ctx, mouse_button btn)
{
   if (btn.state != mouse_button::left)
      return false;
   if (btn.down) {
      if (!ctx.bounds.includes(btn.pos))
         return false;
      select_start_ = select_end_ = index_at(ctx, btn.pos);
      ctx.view.refresh();
   }
   return true;
}

void basic_text_box::drag(context const& ctx, mouse_button btn)
{
   select_end_ = index_at(ctx, btn.pos);
   ctx.view.refresh();
}

// Read-only: no key edits the text, and there is no caret to move.
bool basic_text_box::key(context const&, key_info) { return false; }
bool basic_text_box::text(context const&, text_info) { return false; }

bool basic_text_box::cursor(context const& ctx, point p, cursor_tracking status)
{
   if (status == cursor_tracking::leaving || !ctx.bounds.includes(p))
      return false;
   ctx.view.cursor_shape(cursor_type::ibeam);
   return true;
}

void basic_text_box::set_text(std::string text)
{
   text_ = std::move(text);
   wrapped_width_ = -1;
   lines_.clear();
   select_start_ = select_end_ = 0;
}

}  // namespace cycfi::elements

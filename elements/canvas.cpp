/*
 * Wraps a cairo context for drawing and measuring text. The canvas holds the fill and stroke
 * colours, alignment and whether a font face is set, and hands these to cairo when something is
 * painted; paths, clip and line width live in the context itself. Measuring without a canvas goes
 * through a separate context per thread, which char_meter uses just to obtain a scaled font. Text
 * passes a UTF-8 check before it reaches cairo.
 */
#include "elements/canvas.hpp"

#include "elements/utf8.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace cycfi::elements {
namespace {

void set_source(cairo_t* cr, color c)
{
   cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// cairo wants NUL-terminated, well-formed text (one bad byte would make it
// refuse the text and leave the context unusable for every later text);
// most texts are short and valid, so a small buffer on the stack avoids an
// allocation per draw.
template <typename F>
void with_cstr(std::string_view s, F&& f)
{
   if (!utf8::is_valid(s)) {
      std::string const replaced = utf8::replace_invalid(s);
      f(replaced.c_str());
      return;
   }
   char buf[256];
   // The strict comparison leaves room for the terminator: 255 bytes fit in the buffer, 256 go to
   // the heap. Either way the pointer is valid only while f runs.
   if (s.size() < sizeof buf) {
      s.copy(buf, s.size());
      buf[s.size()] = '\0';
      f(buf);
   } else {
      std::string copy(s);
      f(copy.c_str());
   }
}

void apply_font(cairo_t* cr, font const& f)
{
   if (f.face())
      cairo_set_font_face(cr, f.face());
   cairo_set_font_size(cr, f.size());
}

// Without a face everything stays 0. Empty text still reports the font's ascent, descent and
// leading, with width 0, so an empty line keeps its height.
text_metrics metrics_of(cairo_t* cr, bool has_face, std::string_view s)
{
   text_metrics m;
   if (!has_face)
      return m;
   cairo_font_extents_t fe;
   cairo_font_extents(cr, &fe);
   m.ascent = static_cast<float>(fe.ascent);
   m.descent = static_cast<float>(fe.descent);
   // Clamped because a font may give a height below ascent plus descent: 15 - 12 - 4 would be -1
   // and becomes 0.
   m.leading = static_cast<float>(std::max(0.0, fe.height - fe.ascent - fe.descent));
   if (!s.empty()) {
      cairo_text_extents_t te;
      with_cstr(s, [&](char const* t) { cairo_text_extents(cr, t, &te); });
      // The advance, unlike the ink width, includes trailing spaces.
      m.width = static_cast<float>(te.x_advance);
   }
   return m;
}

// The measuring context of this thread: text is measured while layouts are
// computed, which may happen before any window surface exists.
cairo_t* measure_context()
{
   // The surface exists only because cairo needs a target. It must be declared before cr, whose
   // initialiser uses it, as members are initialised in declaration order.
   struct holder {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cairo_t* cr = cairo_create(surface);
      ~holder()
      {
         cairo_destroy(cr);
         cairo_surface_destroy(surface);
      }
   };
   thread_local holder h;
   return h.cr;
}

}  // namespace

// Covers cairo's own state only: fill_, stroke_, align_ and has_face_ keep their latest values
// across restore.
void canvas::save() { cairo_save(context_); }
void canvas::restore() { cairo_restore(context_); }
void canvas::begin_path() { cairo_new_path(context_); }

void canvas::add_rect(rect r) { cairo_rectangle(context_, r.left, r.top, r.width(), r.height()); }

void canvas::add_round_rect(rect r, float radius)
{
   float w = r.width(), h = r.height();
   // Limits the radius to half the shorter side, so opposite corners cannot overlap: a 100 by 20
   // box asked for 15 gets 10.
   radius = std::max(0.0f, std::min({radius, w / 2, h / 2}));
   constexpr double pi = std::numbers::pi;
   // Without a new sub-path, cairo would draw a line from the current point to the first arc.
   cairo_new_sub_path(context_);
   // With y pointing down, growing angles run clockwise, so -pi / 2 is the top. The arcs go from
   // the top right corner round to the top left; cairo joins them with the straight sides, and
   // closing the path adds the top edge.
   cairo_arc(context_, r.right - radius, r.top + radius, radius, -pi / 2, 0);
   cairo_arc(context_, r.right - radius, r.bottom - radius, radius, 0, pi / 2);
   cairo_arc(context_, r.left + radius, r.bottom - radius, radius, pi / 2, pi);
   cairo_arc(context_, r.left + radius, r.top + radius, radius, pi, 3 * pi / 2);
   cairo_close_path(context_);
}

void canvas::add_circle(point c, float radius)
{
   cairo_new_sub_path(context_);
   cairo_arc(context_, c.x, c.y, radius, 0, 2 * std::numbers::pi);
}

void canvas::move_to(point p) { cairo_move_to(context_, p.x, p.y); }
void canvas::line_to(point p) { cairo_line_to(context_, p.x, p.y); }
void canvas::close_path() { cairo_close_path(context_); }

void canvas::fill_style(color c) { fill_ = c; }
void canvas::stroke_style(color c) { stroke_ = c; }
void canvas::line_width(float w) { cairo_set_line_width(context_, w); }

void canvas::fill()
{
   // cairo has one source for fills, strokes and text, so the colour is set again before each
   // paint.
   set_source(context_, fill_);
   cairo_fill(context_);
}

void canvas::fill_preserve()
{
   set_source(context_, fill_);
   cairo_fill_preserve(context_);
}

void canvas::stroke()
{
   set_source(context_, stroke_);
   cairo_stroke(context_);
}

void canvas::clip() { cairo_clip(context_); }

void canvas::clip(rect r)
{
   // Drops a path still being built, which would otherwise become part of the clip.
   cairo_new_path(context_);
   add_rect(r);
   cairo_clip(context_);
}

rect canvas::clip_extent() const
{
   double x1, y1, x2, y2;
   cairo_clip_extents(context_, &x1, &y1, &x2, &y2);
   return {float(x1), float(y1), float(x2), float(y2)};
}

void canvas::font(elements::font const& f)
{
   // Remembered because apply_font leaves the previous face in the context when f has none;
   // fill_text then draws nothing instead of using that old face.
   has_face_ = f.face() != nullptr;
   apply_font(context_, f);
}

void canvas::text_align(int align) { align_ = align; }

void canvas::fill_text(std::string_view utf8, point p)
{
   if (!has_face_ || utf8.empty())
      return;
   text_metrics m = metrics_of(context_, true, utf8);
   float x = p.x, y = p.y;
   // The low two bits hold the horizontal choice and the next two the vertical: right | middle is
   // 9, which splits into 1 and 8.
   switch (align_ & 3) {
      case right: x -= m.width; break;
      case center: x -= m.width / 2; break;
      default: break;
   }
   switch (align_ & 12) {
      case top: y += m.ascent; break;
      // With ascent 12 and descent 4 the baseline moves down 4, so the text spans 8 above to 8
      // below p.y.
      case middle: y += (m.ascent - m.descent) / 2; break;
      case bottom: y -= m.descent; break;
      default: break;
   }
   set_source(context_, fill_);
   cairo_move_to(context_, x, y);
   with_cstr(utf8, [&](char const* t) { cairo_show_text(context_, t); });
   // Showing text leaves a current point at its end; clearing it keeps the next path from starting
   // there.
   cairo_new_path(context_);
}

text_metrics canvas::measure_text(std::string_view utf8)
{
   return metrics_of(context_, has_face_, utf8);
}

text_metrics measure_text(font const& f, std::string_view utf8)
{
   cairo_t* cr = measure_context();
   apply_font(cr, f);
   return metrics_of(cr, f.face() != nullptr, utf8);
}

char_meter::char_meter(font const& f)
{
   if (!f.face())
      return;
   cairo_t* cr = measure_context();
   apply_font(cr, f);
   // cairo_get_scaled_font returns a borrowed pointer. The extra reference keeps the font alive
   // when the shared measuring context changes to another one, and the destructor releases it.
   scaled_ = cairo_scaled_font_reference(cairo_get_scaled_font(cr));
}

char_meter::~char_meter()
{
   if (scaled_)
      cairo_scaled_font_destroy(scaled_);
}

double char_meter::advance(std::string_view one_char)
{
   if (!scaled_ || one_char.empty())
      return 0;
   auto const b0 = static_cast<unsigned char>(one_char[0]);
   if (one_char.size() == 1 && b0 < 0x80) {
      // A separate flag marks measured entries, since 0 is a valid advance.
      if (!ascii_known_[b0]) {
         ascii_[b0] = measure(one_char);
         ascii_known_[b0] = true;
      }
      return ascii_[b0];
   }
   // A character is at most 4 bytes; anything longer is no character and is
   // measured (as replacement characters) without being kept.
   if (one_char.size() > 4)
      return measure(one_char);
   // The length leads the key so that leading zero bytes still count: C3 becomes 0x01C3, 00 C3
   // becomes 0x0200C3. Five bytes at most fit easily in 64 bits.
   std::uint64_t key = one_char.size();
   for (char c : one_char)
      key = key << 8 | static_cast<unsigned char>(c);
   auto [it, added] = others_.try_emplace(key, 0.0);
   if (added)
      it->second = measure(one_char);
   return it->second;
}

double char_meter::measure(std::string_view s) const
{
   // The same steps as cairo_text_extents (glyphs placed from 0, the advance
   // from the first glyph's origin to the end of the last one), without a
   // context that an error could leave unusable.
   std::string const text = utf8::is_valid(s) ? std::string(s) : utf8::replace_invalid(s);
   // A null pointer makes cairo allocate the glyph array, which has to be freed on both ways out.
   cairo_glyph_t* glyphs = nullptr;
   int count = 0;
   if (cairo_scaled_font_text_to_glyphs(scaled_, 0, 0, text.data(), static_cast<int>(text.size()),
                                        &glyphs, &count, nullptr, nullptr,
                                        nullptr) != CAIRO_STATUS_SUCCESS) {
      cairo_glyph_free(glyphs);
      return 0;
   }
   double width = 0;
   if (count > 0) {
      cairo_text_extents_t te;
      cairo_scaled_font_glyph_extents(scaled_, glyphs, count, &te);
      width = te.x_advance;
   }
   cairo_glyph_free(glyphs);
   return width;
}

}  // namespace cycfi::elements

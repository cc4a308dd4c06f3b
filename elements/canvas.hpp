// A thin drawing surface over a cairo context: paths, colours, fonts and
// aligned text. Elements draw only through it (or its cairo context).
#pragma once

#include "elements/color.hpp"
#include "elements/font.hpp"
#include "host/base_view.hpp"

#include <cairo.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace cycfi::elements {

struct text_metrics {
   float ascent = 0;   // above the baseline
   float descent = 0;  // below the baseline (positive)
   float leading = 0;  // line height = ascent + descent + leading
   float width = 0;    // advance width of the text
   float line_height() const { return ascent + descent + leading; }
};

class canvas {
public:
   // Horizontal and vertical text alignment; combine one of each with |.
   enum text_alignment : int {
      left = 0,
      right = 1,
      center = 2,  // horizontal
      baseline = 0,
      top = 4,
      middle = 8,
      bottom = 12  // vertical
   };

   explicit canvas(cairo_t* context) : context_(context) {}
   cairo_t* cairo_context() const { return context_; }

   void save();
   void restore();

   void begin_path();
   void add_rect(rect r);
   void add_round_rect(rect r, float radius);
   void add_circle(point center, float radius);
   void move_to(point p);
   void line_to(point p);
   void close_path();

   void fill_style(color c);
   void stroke_style(color c);
   void line_width(float w);
   void fill();
   void fill_preserve();
   void stroke();
   void clip();
   void clip(rect r);  // intersects the clip with r
   rect clip_extent() const;

   void font(elements::font const& f);
   void text_align(int align);
   // Draws text at p with the current font, fill colour and alignment.
   void fill_text(std::string_view utf8, point p);
   // Metrics of text in the current font.
   text_metrics measure_text(std::string_view utf8);

private:
   cairo_t* context_;
   int align_ = left;
   bool has_face_ = false;
   color fill_ = {0, 0, 0, 1};
   color stroke_ = {0, 0, 0, 1};
};

// Metrics of text in a font without a canvas at hand (a process-wide
// measuring context; UI thread or the thread that builds elements).
text_metrics measure_text(font const& f, std::string_view utf8);

// The advances of single characters in one font, each measured once. cairo
// neither kerns nor shapes the text it measures, so the width measure_text
// gives a run of characters is their advances added up in order (a double
// sum from 0, then rounded to float), and a line can be laid out by adding
// advances instead of measuring ever longer texts. The thread that made it.
class char_meter {
public:
   explicit char_meter(font const& f);
   ~char_meter();
   char_meter(char_meter const&) = delete;
   char_meter& operator=(char_meter const&) = delete;

   // The advance of one character (its UTF-8 bytes); an ill-formed one
   // measures as the replacement characters it is drawn as.
   double advance(std::string_view one_char);

private:
   double measure(std::string_view s) const;

   cairo_scaled_font_t* scaled_ = nullptr;  // none: a font without a face
   double ascii_[128] = {};
   bool ascii_known_[128] = {};
   std::unordered_map<std::uint64_t, double> others_;
};

}  // namespace cycfi::elements

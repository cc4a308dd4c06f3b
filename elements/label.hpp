// Labels: one line of text at its natural size. The two styles are the
// theme's label style (default_label_styler) and its heading style
// (default_heading).
#pragma once

#include "elements/element.hpp"
#include "elements/font.hpp"
#include "elements/theme.hpp"

#include <string>

namespace cycfi::elements {

class basic_label : public element {
public:
   basic_label(std::string text, font_descr font, color font_color);

   view_limits limits(basic_context const& ctx) const override;
   void draw(context const& ctx) override;

   std::string const& get_text() const { return text_; }
   void set_text(std::string text);  // UI thread, if on screen

   // Size relative to the style's font size (1.0 keeps it).
   basic_label& font_size(float factor);
   basic_label& font_color(color c);
   // Horizontal placement of the text inside wider bounds (canvas::left,
   // canvas::center or canvas::right).
   basic_label& text_align(int align);

private:
   void measure() const;

   std::string text_;
   font_descr descr_;
   color color_;
   int align_ = 0;
   mutable font font_;
   mutable text_metrics metrics_;
   mutable bool measured_ = false;
};

// A label in the theme's label font and colour.
class default_label_styler : public basic_label {
public:
   explicit default_label_styler(std::string text);
};

// A label in the theme's heading font and colour.
class default_heading : public basic_label {
public:
   explicit default_heading(std::string text);
};

inline default_label_styler label(std::string text)
{
   return default_label_styler(std::move(text));
}
inline default_heading heading(std::string text) { return default_heading(std::move(text)); }

}  // namespace cycfi::elements

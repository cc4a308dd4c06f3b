// Read-only text: static_text_box (wrapped in the bounds it is given, fixed
// size from outside) and basic_text_box (wrapped to its width, as tall as
// its text, for use in a vertical scroller). Neither shows a caret or takes
// editing keys; basic_text_box lets the user select text with the mouse.
#pragma once

#include "elements/element.hpp"
#include "elements/font.hpp"
#include "elements/theme.hpp"

#include <string>
#include <vector>

namespace cycfi::elements {

// Breaks UTF-8 text into lines no wider than width (at spaces where it can,
// inside a word where it must; '\n' always breaks). Each line is a byte
// range [first, last) of the text.
struct text_line {
   std::size_t first = 0;
   std::size_t last = 0;
};
std::vector<text_line> wrap_text(font const& f, std::string const& text, float width);

class static_text_box : public element {
public:
   explicit static_text_box(std::string text, font_descr font = get_theme().text_box_font,
                            color font_color = get_theme().text_box_font_color);

   view_limits limits(basic_context const& ctx) const override;  // any size
   void draw(context const& ctx) override;

   std::string const& get_text() const { return text_; }
   void set_text(std::string text);  // UI thread, if on screen

private:
   std::string text_;
   font font_;
   color color_;
   mutable std::vector<text_line> lines_;
   mutable float wrapped_width_ = -1;
};

class basic_text_box : public element {
public:
   explicit basic_text_box(std::string text, font_descr font = get_theme().text_box_font,
                           color font_color = get_theme().text_box_font_color);

   // Width: any, at least min_width; height: what the text needs at the
   // width of the last layout.
   view_limits limits(basic_context const& ctx) const override;
   void layout(context const& ctx) override;
   void draw(context const& ctx) override;

   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;  // select (left button)
   void drag(context const& ctx, mouse_button btn) override;
   bool key(context const& ctx, key_info k) override;       // takes none: read-only
   bool text(context const& ctx, text_info info) override;  // takes none
   bool cursor(context const& ctx, point p, cursor_tracking status) override;  // I-beam

   std::string const& get_text() const { return text_; }
   void set_text(std::string text);
   std::size_t line_count() const { return lines_.size(); }
   float min_width = 100;

private:
   std::size_t index_at(context const& ctx, point p) const;

   std::string text_;
   font font_;
   color color_;
   std::vector<text_line> lines_;
   float wrapped_width_ = -1;
   std::size_t select_start_ = 0;
   std::size_t select_end_ = 0;
};

}  // namespace cycfi::elements

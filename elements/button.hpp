// Buttons. A button reacts to the left mouse button only (the host reports
// wheel notches as right-button clicks): pressed on the press, and it runs
// on_click once on a release inside it. A disabled button draws dimmed and
// takes no input.
#pragma once

#include "elements/element.hpp"
#include "elements/theme.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace cycfi::elements {

class basic_button : public element {
public:
   // A text button; size is the factor on the label font size.
   basic_button(std::string text, float size, color body);

   view_limits limits(basic_context const& ctx) const override;
   void draw(context const& ctx) override;

   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;
   bool key(context const& ctx, key_info k) override;  // Enter/space when focused
   bool wants_focus() const override { return false; }

   bool is_pressed() const { return pressed_; }
   bool is_hovered() const { return hovered_; }
   std::string const& get_text() const { return text_; }
   void set_text(std::string text) { text_ = std::move(text); }  // UI thread, then refresh
   color body_color() const { return body_; }

   // Called with true on a completed click (a release inside the button).
   std::function<void(bool)> on_click;

protected:
   // An icon button (icon_button_styler): no text, the glyph of code.
   struct icon_tag {};
   basic_button(icon_tag, std::uint32_t code, float size, color body);

   virtual void activate(context const& ctx);  // runs on_click
   void draw_body(context const& ctx) const;
   void draw_label(context const& ctx) const;  // the text or icon in ctx.bounds

private:
   std::string text_;
   std::uint32_t icon_code_ = 0;
   float size_;
   color body_;
   bool pressed_ = false;
   bool hovered_ = false;
   bool tracking_ = false;
};

// An icon button: the glyph code of the icon font at size (factor on the
// theme's icon size) on a body of the given colour.
class icon_button_styler : public basic_button {
public:
   icon_button_styler(std::uint32_t code, float size = 1.0f,
                      color body = get_theme().default_button_color);
};

// button(text, size = 1.0, body = theme default button colour)
basic_button button(std::string text, float size = 1.0f,
                    color body = get_theme().default_button_color);

icon_button_styler icon_button(std::uint32_t code, float size = 1.0f,
                               color body = get_theme().default_button_color);

}  // namespace cycfi::elements

// One-line text entry. The user types, moves the caret (Left, Right, Home,
// End), selects (Shift with those keys, or the mouse; Ctrl+A selects all)
// and deletes (Backspace, Delete). Every change the user makes is reported
// to on_text; set_text (the program's own change) is not. Enter calls
// on_enter with the text.
#pragma once

#include "elements/element.hpp"
#include "elements/font.hpp"
#include "elements/theme.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace cycfi::elements {

class view;

// Input-box options (bits).
enum input_box_option : int {
   input_box_plain = 0,
   input_box_select_all_on_focus = 1,  // clicking into the box selects its text
   input_box_keep_caret_visible = 2,   // long text scrolls sideways to the caret
};

class basic_input_box : public element {
public:
   basic_input_box(std::string placeholder = "", font_descr font = get_theme().text_box_font,
                   int options = input_box_keep_caret_visible);

   view_limits limits(basic_context const& ctx) const override;
   void draw(context const& ctx) override;

   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool key(context const& ctx, key_info k) override;
   bool text(context const& ctx, text_info info) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;

   bool wants_focus() const override { return true; }
   void begin_focus() override;
   void end_focus() override;
   bool has_focus() const { return focus_; }

   // The text (UTF-8). set_text does not call on_text; it keeps the caret
   // when the text before it is unchanged (else puts it at the end) and asks
   // the view the box was last shown in to redraw. UI thread once the box is
   // on screen.
   std::string const& get_text() const { return text_; }
   void set_text(std::string_view text);

   // Caret and selection as byte offsets into the text (start may be after
   // end when selecting backwards).
   std::size_t caret() const { return select_end_; }
   std::pair<std::size_t, std::size_t> selection() const;  // ordered [first, last)
   void select(std::size_t start, std::size_t end);
   void select_all();

   // Called with the new text after each change the user makes.
   std::function<void(std::string_view text)> on_text;
   // Called with the text when Enter is pressed; return true to accept it.
   std::function<bool(std::string_view text)> on_enter;

private:
   void insert(context const& ctx, std::string_view utf8);
   void erase_selection();
   void changed(context const& ctx);
   std::size_t index_at(context const& ctx, point p) const;
   float text_x(context const& ctx) const;

   std::string text_;
   std::string placeholder_;
   font font_;
   int options_;
   std::size_t select_start_ = 0;
   std::size_t select_end_ = 0;
   float scroll_ = 0;  // sideways scroll of long text
   bool focus_ = false;
   std::weak_ptr<view*> last_view_;
};

using input_box_ptr = std::shared_ptr<basic_input_box>;

// The input-box builder: the box in its frame. Returns the display element
// to place (a two-layer composite: the margined text field over its frame)
// and the box itself. size is the factor on the font's size.
std::pair<element_ptr, input_box_ptr> input_box(std::string placeholder = "",
                                                font_descr font = get_theme().text_box_font,
                                                float size = 1.0f,
                                                int options = input_box_keep_caret_visible);

}  // namespace cycfi::elements

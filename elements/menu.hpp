// Menus: menu items, buttons that open a menu below them, and the selection
// menu (a button that shows the chosen label of a drop-down list).
#pragma once

#include "elements/align.hpp"
#include "elements/button.hpp"
#include "elements/indirect.hpp"
#include "elements/label.hpp"
#include "elements/margin.hpp"
#include "elements/proxy.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cycfi::elements {

class view;

// Where a button's menu opens, relative to the button.
enum class menu_position { top_left, top_right, bottom_left, bottom_right };

// A menu row around any subject: highlighted under the pointer, runs
// on_click on a left-button release over it, then closes its menu.
class basic_menu_item_element : public proxy_base {
public:
   void draw(context const& ctx) override;
   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;
   element* hit_test(context const& ctx, point p) override;

   std::function<void()> on_click;

private:
   bool hovered_ = false;
   bool pressed_ = false;
};

template <typename Subject>
using basic_menu_item = proxy<Subject, basic_menu_item_element>;

// A menu item around any subject (an element value or a shared pointer).
template <typename S>
requires(!std::is_convertible_v<S, std::string>) auto menu_item(S&& s)
{
   return basic_menu_item<detail::subject_t<S>>(detail::to_subject(std::forward<S>(s)));
}

// A menu item showing text in the label style, left-aligned, with a margin
// of 20 on each side.
inline auto menu_item(std::string text)
{
   return menu_item(hmargin(20.0f, halign(0.0f, label(std::move(text)))));
}

// A button that opens a popup menu. on_open_menu is called each time the
// menu is about to open, before it is placed and shown, so it can build the
// menu afresh with menu(...). The menu closes on a click outside it, on
// Escape, and after an item has run. It opens at its position when it fits
// there, else it moves up to stay inside the view; a menu taller than the
// view gets the view's height and scrolls (its bar, Up/Down, Page Up/Down,
// Home and End).
class basic_button_menu : public basic_button {
public:
   basic_button_menu(std::string text, menu_position pos, color body);
   basic_button_menu(std::uint32_t icon_code, float icon_size, menu_position pos, color body);

   // Sets the popup's content (typically layer(vtile(items...), panel())).
   void menu(element_ptr popup_content);
   element_ptr const& menu() const { return menu_; }
   bool is_menu_open() const { return open_; }
   void close_menu(view& v);

   std::function<void(basic_button_menu& btn)> on_open_menu;

   // A text button menu shows a small arrow after its text.
   view_limits limits(basic_context const& ctx) const override;
   void draw(context const& ctx) override;

protected:
   void activate(context const& ctx) override;  // opens the menu

private:
   friend class menu_popup;
   menu_position position_;
   element_ptr menu_;
   element_ptr popup_;  // the popup on the view while open
   bool open_ = false;
};

// button_menu(text, position = bottom_right, body = default button colour)
std::shared_ptr<basic_button_menu> button_menu(std::string text,
                                               menu_position pos = menu_position::bottom_right,
                                               color body = get_theme().default_button_color);

// An icon button menu (icon_button_styler look).
std::shared_ptr<basic_button_menu> icon_button_menu(std::uint32_t icon_code, float icon_size = 1.0f,
                                                    menu_position pos = menu_position::bottom_right,
                                                    color body = get_theme().default_button_color);

// A drop-down list over labels: shows the first label until the user picks
// another; on_select receives the picked label.
std::shared_ptr<basic_button_menu> selection_menu(std::function<void(std::string_view)> on_select,
                                                  std::vector<std::string> const& items);

}  // namespace cycfi::elements

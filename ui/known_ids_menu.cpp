/*
 * Builds a drop-down button whose menu is made anew from known_ids at each opening, so a changed
 * id list shows up without rebuilding the button.
 */
#include "ui/known_ids_menu.hpp"

#include "elements/box.hpp"
#include "elements/layer.hpp"
#include "elements/theme.hpp"
#include "elements/tile.hpp"
#include "ui/inverter_entries.hpp"
#include "ui/serial_entry.hpp"
#include "ui/ui_state.hpp"

std::shared_ptr<el::basic_button_menu> make_known_ids_button(el::view_ptr const& view)
{
   auto button = el::icon_button_menu(el::icons::down_arrow, 1.0f,
                                      el::menu_position::bottom_right);
   button->on_open_menu = [view](el::basic_button_menu& b) {
      auto items = std::make_shared<el::vtile_composite>();
      for (auto& text : controls::known_id_texts(known_ids)) {
         auto item = el::share(el::menu_item(text));
         // The text is captured by value because the vector it refers into is gone before an item
         // can be clicked.
         item->on_click = [view, text] { submit_pick(view, text); };
         items->push_back(item);
      }
      b.menu(el::share(el::layer(items, el::panel{})));
   };
   return button;
}

// The serial-number box, the inverter entries, the known-ids drop-down, the
// inverter selector and its selectable rows.
#include "ui/inverter_choice.hpp"

#include "core/inverter_id.hpp"
#include "core/request_frame.hpp"
#include "core/senders.hpp"
#include "elements/box.hpp"
#include "elements/canvas.hpp"
#include "elements/context.hpp"
#include "elements/dialog.hpp"
#include "elements/font.hpp"
#include "elements/indirect.hpp"
#include "elements/layer.hpp"
#include "elements/list.hpp"
#include "elements/margin.hpp"
#include "elements/popup.hpp"
#include "elements/scroller.hpp"
#include "elements/selection_list.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/theme.hpp"
#include "elements/tile.hpp"
#include "elements/view.hpp"
#include "ui/control_rules.hpp"
#include "ui/dialogs.hpp"
#include "ui/ui_state.hpp"

#include <algorithm>

namespace ui {

void ensure_serial_input()
{
   if (!serial_input)
      serial_input = std::make_shared<input_box_pair>(el::input_box(""));
}

void install_serial_handlers(el::view_ptr const& view)
{
   auto const& box = serial_input->second;
   // The box outlives every page; it holds itself only weakly.
   std::weak_ptr<el::basic_input_box> weak = box;
   box->on_enter = [view](std::string_view text) {
      apply_serial(view, text);
      return true;
   };
   box->on_text = [weak](std::string_view text) {
      if (auto b = weak.lock())
         b->set_text(filter_serial_text(text));
   };
}

void apply_serial(el::view_ptr const& view, std::string_view text)
{
   // The text ends at a NUL, as a C string would.
   text = text.substr(0, text.find('\0'));
   if (auto id = parse_typed_id(text))
      send_request_id(command::select_inverter, id->data());
   else
      make_alert(view, invalid_serial_text);
}

void submit_pick(el::view_ptr const& view, std::string_view picked)
{
   auto const& box = serial_input->second;
   box->set_text(filter_serial_text(picked));
   apply_serial(view, box->get_text());
}

void clear_serial_input()
{
   if (serial_input)
      serial_input->second->set_text("");
}

bool add_inverter_entry(std::vector<std::string>& list,
                        std::unordered_map<std::string, std::string>& names, inverter_id const& id,
                        std::string_view name)
{
   std::string text = id_display_text(id);
   if (names.contains(text))
      return false;
   std::string label = text;
   label.append(name);
   list.push_back(text);
   names.emplace(std::move(text), std::move(label));
   return true;
}

std::string inverter_row_text(std::vector<std::string> const& list,
                              std::unordered_map<std::string, std::string> const& names,
                              std::size_t index)
{
   if (index < list.size())
      if (auto it = names.find(list[index]); it != names.end())
         return it->second;
   return std::string(searching_text);
}

std::vector<std::string> known_id_texts(std::span<std::uint8_t const> ids)
{
   std::vector<std::string> texts;
   for (std::size_t offset = 0; offset + 6 <= ids.size(); offset += 6) {
      inverter_id id;
      std::copy_n(ids.begin() + offset, 6, id.begin());
      texts.push_back(id_display_text(id));
   }
   return texts;
}

serial_pick pick_serial(std::string_view picked)
{
   serial_pick pick;
   pick.box_text = filter_serial_text(picked);
   pick.id = parse_typed_id(pick.box_text);
   return pick;
}

std::shared_ptr<el::basic_button_menu> make_known_ids_button(el::view_ptr const& view)
{
   auto button = el::icon_button_menu(el::icons::down_arrow, 1.0f, el::menu_position::bottom_right);
   button->on_open_menu = [view](el::basic_button_menu& b) {
      auto items = std::make_shared<el::vtile_composite>();
      for (auto& text : known_id_texts(known_ids)) {
         auto item = el::share(el::menu_item(text));
         item->on_click = [view, text] { submit_pick(view, text); };
         items->push_back(item);
      }
      b.menu(el::share(el::layer(items, el::panel{})));
   };
   return button;
}

namespace {

using selection_list_type = el::selection_list_element<el::indirect<el::reference<el::list>>>;

el::element_ptr make_row(std::size_t index)
{
   // Rows fill the list's width so that the highlight spans the whole row.
   return el::share(el::margin(el::rect{20, 0, 20, 0},
                               el::vsize(25.0f, selectable_listitem(inverter_row_text(
                                                   inverter_list, inverter_names, index)))));
}

// One list serves every dialog for the whole run.
el::list& inverter_list_element()
{
   static auto const list = std::make_shared<el::list>(el::make_cell_composer(1, make_row), true);
   return *list;
}

void stop_search()
{
   std::uint8_t stop = search_stop;
   send_request_u8(command::inverter_search, &stop);
}

void reset_list()
{
   inverter_list.clear();
   inverter_names.clear();
   inverter_list_element().resize(1);
}

// While no inverter is listed no row may stay selected, "Searching..." least
// of all. Clearing reports again; that call finds nothing selected.
void placeholder_guard(selection_list_type& selection)
{
   if (!inverter_list.empty())
      return;
   if (!selection.get_selection().empty())
      selection.clear_selection();
}

void on_ok(el::view_ptr const& view, selection_list_type& selection)
{
   auto chosen = selection.get_selection();
   if (!chosen.empty()) {
      // Only a session end, which empties the list under an open dialog,
      // leaves a selected row without an entry: the press is abandoned.
      if (chosen.front() >= inverter_list.size())
         return;
      std::string text = inverter_list[chosen.front()];
      submit_pick(view, text);
   }
   reset_list();
   stop_search();
}

void on_cancel()
{
   reset_list();
   stop_search();
}

}  // namespace

void open_inverter_selector(el::view_ptr const& view)
{
   auto& list = inverter_list_element();
   auto selection = el::share(el::selection_list(el::link(list)));
   selection_list_type* raw = selection.get();
   selection->on_select = [raw](std::size_t, std::size_t) { placeholder_guard(*raw); };

   auto const& theme = el::get_theme();
   auto content = el::share(
      el::vtile(el::margin_left(20.0f, el::fixed_size(theme.message_textbox_size,
                                                      el::static_text_box(selector_prompt))),
                el::vsize(100.0f, el::vscroller(selection))));

   auto dialog = el::dialog2(
      *view, content, [view, selection] { on_ok(view, *selection); }, [] { on_cancel(); }, "OK",
      "Cancel", el::rgba(0, 0, 1, 0.4f));
   el::open_popup(std::move(dialog), *view);
}

void add_inverter(el::view_ptr const& view, inverter_id const& id, std::string const& name)
{
   auto& list = inverter_list_element();
   if (!add_inverter_entry(inverter_list, inverter_names, id, name))
      return;
   list.resize(inverter_list.size());
   view->refresh();
}

void clear_inverter_entries()
{
   // The rows built in the ended session go too: left in place, a selector
   // would go on showing (and selecting) inverters of a session that is
   // gone, and its "OK" would then be refused without stopping the search.
   reset_list();
}

void selectable_listitem::draw(el::context const& ctx)
{
   auto& cnv = ctx.canvas;
   auto const& theme = el::get_theme();
   auto const& b = ctx.bounds;
   cnv.save();
   if (selected_) {
      cnv.begin_path();
      cnv.add_rect(b);
      cnv.fill_style(theme.indicator_color.opacity(0.6f));
      cnv.fill();
   }
   cnv.fill_style(theme.label_font_color);
   cnv.font(el::font(theme.label_font));
   cnv.text_align(el::canvas::left | el::canvas::middle);
   cnv.fill_text(text_, {b.left + 10, b.top + (b.bottom - b.top) * 0.5f});
   cnv.restore();
}

}  // namespace ui

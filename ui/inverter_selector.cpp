#include "ui/inverter_selector.hpp"

#include "core/request_frame.hpp"
#include "core/senders.hpp"
#include "elements/dialog.hpp"
#include "elements/indirect.hpp"
#include "elements/list.hpp"
#include "elements/margin.hpp"
#include "elements/popup.hpp"
#include "elements/scroller.hpp"
#include "elements/selection_list.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/tile.hpp"
#include "ui/control_commands.hpp"
#include "ui/inverter_entries.hpp"
#include "ui/selectable_listitem.hpp"
#include "ui/serial_entry.hpp"
#include "ui/ui_state.hpp"

namespace {

using selection_list_type = el::selection_list_element<el::indirect<el::reference<el::list>>>;

el::element_ptr make_row(std::size_t index)
{
   // Rows fill the list's width so that the highlight spans the whole row.
   return el::share(el::margin(
      el::rect{20, 0, 20, 0},
      el::vsize(25.0f, selectable_listitem(
                          controls::inverter_row_text(inverter_list, inverter_names, index)))));
}

// One list serves every dialog for the whole run.
el::list& inverter_list_element()
{
   static auto const list =
      std::make_shared<el::list>(el::make_cell_composer(1, make_row), true);
   return *list;
}

void stop_search()
{
   std::uint8_t stop = controls::search_stop;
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
   auto content = el::share(el::vtile(
      el::margin_left(20.0f, el::fixed_size(theme.message_textbox_size,
                                            el::static_text_box(selector_prompt))),
      el::vsize(100.0f, el::vscroller(selection))));

   auto dialog = el::dialog2(
      *view, content, [view, selection] { on_ok(view, *selection); }, [] { on_cancel(); },
      "OK", "Cancel", el::rgba(0, 0, 1, 0.4f));
   el::open_popup(std::move(dialog), *view);
}

void add_inverter(el::view_ptr const& view, inverter_id const& id, std::string const& name)
{
   auto& list = inverter_list_element();
   if (!controls::add_inverter_entry(inverter_list, inverter_names, id, name))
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

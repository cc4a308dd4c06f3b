/*
 * Turns server messages into changes of interface state by packing what each one holds into a
 * closure posted to the view, so the payload may go once the function returns.
 */
#include "ui/session_messages.hpp"

#include "elements/view.hpp"

#include "ui/inverter_choice.hpp"
#include "ui/ui_state.hpp"

#include <utility>
#include <vector>

namespace ui {

void post_busy(el::view_ptr const& view, bool active)
{
   view->post([view, active] {
      if (auto change = busy_bar_change(active, busy_bar->value()))
         busy_bar->value(*change, *view);
   });
}

void post_known_ids(el::view_ptr const& view, payload_view ids)
{
   // mutable lets the body move the captured vector into known_ids; a const capture would be
   // copied instead.
   view->post([ids = std::vector<std::uint8_t>(ids.begin(), ids.end())]() mutable {
      known_ids = std::move(ids);
   });
}

void post_inverter_message(el::view_ptr const& view, payload_view payload)
{
   if (auto entry = inverter_entry_of(payload))
      view->post([view, entry = std::move(*entry)] { add_inverter(view, entry.id, entry.name); });
   else
      view->post([view] { open_inverter_selector(view); });
}

void clear_session_on_ui()
{
   known_ids.clear();
   clear_inverter_entries();
   clear_serial_input();
}

}  // namespace ui

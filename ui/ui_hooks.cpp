/*
 * Joins the connection loop and a session's message handlers to the functions that show things.
 * Handlers for the busy bar and the inverter selector post closures to the view, while capability
 * flags and status codes go straight to functions that take the view. Status pages pass through
 * one locked record, so repeated requests for the same text post the same element.
 */
#include "ui/ui_hooks.hpp"

#include "core/connloop.hpp"
#include "elements/dialog.hpp"
#include "elements/theme.hpp"
#include "ui/control_page.hpp"
#include "ui/dialogs.hpp"
#include "ui/inverter_choice.hpp"
#include "ui/ui_state.hpp"
#include "ui/url_opener.hpp"

#include <mutex>

namespace ui {

namespace {

// The status page last built, for the view it was built for. The loop asks
// for the same page every half second while it waits; the page is built
// again only when its text changes, and the view shows it again only when
// something else has replaced it (see show_status_page_on_ui).
struct status_page_record {
   std::mutex lock;
   // Only compared, never dereferenced; the record does not keep the view alive.
   el::view const* view = nullptr;
   std::string text;
   el::element_ptr page;
};

status_page_record& last_status_page()
{
   static status_page_record record;
   return record;
}

}  // namespace

void post_status_page(el::view_ptr const& view, std::string const& text)
{
   auto& last = last_status_page();
   el::element_ptr page;
   {
      std::lock_guard lock(last.lock);
      // One difference is enough to rebuild: the same text for another view gets a new element.
      // The same text twice for one view reuses the pointer, by which show_status_page_on_ui
      // recognises a page already on screen.
      if (!last.page || last.view != view.get() || last.text != text) {
         last.page = el::message_box0(text, el::icons::hand);
         last.view = view.get();
         last.text = text;
      }
      // Copied under the lock, because a later call may replace last.page before the closure runs.
      page = last.page;
   }
   view->post([view, page] { show_status_page_on_ui(*view, page); });
}

message_handlers controls_message_handlers(el::view_ptr const& view)
{
   // Starting from the core's set keeps its handlers for the messages not assigned below.
   message_handlers h = core_message_handlers(view);
   h.capability_flags = [view](std::uint8_t flags) { show_controls(view, flags); };
   h.status_code = [view](std::uint16_t code) { show_server_msg(view, code); };
   h.busy = [view](bool active) {
      // The bar's value is read inside the closure, on the UI thread, not when the message
      // arrives.
      view->post([view, active] {
         if (auto change = busy_bar_change(active, busy_bar->value()))
            busy_bar->value(*change, *view);
      });
   };
   h.open_url = [](payload_view url) {
      open_url(reinterpret_cast<char const*>(url.data()),
               static_cast<std::uint16_t>(url.size()));
   };
   h.open_selector = [view] { view->post([view] { open_inverter_selector(view); }); };
   h.inverter_entry = [view](inverter_id id, std::string name) {
      view->post([view, id, name = std::move(name)] { add_inverter(view, id, name); });
   };
   return h;
}

void install_connloop_hooks()
{
   // Must be a reference, or the assignments would fill a local copy.
   auto& hooks = loop_hooks<el::view>;
   hooks.post_status_page = [](el::view_ptr const& view, char const* text) {
      post_status_page(view, text);
   };
   hooks.ask_yes_no = [](el::view_ptr const& view, char const* text) {
      return ask_yes_no(view, text);
   };
   hooks.open_url = [](char const* text, std::uint16_t length) { open_url(text, length); };
   hooks.error_dialog_on_ui = [](el::view_ptr const& view, char const* text,
                                 std::counting_semaphore<1>& done) {
      make_alert_lock(*view, text, done);
   };
   hooks.ensure_serial_input = [](el::view_ptr const&) { ensure_serial_input(); };
   hooks.clear_session_on_ui = [](el::view_ptr const&) {
      clear_inverter_entries();
      clear_serial_input();
   };
}

}  // namespace ui

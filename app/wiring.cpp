/*
 * Fills the tables of functions through which the connection loop, the update check and the
 * control page reach each other and the screen. Control passes both ways: a hook leads from the
 * loop to the user interface, a page action from the page back to start_update_check.
 * main_view_messages is itself installed as a hook, so the loop can ask for its handlers. The
 * assignments take no lock, so wire_program has to return before a thread that uses the hooks
 * starts.
 */
#include "app/wiring.hpp"

#include "core/connloop.hpp"
#include "core/update_check.hpp"
#include "ui/control_page.hpp"
#include "ui/dialogs.hpp"
#include "ui/inverter_choice.hpp"
#include "ui/session_messages.hpp"
#include "ui/ui_state.hpp"
#include "ui/url_opener.hpp"
#include "ui/viewer_windows.hpp"

#include <system_error>
#include <thread>

using namespace ui;

namespace {

// Application messages carry at most 65,535 bytes (a 16-bit length).
std::uint16_t length_of(payload_view payload) { return static_cast<std::uint16_t>(payload.size()); }

// Adds no terminating zero, so the pointer has to travel with length_of of the same payload.
char const* chars_of(payload_view payload) { return reinterpret_cast<char const*>(payload.data()); }

}  // namespace

// One row per message type, in type order. Each handler runs on the
// connection thread and hands the message to the function that does its
// work; those that touch the screen post it to the UI thread.
message_table main_view_messages(el::view_ptr const& view)
{
   using rule = length_rule;
   // The handlers capture the view by value, since the reference passed in may end before the
   // table does. Those that read p[0] check no length themselves and depend on rule::exactly_1: on
   // an empty payload the read would be out of bounds. For busy, 1 gives true, while 0 or 2 gives
   // false.
   return {
      {message::capability_flags, rule::exactly_1,
       [view](payload_view p) { show_controls(view, p[0]); }},
      {message::status_code, rule::exactly_4,
       [view](payload_view p) { show_server_msg(view, status_code_of(p)); }},
      {message::table, rule::any,
       [view](payload_view p) { ui::table_viewer(p.data(), length_of(p), view); }},
      {message::busy, rule::exactly_1, [view](payload_view p) { post_busy(view, p[0] == 1); }},
      {message::selection_dialog, rule::any,
       [view](payload_view p) { ui::power_selector(p.data(), length_of(p), view); }},
      {message::alarms, rule::any,
       [view](payload_view p) { ui::alarm_viewer(p.data(), length_of(p), view); }},
      {message::open_url, rule::any, [](payload_view p) { open_url(chars_of(p), length_of(p)); }},
      {message::form, rule::any,
       [view](payload_view p) { ui::request_input(p.data(), length_of(p), view); }},
      {message::dongle_updating, rule::exactly_1, on_dongle_updating},
      {message::known_ids, rule::multiple_of_6,
       [view](payload_view p) { post_known_ids(view, p); }},
      {message::inverter, rule::any, [view](payload_view p) { post_inverter_message(view, p); }},
   };
}

namespace {

void install_loop_hooks()
{
   auto& hooks = loop_hooks<el::view>;
   hooks.post_status_page = [](el::view_ptr const& view, char const* text) {
      post_status_page(view, text);
   };
   hooks.ask_yes_no = [](el::view_ptr const& view, char const* text) {
      return ask_yes_no(view, text);
   };
   hooks.open_url = [](char const* text, std::uint16_t length) { open_url(text, length); };
   // A semaphore cannot be copied, so the caller's own object is handed on and has to live as long
   // as the alert may use it.
   hooks.error_dialog_on_ui = [](el::view_ptr const& view, char const* text,
                                 std::counting_semaphore<1>& done) {
      make_alert_lock(*view, text, done);
   };
   hooks.ensure_serial_input = [](el::view_ptr const&) { ensure_serial_input(); };
   hooks.clear_session_on_ui = [](el::view_ptr const&) { clear_session_on_ui(); };
   hooks.message_table_for = main_view_messages;
}

void install_update_hooks(void (*stop_app)())
{
   auto& hooks = update_hooks<el::view>;
   hooks.ask_yes_no = ask_yes_no;
   hooks.error_dialog = error_dialog;
   hooks.make_alert = make_alert;
   hooks.stop_app = stop_app;
}

void install_page_actions()
{
   page_actions.check_for_updates = [](el::view_ptr const& view) {
      start_update_check(view, false);
   };
   page_actions.open_about = [](el::view_ptr const& view) { ui::show_about_box(*view); };
}

}  // namespace

void wire_program(void (*stop_app)())
{
   install_loop_hooks();
   install_update_hooks(stop_app);
   install_page_actions();
}

void start_update_check(el::view_ptr const& view, bool silent)
{
   try {
      // std::thread copies view and silent, so the caller's reference may end at once. Without
      // detach, destroying the still joinable thread object would terminate the program.
      std::thread(updatecheck, view, silent).detach();
   } catch (std::system_error const&) {
      // No thread to run it: this check is abandoned, the program goes on.
   }
}

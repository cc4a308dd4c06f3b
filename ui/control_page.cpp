// The control page's groups, its power-limit boxes, and the rebuilding of
// the page that never removes a worker's open dialog.
#include "ui/control_page.hpp"

#include "core/request_frame.hpp"
#include "core/senders.hpp"
#include "core/settings.hpp"
#include "core/shared_flags.hpp"
#include "elements/align.hpp"
#include "elements/box.hpp"
#include "elements/button.hpp"
#include "elements/group.hpp"
#include "elements/indirect.hpp"
#include "elements/input_box.hpp"
#include "elements/label.hpp"
#include "elements/layer.hpp"
#include "elements/margin.hpp"
#include "elements/size.hpp"
#include "elements/tile.hpp"
#include "elements/view.hpp"
#include "ui/control_rules.hpp"
#include "ui/inverter_choice.hpp"
#include "ui/ui_state.hpp"
#include "ui/url_opener.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ui {

// Both functions start out empty. The Support buttons test them at each click, so an action that
// was not filled in makes its button do nothing.
control_page_actions page_actions;

namespace {

using button_ptr = std::shared_ptr<el::basic_button>;

el::color to_color(rgba c) { return el::rgba(c.red, c.green, c.blue, c.alpha); }

button_ptr make_button(std::string_view text, rgba colour = colour_default)
{
   return el::share(el::button(std::string(text), 1.0f, to_color(colour)));
}

// The click handler copies the command out of spec and so does not depend on the table entry. The
// enabled state is worked out once, here; other flags take effect when the page is built again.
button_ptr make_command_button(command_button const& spec, std::uint8_t flags)
{
   auto b = make_button(spec.label, spec.colour);
   b->on_click = [command = spec.command](bool) { send_request_empty(command); };
   b->enable(enabled_by(flags, spec.enable_mask));
   return b;
}

void open_link(std::string const& url)
{
   // open_url takes a 16-bit length, so a longer link is cut rather than wrapped: 70000 characters
   // pass as 65535, where a bare cast would give 4464.
   open_url(url.data(), static_cast<std::uint16_t>(std::min<std::size_t>(url.size(), 0xFFFF)));
}

// serial_input is not created here: every page built takes in the same box, so its enabled state
// has to be set again from the new flags. The buttons around it are new each time.
el::element_ptr settings_group(el::view_ptr const& view, std::uint8_t flags)
{
   auto apply = make_button("Apply");
   auto search = make_button("Search");
   install_serial_handlers(view);
   // The text is read at the press, not when the page is built, so what the user typed last is
   // applied.
   apply->on_click = [view](bool) { apply_serial(view, serial_input->second->get_text()); };
   search->on_click = [](bool) {
      std::uint8_t start = search_start;
      send_request_u8(command::inverter_search, &start);
   };
   serial_input->first->enable(enabled_by(flags, serial_box_mask));
   apply->enable(enabled_by(flags, apply_mask));
   search->enable(enabled_by(flags, search_mask));
   auto dropdown = make_known_ids_button(view);

   return el::share(el::group(
      "Settings",
      el::margin(
         10.0f,
         el::margin_top(
            28.0f,
            el::vtile(
               el::halign(0.5f, el::label("Inverter serial number")),
               el::margin_top(
                  3.0f,
                  el::htile(el::margin_left(2.0f, el::hmin_size(200.0f, serial_input->first)),
                            dropdown,
                            el::margin_left(5.0f, el::halign(0.5f, el::hmin_size(75.0f, apply))))),
               el::margin_top(5.0f, el::hmin_size(200.0f, search)))))));
}

el::element_ptr data_group(std::uint8_t flags)
{
   auto left = std::make_shared<el::vtile_composite>();
   auto right = std::make_shared<el::vtile_composite>();
   auto buttons = data_buttons();
   for (std::size_t i = 0; i < buttons.size(); ++i) {
      auto cell =
         el::share(el::margin_top(2.0f, el::halign(0.5f, make_command_button(buttons[i], flags))));
      (i % 2 == 0 ? left : right)->push_back(cell);
   }
   // Aligned to the top of a frame that takes the row's whole height, so the
   // Data frame ends level with the Control frame beside it.
   return el::share(el::group(
      "Data",
      el::valign(0.0f, el::margin(el::rect{5, 1, 5, 5},
                                  el::margin_bottom(
                                     6.0f, el::margin_top(45.0f, el::htile(left, right)))))));
}

el::element_ptr control_group(std::uint8_t flags)
{
   auto power = power_buttons();
   auto on = make_command_button(power[0], flags);
   auto off = make_command_button(power[1], flags);
   auto restart = make_command_button(power[2], flags);
   // One mask governs both limits, so the two Set buttons are enabled or disabled together.
   bool set_enabled = enabled_by(flags, power_limit_set_mask);
   auto active =
      make_power_limit_box("Active power limit", command::active_power_limit, set_enabled);
   auto reactive =
      make_power_limit_box("Reactive power limit", command::reactive_power_limit, set_enabled);

   return el::share(el::group(
      "Control",
      el::valign(
         0.0f,
         el::margin(
            10.0f,
            el::margin_top(
               28.0f, el::htile(el::vtile(el::margin_top(25.0f, el::halign(0.5f, on)),
                                          el::margin_top(5.0f, el::halign(0.5f, off)),
                                          el::margin_top(5.0f, el::halign(0.5f, restart))),
                                el::margin_left(10.0f, el::vtile(el::margin_bottom(10.0f, active),
                                                                 reactive))))))));
}

// Takes no flags, so these four buttons do not depend on the capabilities the server reports.
el::element_ptr support_group(el::view_ptr const& view)
{
   auto website = make_button("Open Website");
   auto updates = make_button("Check for updates");
   auto about = make_button("About");
   auto mail = make_button("E-Mail support");
   website->on_click = [](bool) { open_link(settings::website_link()); };
   mail->on_click = [](bool) { open_link(settings::support_mail_link()); };
   updates->on_click = [view](bool) {
      if (page_actions.check_for_updates)
         page_actions.check_for_updates(view);
   };
   about->on_click = [view](bool) {
      if (page_actions.open_about)
         page_actions.open_about(view);
   };
   return el::share(el::group(
      "Support",
      el::margin(10.0f, el::margin_top(
                           35.0f, el::htile(el::halign(0.0f, website), el::halign(0.5f, updates),
                                            el::halign(0.5f, about), el::halign(1.0f, mail))))));
}

}  // namespace

// Builds the four groups first and then arranges them: Settings above Control on the left with
// Data to their right, Support below, and the shared busy_bar at the bottom.
el::element_ptr make_controls(el::view_ptr const& view, std::uint8_t flags)
{
   auto settings_part = settings_group(view, flags);
   auto data_part = data_group(flags);
   auto control_part = control_group(flags);
   auto support_part = support_group(view);

   auto row1 =
      el::htile(el::margin(5.0f, el::vtile(settings_part, el::margin_top(5.0f, control_part))),
                el::margin(5.0f, data_part));
   auto row2 = el::htile(el::margin(el::rect{5, 0, 5, 5}, support_part));
   auto row3 = el::htile(el::margin(5.0f, el::vsize(25.0f, busy_bar)));
   return el::share(
      el::margin_top(5.0f, el::vtile(std::move(row1), std::move(row2), std::move(row3))));
}

// Binds the shared state and the view to request_controls. The braces must follow refresh_state's
// field order, with controls_wait_mutex serving as the wait claim. Both lambdas hold their own
// copy of view because they can run after this call has returned.
void show_controls(el::view_ptr const& view, std::uint8_t flags)
{
   request_controls(
      {ui_mutex, controls_wait_mutex, pending_controls_flags, server_msg_shown},
      [view](std::function<void()> work) { view->post(std::move(work)); },
      [view](std::uint8_t f) { replace_content_on_ui(*view, make_controls(view, f)); }, flags);
}

namespace {

void send_power_limit(el::basic_input_box const& box, std::uint8_t command)
{
   // An emptied box holds no number: the press is abandoned, nothing is sent.
   if (auto payload = percent_payload(box.get_text()))
      send_request_u16(command, payload->data());
}

}  // namespace

el::element_ptr make_power_limit_box(std::string title, std::uint8_t command, bool set_enabled)
{
   auto [display, box] = el::input_box("");
   auto set = el::share(el::button("Set", 1.0f, el::rgba(0, 0, 1, 0.4f)));

   // The box's own callbacks hold it weakly: a strong hold would keep every
   // page's boxes alive after the page is gone.
   std::weak_ptr<el::basic_input_box> weak = box;
   // A strong hold is fine here: the box has no reference back to the Set button, so no cycle
   // forms.
   set->on_click = [box = box, command](bool) { send_power_limit(*box, command); };
   box->on_enter = [weak, command](std::string_view) {
      if (auto b = weak.lock())
         send_power_limit(*b, command);
      return true;
   };
   box->set_text("100");
   // Each edit is replaced by its filtered form, so Set and Enter read text that has already
   // passed filter_percent.
   box->on_text = [weak](std::string_view text) {
      if (auto b = weak.lock())
         b->set_text(filter_percent(text));
   };
   set->enable(set_enabled);

   return el::share(el::layer(
      el::valign(0.0f,
                 el::halign(0.5f, el::margin(el::rect{10, 4, 10, 4}, el::label(std::move(title))))),
      el::margin(10.0f, el::margin_top(
                           20.0f, el::htile(display,
                                            el::margin_left(2.0f, el::valign(0.5f, el::label("%"))),
                                            el::margin_left(10.0f, set)))),
      el::frame{}));
}

namespace {

// UI thread: the claim goes back before the flags are read, so a message 0
// arriving in between starts a new waiting thread rather than being lost.
void deferred_controls_on_ui(refresh_state state, show_function const& show)
{
   // A message that arrives between these two lines can have its flags loaded here and again by
   // the thread it starts; the page is then built twice with the same flags, which does no harm.
   state.wait_claim.release();
   show(state.pending_flags.load());
}

// The caller must already hold wait_claim. It is given back on the UI thread once the posted work
// runs, or below if no thread starts. A semaphore fits because the releasing thread need not be
// the one that acquired it, which a mutex would demand.
void start_waiting_thread(refresh_state state, post_function post, show_function show)
{
   try {
      // Blocks until the dialog's worker lets go of ui_mutex, then posts while holding it, so no
      // other worker can take the lock before the rebuild is queued. The thread is detached and
      // state holds references, so the objects behind them must outlive it.
      std::thread([state, post = std::move(post), show = std::move(show)] {
         std::lock_guard lock(state.ui_mutex);
         post([state, show] { deferred_controls_on_ui(state, show); });
      }).detach();
   } catch (std::system_error const&) {
      // No thread: give the claim back so the next message 0 tries again.
      state.wait_claim.release();
      throw;
   }
}

}  // namespace

// With ui_mutex free, the rebuild is posted at once with these flags. Otherwise the flags are
// stored and one waiting thread is ensured: messages with flags 1, 2 and 3 during one dialog start
// a single thread, and the page is built once, with 3.
void request_controls(refresh_state state, post_function post, show_function show,
                      std::uint8_t flags)
{
   // Only tried, since waiting here would stall the connection thread for as long as a dialog
   // stays open. When taken, the lock is kept until return and so covers the post.
   std::unique_lock lock(state.ui_mutex, std::try_to_lock);
   state.server_msg_shown.store(false);
   if (lock.owns_lock()) {
      post([show = std::move(show), flags] { show(flags); });
      return;
   }
   // Store before trying the claim: if a waiting thread already has it, that thread's rebuild
   // loads the flags after releasing the claim and so picks up this value.
   state.pending_flags.store(flags);
   if (state.wait_claim.try_acquire())
      start_waiting_thread(state, std::move(post), std::move(show));
}

}  // namespace ui

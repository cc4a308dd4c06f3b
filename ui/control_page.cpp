#include "ui/control_page.hpp"

#include "core/request_frame.hpp"
#include "core/senders.hpp"
#include "core/settings.hpp"
#include "core/shared_flags.hpp"
#include "elements/align.hpp"
#include "elements/button.hpp"
#include "elements/group.hpp"
#include "elements/indirect.hpp"
#include "elements/label.hpp"
#include "elements/layer.hpp"
#include "elements/margin.hpp"
#include "elements/size.hpp"
#include "elements/tile.hpp"
#include "ui/control_commands.hpp"
#include "ui/controls_refresh.hpp"
#include "ui/known_ids_menu.hpp"
#include "ui/power_limit.hpp"
#include "ui/serial_entry.hpp"
#include "ui/ui_state.hpp"
#include "ui/url_opener.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

control_page_actions page_actions;

namespace {

using button_ptr = std::shared_ptr<el::basic_button>;

el::color to_color(controls::rgba c) { return el::rgba(c.red, c.green, c.blue, c.alpha); }

button_ptr make_button(std::string_view text, controls::rgba colour = controls::colour_default)
{
   return el::share(el::button(std::string(text), 1.0f, to_color(colour)));
}

button_ptr command_button(controls::command_button const& spec, std::uint8_t flags)
{
   auto b = make_button(spec.label, spec.colour);
   b->on_click = [command = spec.command](bool) { send_request_empty(command); };
   b->enable(controls::enabled_by(flags, spec.enable_mask));
   return b;
}

void open_link(std::string const& url)
{
   open_url(url.data(), static_cast<std::uint16_t>(std::min<std::size_t>(url.size(), 0xFFFF)));
}

el::element_ptr settings_group(el::view_ptr const& view, std::uint8_t flags)
{
   auto apply = make_button("Apply");
   auto search = make_button("Search");
   install_serial_handlers(view);
   apply->on_click = [view](bool) { apply_serial(view, serial_input->second->get_text()); };
   search->on_click = [](bool) {
      std::uint8_t start = controls::search_start;
      send_request_u8(command::inverter_search, &start);
   };
   serial_input->first->enable(controls::enabled_by(flags, controls::serial_box_mask));
   apply->enable(controls::enabled_by(flags, controls::apply_mask));
   search->enable(controls::enabled_by(flags, controls::search_mask));
   auto dropdown = make_known_ids_button(view);

   return el::share(el::group(
      "Settings",
      el::margin(10.0f, el::margin_top(28.0f, el::vtile(
         el::halign(0.5f, el::label("Inverter serial number")),
         el::margin_top(3.0f, el::htile(
            el::margin_left(2.0f, el::hmin_size(200.0f, serial_input->first)),
            dropdown,
            el::margin_left(5.0f, el::halign(0.5f, el::hmin_size(75.0f, apply))))),
         el::margin_top(5.0f, el::hmin_size(200.0f, search)))))));
}

el::element_ptr data_group(std::uint8_t flags)
{
   auto left = std::make_shared<el::vtile_composite>();
   auto right = std::make_shared<el::vtile_composite>();
   auto buttons = controls::data_buttons();
   for (std::size_t i = 0; i < buttons.size(); ++i) {
      auto cell = el::share(el::margin_top(2.0f, el::halign(0.5f, command_button(buttons[i], flags))));
      (i % 2 == 0 ? left : right)->push_back(cell);
   }
   // Aligned to the top of a frame that takes the row's whole height, so the
   // Data frame ends level with the Control frame beside it.
   return el::share(el::group(
      "Data",
      el::valign(0.0f, el::margin(el::rect{5, 1, 5, 5},
                 el::margin_bottom(6.0f, el::margin_top(45.0f, el::htile(left, right)))))));
}

el::element_ptr control_group(std::uint8_t flags)
{
   auto power = controls::power_buttons();
   auto on = command_button(power[0], flags);
   auto off = command_button(power[1], flags);
   auto restart = command_button(power[2], flags);
   bool set_enabled = controls::enabled_by(flags, controls::power_limit_set_mask);
   auto active = make_power_limit_box("Active power limit", command::active_power_limit, set_enabled);
   auto reactive =
      make_power_limit_box("Reactive power limit", command::reactive_power_limit, set_enabled);

   return el::share(el::group(
      "Control",
      el::valign(0.0f, el::margin(10.0f, el::margin_top(28.0f, el::htile(
         el::vtile(el::margin_top(25.0f, el::halign(0.5f, on)),
                   el::margin_top(5.0f, el::halign(0.5f, off)),
                   el::margin_top(5.0f, el::halign(0.5f, restart))),
         el::margin_left(10.0f, el::vtile(el::margin_bottom(10.0f, active), reactive))))))));
}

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
      el::margin(10.0f, el::margin_top(35.0f, el::htile(
         el::halign(0.0f, website), el::halign(0.5f, updates),
         el::halign(0.5f, about), el::halign(1.0f, mail))))));
}

}  // namespace

el::element_ptr make_controls(el::view_ptr const& view, std::uint8_t flags)
{
   auto settings_part = settings_group(view, flags);
   auto data_part = data_group(flags);
   auto control_part = control_group(flags);
   auto support_part = support_group(view);

   auto row1 = el::htile(
      el::margin(5.0f, el::vtile(settings_part, el::margin_top(5.0f, control_part))),
      el::margin(5.0f, data_part));
   auto row2 = el::htile(el::margin(el::rect{5, 0, 5, 5}, support_part));
   auto row3 = el::htile(el::margin(5.0f, el::vsize(25.0f, busy_bar)));
   return el::share(el::margin_top(5.0f, el::vtile(std::move(row1), std::move(row2), std::move(row3))));
}

void show_controls(el::view_ptr const& view, std::uint8_t flags)
{
   controls::request_controls(
      {ui_mutex, controls_wait_mutex, pending_controls_flags, server_msg_shown},
      [view](std::function<void()> work) { view->post(std::move(work)); },
      [view](std::uint8_t f) { replace_content_on_ui(*view, make_controls(view, f)); },
      flags);
}

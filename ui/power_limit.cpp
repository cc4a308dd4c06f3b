#include "ui/power_limit.hpp"

#include "core/request_frame.hpp"
#include "core/senders.hpp"
#include "elements/align.hpp"
#include "elements/box.hpp"
#include "elements/button.hpp"
#include "elements/input_box.hpp"
#include "elements/label.hpp"
#include "elements/layer.hpp"
#include "elements/margin.hpp"
#include "elements/tile.hpp"
#include "ui/control_commands.hpp"
#include "ui/percent_text.hpp"

namespace {

void send_power_limit(el::basic_input_box const& box, std::uint8_t command)
{
   // An emptied box holds no number: the press is abandoned, nothing is sent.
   if (auto payload = controls::percent_payload(box.get_text()))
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
   set->on_click = [box, command](bool) { send_power_limit(*box, command); };
   box->on_enter = [weak, command](std::string_view) {
      if (auto b = weak.lock())
         send_power_limit(*b, command);
      return true;
   };
   box->set_text("100");
   box->on_text = [weak](std::string_view text) {
      if (auto b = weak.lock())
         b->set_text(controls::filter_percent(text));
   };
   set->enable(set_enabled);

   return el::share(el::layer(
      el::valign(0.0f, el::halign(0.5f, el::margin(el::rect{10, 4, 10, 4}, el::label(std::move(title))))),
      el::margin(10.0f, el::margin_top(20.0f, el::htile(
         display, el::margin_left(2.0f, el::valign(0.5f, el::label("%"))), el::margin_left(10.0f, set)))),
      el::frame{}));
}

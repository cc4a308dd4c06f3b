#include "core/message_dispatch.hpp"

#include <array>

#include "core/shared_flags.hpp"

namespace {

enum class length_rule : std::uint8_t { none, any, exactly_1, exactly_4, multiple_of_6 };

// Length rule of each message type; types without a rule are ignored.
constexpr std::array<length_rule, 256> make_rules()
{
   std::array<length_rule, 256> rules{};
   rules[message::capability_flags] = length_rule::exactly_1;
   rules[message::status_code] = length_rule::exactly_4;
   rules[message::table] = length_rule::any;
   rules[message::busy] = length_rule::exactly_1;
   rules[message::selection_dialog] = length_rule::any;
   rules[message::alarms] = length_rule::any;
   rules[message::open_url] = length_rule::any;
   rules[message::form] = length_rule::any;
   rules[message::dongle_updating] = length_rule::exactly_1;
   rules[message::known_ids] = length_rule::multiple_of_6;
   rules[message::inverter] = length_rule::any;
   return rules;
}

constexpr std::array<length_rule, 256> rules = make_rules();

template <typename Function, typename... Args>
void call(Function const& handler, Args&&... args)
{
   if (handler)
      handler(std::forward<Args>(args)...);
}

void dispatch_inverter(message_handlers const& handlers, payload_view payload)
{
   if (payload.size() < inverter_id{}.size()) {
      call(handlers.open_selector);
      return;
   }
   inverter_id id{};
   std::copy_n(payload.begin(), id.size(), id.begin());
   std::string name(payload.begin() + id.size(), payload.end());
   call(handlers.inverter_entry, id, std::move(name));
}

}  // namespace

message_handlers default_message_handlers()
{
   message_handlers handlers;
   handlers.dongle_updating = [](bool updating) { ::dongle_updating = updating; };
   return handlers;
}

bool message_length_ok(std::uint8_t type, std::size_t length)
{
   switch (rules[type]) {
   case length_rule::none: return false;
   case length_rule::any: return true;
   case length_rule::exactly_1: return length == 1;
   case length_rule::exactly_4: return length == 4;
   case length_rule::multiple_of_6: return length % 6 == 0;
   }
   return false;
}

void dispatch_server_message(message_handlers const& handlers, std::uint8_t type,
                             payload_view payload)
{
   if (!message_length_ok(type, payload.size()))
      return;
   switch (type) {
   case message::capability_flags: call(handlers.capability_flags, payload[0]); break;
   case message::status_code:
      // Only the first two of the four bytes carry the code.
      call(handlers.status_code, static_cast<std::uint16_t>(payload[0] << 8 | payload[1]));
      break;
   case message::table: call(handlers.table, payload); break;
   case message::busy: call(handlers.busy, payload[0] == 1); break;
   case message::selection_dialog: call(handlers.selection_dialog, payload); break;
   case message::alarms: call(handlers.alarms, payload); break;
   case message::open_url: call(handlers.open_url, payload); break;
   case message::form: call(handlers.form, payload); break;
   case message::dongle_updating: call(handlers.dongle_updating, payload[0] != 0); break;
   case message::known_ids:
      call(handlers.known_ids, std::vector<std::uint8_t>(payload.begin(), payload.end()));
      break;
   case message::inverter: dispatch_inverter(handlers, payload); break;
   }
}

std::optional<double> busy_bar_change(bool active, double current_value)
{
   if (active && current_value == 0)
      return 0.05;
   if (!active && current_value != 0)
      return 0.0;
   return std::nullopt;
}

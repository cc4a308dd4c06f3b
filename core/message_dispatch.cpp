/*
 * Finds the row for a message type by a linear search of the table, checks the payload length
 * against that row's rule and calls the handler directly, on the caller's thread. The remaining
 * functions decode a payload or work out a value from their arguments and keep no state.
 */
#include "core/message_dispatch.hpp"

#include <algorithm>

namespace {

message_row const* row_of(message_table const& table, std::uint8_t type)
{
   auto row = std::find_if(table.begin(), table.end(),
                           [type](message_row const& r) { return r.type == type; });
   return row == table.end() ? nullptr : &*row;
}

}  // namespace

bool message_length_ok(length_rule rule, std::size_t length)
{
   switch (rule) {
      case length_rule::any: return true;
      case length_rule::exactly_1: return length == 1;
      case length_rule::exactly_4: return length == 4;
      // Zero is a multiple of 6, so an empty payload passes.
      case length_rule::multiple_of_6: return length % 6 == 0;
   }
   return false;
}

bool message_length_ok(message_table const& table, std::uint8_t type, std::size_t length)
{
   message_row const* row = row_of(table, type);
   return row && message_length_ok(row->rule, length);
}

void dispatch_server_message(message_table const& table, std::uint8_t type, payload_view payload)
{
   message_row const* row = row_of(table, type);
   if (!row || !message_length_ok(row->rule, payload.size()) || !row->handler)
      return;
   row->handler(payload);
}

// Indexes two bytes without a check, so the payload must already have passed a rule such as
// exactly_4; the bytes 01 2C give 300.
std::uint16_t status_code_of(payload_view payload)
{
   // Only the first two of the four bytes carry the code.
   return static_cast<std::uint16_t>(payload[0] << 8 | payload[1]);
}

std::optional<inverter_entry> inverter_entry_of(payload_view payload)
{
   inverter_entry entry{};
   if (payload.size() < entry.id.size())
      return std::nullopt;
   std::copy_n(payload.begin(), entry.id.size(), entry.id.begin());
   // Exactly six bytes leave the name empty.
   entry.name.assign(payload.begin() + entry.id.size(), payload.end());
   return entry;
}

std::optional<double> busy_bar_change(bool active, double current_value)
{
   if (active && current_value == 0)
      return 0.05;
   if (!active && current_value != 0)
      return 0.0;
   return std::nullopt;
}

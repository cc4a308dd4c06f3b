// The server's byte stream through the frame parser and the message
// dispatch. The first input byte chooses a piece size; the rest is fed
// whole to one parser and in pieces of that size to another, and both must
// hand on the same dongle reports and the same messages in the same order.
// Every message is then dispatched, and what reaches a handler must agree
// with the message's length rule and bytes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/message_dispatch.hpp"
#include "core/server_stream.hpp"
#include "tests/fuzz/require.hpp"

namespace {

// What one parser handed on: 'r' + report, or 'm' + type + payload.
using frames = std::vector<std::string>;

// A fresh parser for each run, given the buffer of the last one: the
// program keeps one parser for the whole process, and a frame buffer of
// 64 KiB allocated anew on every run would slow the fuzzer tenfold.
frames parse(std::uint8_t const* data, std::size_t size, std::size_t step, int which)
{
   static std::vector<std::uint8_t> spare[2];
   frames out;
   server_stream_state state;
   state.buffer.swap(spare[which]);
   server_stream_sink const sink{[&](std::span<std::uint8_t const> report) {
                                    // A report is type, length byte, then the padded payload.
                                    require(report.size() >= 2 && (report.size() - 2) % 16 == 0);
                                    out.push_back("r" + std::string(report.begin(), report.end()));
                                 },
                                 [&](std::uint8_t type, std::span<std::uint8_t const> payload) {
                                    out.push_back("m" + std::string(1, static_cast<char>(type)) +
                                                  std::string(payload.begin(), payload.end()));
                                 }};
   for (std::size_t at = 0; at < size; at += step)
      feed_server_stream(state, data + at, std::min(step, size - at), sink);
   state.buffer.swap(spare[which]);
   return out;
}

void dispatch(std::uint8_t type, std::string const& bytes)
{
   payload_view const payload(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
   int calls = 0;
   // Each handler sees the message's own bytes, within its row's rule.
   auto const same = [&](length_rule rule) {
      return [&, rule](payload_view seen) {
         require(seen.data() == payload.data() && seen.size() == payload.size());
         require(message_length_ok(rule, seen.size()));
         ++calls;
      };
   };
   message_table table = {
      {message::capability_flags, length_rule::exactly_1, same(length_rule::exactly_1)},
      {message::status_code, length_rule::exactly_4,
       [&](payload_view seen) {
          require(seen.size() == 4 && status_code_of(seen) == (payload[0] << 8 | payload[1]));
          ++calls;
       }},
      {message::table, length_rule::any, same(length_rule::any)},
      {message::busy, length_rule::exactly_1, same(length_rule::exactly_1)},
      {message::selection_dialog, length_rule::any, same(length_rule::any)},
      {message::alarms, length_rule::any, same(length_rule::any)},
      {message::open_url, length_rule::any, same(length_rule::any)},
      {message::form, length_rule::any, same(length_rule::any)},
      {message::dongle_updating, length_rule::exactly_1, same(length_rule::exactly_1)},
      {message::known_ids, length_rule::multiple_of_6, same(length_rule::multiple_of_6)},
      {message::inverter, length_rule::any,
       [&](payload_view seen) {
          auto entry = inverter_entry_of(seen);
          require(entry.has_value() == (payload.size() >= 6));
          if (entry) {
             require(std::equal(entry->id.begin(), entry->id.end(), payload.begin()));
             require(entry->name == bytes.substr(6));
          }
          ++calls;
       }},
   };
   dispatch_server_message(table, type, payload);
   require(calls == (message_length_ok(table, type, payload.size()) ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   if (size == 0)
      return 0;
   std::size_t const step = 1 + data[0] % 64;
   ++data;
   --size;

   frames const whole = parse(data, size, size ? size : 1, 0);
   // Where the pieces fall must not change what reaches the dongle or the
   // handlers.
   require(parse(data, size, step, 1) == whole);

   for (auto const& frame : whole)
      if (frame[0] == 'm')
         dispatch(static_cast<std::uint8_t>(frame[1]), frame.substr(2));
   return 0;
}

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
   server_stream_sink const sink{
      [&](std::span<std::uint8_t const> report) {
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
   auto handlers = default_message_handlers();
   handlers.capability_flags = [&](std::uint8_t flags) {
      require(flags == payload[0]);
      ++calls;
   };
   handlers.status_code = [&](std::uint16_t code) {
      require(code == (payload[0] << 8 | payload[1]));
      ++calls;
   };
   auto const same = [&](payload_view seen) {
      require(seen.data() == payload.data() && seen.size() == payload.size());
      ++calls;
   };
   handlers.table = same;
   handlers.selection_dialog = same;
   handlers.alarms = same;
   handlers.open_url = same;
   handlers.form = same;
   handlers.busy = [&](bool active) {
      require(active == (payload[0] == 1));
      ++calls;
   };
   handlers.known_ids = [&](std::vector<std::uint8_t> ids) {
      require(ids.size() % 6 == 0 && std::equal(ids.begin(), ids.end(), payload.begin()));
      ++calls;
   };
   handlers.open_selector = [&] {
      require(payload.size() < 6);
      ++calls;
   };
   handlers.inverter_entry = [&](inverter_id id, std::string name) {
      require(payload.size() >= 6 && std::equal(id.begin(), id.end(), payload.begin()));
      require(name == bytes.substr(6));
      ++calls;
   };
   dispatch_server_message(handlers, type, payload);
   // Message 9 goes to the shared flag, which has no counting handler here.
   if (type != message::dongle_updating)
      require(calls == (message_length_ok(type, payload.size()) ? 1 : 0));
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

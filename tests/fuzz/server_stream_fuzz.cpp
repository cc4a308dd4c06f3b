// libFuzzer harness for the server-stream parser and the message dispatch.
// The input is cut into pieces at the positions its first byte chooses, so
// the fuzzer explores piece boundaries as well as frame contents. Not part
// of the CMake build (it needs clang); build and run from the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//      tests/core/fuzz/server_stream_fuzz.cpp core/server_stream.cpp \
//      core/message_dispatch.cpp core/inverter_id.cpp core/client_id.cpp \
//      core/shared_flags.cpp -o /tmp/server_stream_fuzz
//   /tmp/server_stream_fuzz -max_total_time=60
#include <cstdlib>

#include "core/message_dispatch.hpp"
#include "core/server_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   if (size == 0)
      return 0;
   std::size_t const step = 1 + data[0] % 64;
   ++data;
   --size;

   auto handlers = default_message_handlers();
   std::size_t seen = 0;
   auto const count = [&seen](auto&&...) { ++seen; };
   handlers.capability_flags = count;
   handlers.status_code = count;
   handlers.table = count;
   handlers.busy = count;
   handlers.inverter_entry = count;
   handlers.known_ids = [&seen](std::vector<std::uint8_t> ids) {
      if (ids.size() % 6 != 0)
         std::abort();
      ++seen;
   };

   server_stream_state whole;
   server_stream_state pieces;
   std::size_t reports_whole = 0;
   std::size_t reports_pieces = 0;
   server_stream_sink const sink_whole{
      [&](std::span<std::uint8_t const> r) { reports_whole += r.size(); },
      [&](std::uint8_t type, std::span<std::uint8_t const> p) { dispatch_server_message(handlers, type, p); }};
   server_stream_sink const sink_pieces{
      [&](std::span<std::uint8_t const> r) { reports_pieces += r.size(); }, nullptr};

   feed_server_stream(whole, data, size, sink_whole);
   for (std::size_t at = 0; at < size; at += step)
      feed_server_stream(pieces, data + at, std::min(step, size - at), sink_pieces);
   // Where the pieces fall must not change what reaches the dongle.
   if (reports_whole != reports_pieces || whole.step != pieces.step)
      std::abort();
   return 0;
}

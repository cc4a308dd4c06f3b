#include "core/server_stream.hpp"

#include <algorithm>

namespace {

// Bytes in front of the payload in the frame buffer: a dongle report starts
// with its type and length byte, so the payload can be written to the device
// with them in one piece.
constexpr std::size_t report_head = 2;

constexpr std::size_t padded_size(std::size_t length)
{
   return length == 0 ? 0 : ((length - 1) | 15) + 1;
}

void begin_frame(server_stream_state& state)
{
   state.padded = padded_size(state.length);
   state.buffer.resize(state.padded + report_head);
   state.received = 0;
}

// Hands the finished frame on. The state is already at its end, so a sink
// that throws loses only this frame.
void finish_frame(server_stream_state& state, server_stream_sink const& sink)
{
   state.step = server_stream_step::done;
   try {
      if (state.route == 1 && sink.dongle_report) {
         state.buffer[0] = state.type;
         state.buffer[1] = state.last_length_byte;
         sink.dongle_report(
            std::span<std::uint8_t const>(state.buffer.data(), state.padded + report_head));
      } else if (state.route == 0 && sink.application_message) {
         sink.application_message(state.type, std::span<std::uint8_t const>(
                                                 state.buffer.data() + report_head, state.length));
      }
      // Every other route is read and dropped.
   } catch (...) {
      // One message that could not be handled must not end the session.
   }
}

// Stores payload bytes from data, as many as the frame still needs; returns
// how many it took.
std::size_t store_payload(server_stream_state& state, std::uint8_t const* data, std::size_t size,
                          server_stream_sink const& sink)
{
   std::size_t const take = std::min(size, state.padded - state.received);
   std::copy_n(data, take, state.buffer.begin() + report_head + state.received);
   state.received += take;
   if (state.received == state.padded)
      finish_frame(state, sink);
   return take;
}

}  // namespace

void reset_server_stream(server_stream_state& state) { state = server_stream_state{}; }

void feed_server_stream(server_stream_state& state, std::uint8_t const* data, std::size_t size,
                        server_stream_sink const& sink)
{
   std::size_t i = 0;
   while (i < size) {
      std::uint8_t const b = data[i];
      switch (state.step) {
         case server_stream_step::done:
            // The finished frame's buffer is kept for reuse by the next one.
            [[fallthrough]];
         case server_stream_step::route:
            state.route = b;
            state.step = server_stream_step::type;
            ++i;
            break;
         case server_stream_step::type:
            state.type = b;
            state.step = server_stream_step::length1;
            ++i;
            break;
         case server_stream_step::length1:
            state.length = b;
            state.last_length_byte = b;
            ++i;
            if (b != 0 || state.route == 0) {
               state.step = server_stream_step::length2;
            } else {
               begin_frame(state);
               finish_frame(state, sink);
            }
            break;
         case server_stream_step::length2:
            if (state.route != 0) {
               // A one-byte length: this byte is the first payload byte.
               begin_frame(state);
               state.step = server_stream_step::payload;
               i += store_payload(state, data + i, size - i, sink);
               break;
            }
            state.length = static_cast<std::uint16_t>(state.length << 8 | b);
            state.last_length_byte = b;
            ++i;
            if (state.length != 0) {
               state.step = server_stream_step::first;
            } else {
               begin_frame(state);
               finish_frame(state, sink);
            }
            break;
         case server_stream_step::first:
            begin_frame(state);
            state.step = server_stream_step::payload;
            i += store_payload(state, data + i, size - i, sink);
            break;
         case server_stream_step::payload:
            i += store_payload(state, data + i, size - i, sink);
            break;
      }
   }
}

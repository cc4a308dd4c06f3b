// The server's byte stream cut into frames, whatever the sizes of the pieces
// TLS delivers. Pure: frames go to a sink; nothing here touches a device or
// a socket. Called on the connection thread only.
//
// A frame is: route (1 byte), type (1 byte), length L (2 bytes big-endian for
// route 0, 1 byte for every other route), L payload bytes, zero padding to a
// multiple of 16. Route 1 is for the dongle, route 0 carries application
// messages; other routes are read and dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

enum class server_stream_step : std::uint8_t {
   route,    // expecting the route byte of a new frame
   type,     // expecting the type byte
   length1,  // expecting the first length byte
   length2,  // route 0: second length byte; other routes: first payload byte
   first,    // route 0 with L > 0: expecting the first payload byte
   payload,  // storing payload and padding bytes
   done,     // the frame was handed on; its buffer is still held
};

// The parser's state. The buffer holds the frame being received: two bytes
// in front (type and length byte of a dongle report), then payload and
// padding. It is sized once per frame and reused, never grown per byte.
struct server_stream_state {
   std::vector<std::uint8_t> buffer;
   std::size_t received = 0;  // payload and padding bytes stored so far
   std::size_t padded = 0;    // P: L rounded up to 16; up to 65,536
   std::uint16_t length = 0;  // L
   std::uint8_t last_length_byte = 0;
   std::uint8_t type = 0;
   std::uint8_t route = 0;
   server_stream_step step = server_stream_step::route;
};

// Where complete frames go. Spans point into the parser's buffer and are
// valid only during the call; keep a copy to hold on to the bytes.
struct server_stream_sink {
   // A route-1 frame as the output report to write to the dongle: type,
   // length byte, payload and padding (P + 2 bytes).
   std::function<void(std::span<std::uint8_t const> report)> dongle_report;
   // A route-0 frame: the message type and its L payload bytes.
   std::function<void(std::uint8_t type, std::span<std::uint8_t const> payload)>
      application_message;
};

// Back to the start of a frame, dropping any frame cut off half way. Called
// when a session starts, so that a frame cut off by the end of one session
// does not continue with the bytes of the next.
void reset_server_stream(server_stream_state& state);

// Feeds one piece of received bytes. Each frame goes to the sink exactly once,
// as soon as its last padding byte has arrived (a frame with L = 0 right after
// its header). An empty sink function drops its frames. An exception thrown
// by the sink abandons that one frame; the stream goes on with the next.
void feed_server_stream(server_stream_state& state, std::uint8_t const* data, std::size_t size,
                        server_stream_sink const& sink);

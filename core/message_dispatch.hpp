// Application messages from the server (route 0) handed to their handlers by
// type, after the length rule of each type. Runs on the connection thread
// while the TLS lock is held: no handler may wait for the UI thread. Handlers
// that touch state of the UI thread receive their own copy of the data and
// post the work themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/inverter_id.hpp"

// Message types.
namespace message {
constexpr std::uint8_t capability_flags = 0;  // exactly 1 byte
constexpr std::uint8_t status_code = 2;       // exactly 4 bytes
constexpr std::uint8_t table = 3;             // JSON
constexpr std::uint8_t busy = 4;              // exactly 1 byte
constexpr std::uint8_t selection_dialog = 5;  // answer's command byte, then JSON
constexpr std::uint8_t alarms = 6;            // JSON
constexpr std::uint8_t open_url = 7;          // the URL's bytes
constexpr std::uint8_t form = 8;              // JSON
constexpr std::uint8_t dongle_updating = 9;   // exactly 1 byte
constexpr std::uint8_t known_ids = 11;        // a multiple of 6 bytes
constexpr std::uint8_t inverter = 12;         // < 6 bytes: open selector; else id + name
}  // namespace message

using payload_view = std::span<std::uint8_t const>;

// One replaceable handler per message type; an empty one ignores its
// messages. Spans are valid only during the call.
struct message_handlers {
   std::function<void(std::uint8_t flags)> capability_flags;     // 0
   std::function<void(std::uint16_t code)> status_code;          // 2: bytes 0, 1 big-endian
   std::function<void(payload_view json)> table;                 // 3
   std::function<void(bool active)> busy;                        // 4: byte == 1; post to the UI
   std::function<void(payload_view payload)> selection_dialog;   // 5
   std::function<void(payload_view json)> alarms;                // 6
   std::function<void(payload_view url)> open_url;               // 7
   std::function<void(payload_view json)> form;                  // 8
   std::function<void(bool updating)> dongle_updating;           // 9: byte != 0
   std::function<void(std::vector<std::uint8_t> ids)> known_ids; // 11: copy; post to the UI
   std::function<void()> open_selector;                          // 12 with < 6 bytes; post
   // 12 with >= 6 bytes: the id and the name bytes after it, copied; post.
   std::function<void(inverter_id id, std::string name)> inverter_entry;
};

// Handlers that do what needs no UI: message 9 sets or clears the shared
// dongle_updating flag. Everything else starts empty.
message_handlers default_message_handlers();

// True when a message of this type and payload length is handled at all.
bool message_length_ok(std::uint8_t type, std::size_t length);

// Hands one application message to its handler. A message that breaks its
// length rule, of an unknown type, or without a handler is ignored.
// Exceptions of a handler pass to the caller (the stream parser abandons
// that message and goes on).
void dispatch_server_message(message_handlers const& handlers, std::uint8_t type,
                             payload_view payload);

// What message 4 does to the activity indicator's value: active (the byte 1)
// turns an idle bar (value 0) on at 0.05, inactive (any other byte) turns a
// running bar off; otherwise nothing changes (empty result).
std::optional<double> busy_bar_change(bool active, double current_value);

// Application messages from the server (route 0) handed to their handlers by
// type, after the length rule of each type. The handlers come as a table,
// one row per message type, which the program's wiring fills.
//
// Runs on the connection thread while the TLS lock is held: no handler may
// wait for the UI thread. Handlers that touch state of the UI thread copy
// what they need and post the work themselves.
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

// The payload lengths a message type accepts.
enum class length_rule : std::uint8_t { any, exactly_1, exactly_4, multiple_of_6 };

// Gets the payload of one message; the span is valid only during the call.
using message_handler = std::function<void(payload_view payload)>;

// One row of the table: a message type, its length rule and its handler.
struct message_row {
   std::uint8_t type;
   length_rule rule;
   message_handler handler;
};

// The handlers of one session, one row per type (the first row of a type
// counts). A type without a row, or whose handler is empty, is ignored.
using message_table = std::vector<message_row>;

// True when a payload of this length keeps the rule. Any thread.
bool message_length_ok(length_rule rule, std::size_t length);

// True when the table has a row for the type and the length keeps its rule.
// Any thread.
bool message_length_ok(message_table const& table, std::uint8_t type, std::size_t length);

// Hands one application message to its row's handler. A message of a type
// without a row, that breaks its row's length rule, or whose handler is
// empty is ignored. Exceptions of a handler pass to the caller (the stream
// parser abandons that message and goes on). Connection thread.
void dispatch_server_message(message_table const& table, std::uint8_t type, payload_view payload);

// The readers below are pure; any thread.

// Message 2: the code is in the first two of the four bytes, big-endian.
std::uint16_t status_code_of(payload_view payload);

// Message 12 with at least 6 bytes: the id and the name bytes after it,
// copied. Fewer bytes (the request to open the selector): empty.
struct inverter_entry {
   inverter_id id;
   std::string name;
};
std::optional<inverter_entry> inverter_entry_of(payload_view payload);

// What message 4 does to the activity indicator's value: active (the byte 1)
// turns an idle bar (value 0) on at 0.05, inactive (any other byte) turns a
// running bar off; otherwise nothing changes (empty result).
std::optional<double> busy_bar_change(bool active, double current_value);

// The control page's rules as data: what each control sends and which
// capability flag enables it, the percentage boxes' rule and payload, and the
// texts of the server's status codes. Pure data and functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui {

// What the control page's controls send and which capability flag enables
// them, kept as data: the page builder reads its masks from here only.

// Bits of the capability flags byte of server message 0.
enum flag : std::uint8_t {
   flag_basic = 0x01,      // the serial-number box, "Apply", the command buttons
   flag_dongle_bl = 0x02,  // "Update dongle BL"
   flag_dongle = 0x04,     // "Update dongle"
   flag_firmware = 0x08,   // "Firmware update"
   flag_search = 0x10,     // "Search"
};

// Controls that are never disabled carry this mask.
constexpr std::uint8_t always_enabled = 0;

struct rgba {
   float red, green, blue, alpha;
};

constexpr rgba colour_default = {0.0f, 0.0f, 1.0f, 0.4f};
constexpr rgba colour_turn_on = {0.0f, 0.7f, 0.0f, 0.4f};
constexpr rgba colour_turn_off = {1.0f, 0.0f, 0.0f, 0.4f};
constexpr rgba colour_restart = {218.0f / 255, 170.0f / 255, 0.0f, 0.8f};

// A button that sends one request without payload.
struct command_button {
   std::string_view label;
   std::uint8_t command;
   std::uint8_t enable_mask;
   rgba colour;
};

// The Data group, in the order the page makes them; the left column holds
// the entries at even positions, the right column those at odd positions.
std::span<command_button const> data_buttons();

// "Turn on", "Turn off", "Restart", top to bottom.
std::span<command_button const> power_buttons();

// The page's other controls that the flags enable; the drop-down, the
// percentage boxes and the Support group are never disabled.
constexpr std::uint8_t serial_box_mask = flag_basic;
constexpr std::uint8_t apply_mask = flag_basic;
constexpr std::uint8_t search_mask = flag_search;
constexpr std::uint8_t power_limit_set_mask = flag_basic;  // both "Set" buttons

// Payload byte of the inverter-search request.
constexpr std::uint8_t search_start = 1;
constexpr std::uint8_t search_stop = 0;

// True when a control with this mask is usable under these flags.
constexpr bool enabled_by(std::uint8_t flags, std::uint8_t mask)
{
   return mask == always_enabled || (flags & mask) != 0;
}

// The rule for the power-limit percentage boxes: a whole percentage from 0
// to 100 in at most three digits, and its request payload.

// The text a percentage box keeps after the user changed it to `reported`:
// the leading digits of its first three bytes, capped at "100".
std::string filter_percent(std::string_view reported);

// The two payload bytes of request 13 or 17 for the box's text: the
// percentage times ten, big-endian. Empty when the text holds no number.
std::optional<std::array<std::uint8_t, 2>> percent_payload(std::string_view text);

// The texts of the status codes 0 to 7 that the server sends in message 2.

constexpr std::size_t status_code_count = 8;

// The text of a status code, or an empty view for codes that show nothing.
std::string_view status_text(std::uint16_t code);

}  // namespace ui

// Requests from the client to the control server: one frame format and the
// command bytes the program sends. Building a frame is pure; sending it
// (under the TLS lock, only while a session is active) is the senders' job.
// Any thread may call these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Command bytes of the requests. The byte of a table refresh, of a selection
// dialog's answer and of a form dialog's answer is chosen by the server.
namespace command {
constexpr std::uint8_t turn_on = 1;
constexpr std::uint8_t turn_off = 2;
constexpr std::uint8_t restart = 3;
constexpr std::uint8_t grid_profile_download = 4;
constexpr std::uint8_t read_system_config = 6;
constexpr std::uint8_t read_alarm_data = 8;
constexpr std::uint8_t firmware_update = 9;
constexpr std::uint8_t change_power_limit = 10;
constexpr std::uint8_t grid_profile_upload = 11;
constexpr std::uint8_t firmware_info = 12;
constexpr std::uint8_t active_power_limit = 13;  // 2 bytes: percent x 10, big-endian
constexpr std::uint8_t run_data = 14;
constexpr std::uint8_t set_energy = 15;
constexpr std::uint8_t reactive_power_limit = 17;  // 2 bytes: percent x 10, big-endian
constexpr std::uint8_t device_info = 18;
constexpr std::uint8_t inverter_search = 247;  // 1 byte: 1 start, 0 stop
constexpr std::uint8_t update_dongle_bootloader = 250;
constexpr std::uint8_t update_dongle = 252;  // without payload
constexpr std::uint8_t dongle_serial = 252;  // with the dongle's serial string
constexpr std::uint8_t client_identification = 253;
constexpr std::uint8_t select_inverter = 255;  // the 6-byte inverter id
}  // namespace command

// Route byte of every request frame.
constexpr std::uint8_t request_route = 0x01;

// Size of a request frame's header (route, command, 16-bit length).
constexpr std::size_t request_header_size = 4;

// A length rounded up to the next multiple of 16 (0 stays 0).
constexpr std::size_t padded_length(std::size_t length)
{
   return length == 0 ? 0 : ((length - 1) | 15) + 1;
}

// The bytes of one request frame: 0x01, the command, the payload length as a
// big-endian 16-bit number, the payload, and zero bytes up to a multiple of
// 16. A null payload with a non-zero length stands for that many zero bytes.
std::vector<std::uint8_t> build_request_frame(std::uint8_t command, std::uint8_t const* payload,
                                              std::uint16_t length);

// A 32-bit number in little-endian byte order, the order in which a table
// refresh carries its window id.
constexpr std::array<std::uint8_t, 4> little_endian_u32(std::uint32_t value)
{
   return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// A percentage times ten as the two big-endian bytes of a power-limit request.
constexpr std::array<std::uint8_t, 2> big_endian_u16(std::uint16_t value)
{
   return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// The payload of the dongle-serial request: one byte per character of the
// USB serial-number string as hidapi returns it. The serials are plain
// ASCII; from the first character outside ASCII on, the bytes are zero (the
// C locale's wide-to-multibyte conversion stops there), so the payload length
// is always the number of characters.
std::vector<std::uint8_t> dongle_serial_payload(std::wstring_view serial);

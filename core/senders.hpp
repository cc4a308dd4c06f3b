// The senders of requests to the control server. Each builds one request
// frame and hands it to the session's TLS client in one piece, under
// tls_mutex; while no session is active the frame is dropped without notice.
// None of them reports anything or throws. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

// The general form: a null payload with a non-zero length sends that many
// zero bytes.
void send_request(std::uint8_t command, std::uint8_t const* payload, std::uint16_t length);

void send_request_empty(std::uint8_t command);
void send_request_u8(std::uint8_t command, std::uint8_t const* value);
// Two bytes as they lie in memory: the caller stores them in wire order.
void send_request_u16(std::uint8_t command, std::uint8_t const* value);
// A 32-bit number, sent in little-endian order (the table refresh's window id).
void send_request_u32(std::uint8_t command, std::uint32_t const* value);
// The 6 bytes of an inverter id.
void send_request_id(std::uint8_t command, std::uint8_t const* id);

// Request 253 with client_id_string.
void send_client_id();
// Request 252 with the dongle's USB serial-number string, one byte per
// character.
void send_dongle_serial(std::wstring_view serial);

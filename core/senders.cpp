/*
 * Reduces each kind of request to a command byte, a payload pointer and a length, which all go
 * through send_request; it has the frame built and gives it to send_if_active. The payload is
 * copied into the frame first, so the local buffers used here need to live only until send_request
 * returns.
 */
#include "core/senders.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/client_id.hpp"
#include "core/request_frame.hpp"
#include "core/tls_session.hpp"

namespace {

void send_frame(std::vector<std::uint8_t> const& frame)
{
   send_if_active(frame.data(), frame.size());
}

}  // namespace

void send_request(std::uint8_t command, std::uint8_t const* payload, std::uint16_t length)
{
   send_frame(build_request_frame(command, payload, length));
}

void send_request_empty(std::uint8_t command) { send_request(command, nullptr, 0); }

void send_request_u8(std::uint8_t command, std::uint8_t const* value)
{
   send_request(command, value, 1);
}

void send_request_u16(std::uint8_t command, std::uint8_t const* value)
{
   send_request(command, value, 2);
}

void send_request_u32(std::uint8_t command, std::uint32_t const* value)
{
   // Handled apart because value is dereferenced below; a null pointer sends four zero bytes, just
   // as the number 0 does.
   if (!value) {
      send_request(command, nullptr, 4);
      return;
   }
   auto bytes = little_endian_u32(*value);
   send_request(command, bytes.data(), 4);
}

void send_request_id(std::uint8_t command, std::uint8_t const* id) { send_request(command, id, 6); }

void send_client_id()
{
   std::string id = client_id_string();
   // A text longer than a frame can say is cut at the 16-bit length.
   auto length = static_cast<std::uint16_t>(std::min<std::size_t>(id.size(), 0xFFFF));
   send_request(command::client_identification, reinterpret_cast<std::uint8_t const*>(id.data()),
                length);
}

void send_dongle_serial(std::wstring_view serial)
{
   std::vector<std::uint8_t> payload = dongle_serial_payload(serial);
   // Capped before the cast, which would otherwise wrap: 65536 characters would become length 0.
   auto length = static_cast<std::uint16_t>(std::min<std::size_t>(payload.size(), 0xFFFF));
   send_request(command::dongle_serial, payload.data(), length);
}

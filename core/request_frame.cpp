/*
 * Builds requests as vectors that own their bytes, so the caller's buffer is free again after the
 * call.
 */
#include "core/request_frame.hpp"

#include <algorithm>

std::vector<std::uint8_t> build_request_frame(std::uint8_t command, std::uint8_t const* payload,
                                              std::uint16_t length)
{
   // Only the payload is padded, not the header: length 17 gives 4 + 32 = 36 bytes, length 0 just
   // the 4.
   std::vector<std::uint8_t> frame(request_header_size + padded_length(length), 0);
   frame[0] = request_route;
   frame[1] = command;
   frame[2] = static_cast<std::uint8_t>(length >> 8);
   frame[3] = static_cast<std::uint8_t>(length & 0xFF);
   // Without a payload the frame keeps its zero bytes in its place.
   if (payload)
      std::copy_n(payload, length, frame.begin() + request_header_size);
   return frame;
}

std::vector<std::uint8_t> dongle_serial_payload(std::wstring_view serial)
{
   std::vector<std::uint8_t> bytes(serial.size(), 0);
   for (std::size_t i = 0; i < serial.size(); ++i) {
      wchar_t const c = serial[i];
      // Where wchar_t is signed, a negative value would pass the upper bound alone.
      if (c < 0 || c > 0x7F)
         break;
      bytes[i] = static_cast<std::uint8_t>(c);
   }
   return bytes;
}

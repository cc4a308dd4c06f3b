// Bytes as lower-case hex (the control-server simulator's and the probes'
// notation) and back.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

inline std::string to_hex(std::uint8_t const* data, std::size_t size)
{
   static char const digits[] = "0123456789abcdef";
   std::string out;
   out.reserve(size * 2);
   for (std::size_t i = 0; i < size; ++i) {
      out += digits[data[i] >> 4];
      out += digits[data[i] & 15];
   }
   return out;
}

inline std::string to_hex(std::vector<std::uint8_t> const& bytes)
{
   return to_hex(bytes.data(), bytes.size());
}

inline std::string to_hex(std::string_view bytes)
{
   return to_hex(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
}

// The bytes of a hex text; throws on an odd length or a non-hex digit.
inline std::string from_hex(std::string_view hex)
{
   auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9')
         return c - '0';
      if (c >= 'a' && c <= 'f')
         return c - 'a' + 10;
      if (c >= 'A' && c <= 'F')
         return c - 'A' + 10;
      throw std::invalid_argument("not a hex digit");
   };
   if (hex.size() % 2 != 0)
      throw std::invalid_argument("odd number of hex digits");
   std::string out;
   for (std::size_t i = 0; i < hex.size(); i += 2)
      out.push_back(static_cast<char>(digit(hex[i]) << 4 | digit(hex[i + 1])));
   return out;
}

}  // namespace test_support

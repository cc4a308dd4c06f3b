#include "core/digest.hpp"

#include <botan/hash.h>

std::string hex_lower(std::uint8_t const* bytes, std::size_t count)
{
   static constexpr char digits[] = "0123456789abcdef";
   std::string text;
   text.reserve(2 * count);
   for (std::size_t i = 0; i < count; ++i)
   {
      text.push_back(digits[bytes[i] >> 4]);
      text.push_back(digits[bytes[i] & 0x0f]);
   }
   return text;
}

std::string sha256_hex(std::uint8_t const* bytes, std::size_t count)
{
   auto hash = Botan::HashFunction::create("SHA-256");
   // An empty digest never equals the description's 64 digits, so a missing
   // hash function fails the check instead of passing it.
   if (!hash)
      return {};
   hash->update(bytes, count);
   auto const digest = hash->final();
   return hex_lower(digest.data(), digest.size());
}

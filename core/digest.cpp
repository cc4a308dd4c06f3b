#include "core/digest.hpp"

#include <botan/hash.h>

std::string hex_lower(std::uint8_t const* bytes, std::size_t count)
{
   static constexpr char digits[] = "0123456789abcdef";
   std::string text;
   text.reserve(2 * count);
   for (std::size_t i = 0; i < count; ++i) {
      text.push_back(digits[bytes[i] >> 4]);
      text.push_back(digits[bytes[i] & 0x0f]);
   }
   return text;
}

std::string sha256_hex(std::uint8_t const* bytes, std::size_t count)
{
   sha256_stream digest;
   digest.update(bytes, count);
   return digest.final_hex();
}

sha256_stream::sha256_stream() : hash_(Botan::HashFunction::create("SHA-256")) {}

sha256_stream::~sha256_stream() = default;

void sha256_stream::update(std::uint8_t const* bytes, std::size_t count)
{
   if (hash_)
      hash_->update(bytes, count);
}

std::string sha256_stream::final_hex()
{
   // An empty digest never equals the description's 64 digits, so a missing
   // hash function fails the check instead of passing it.
   if (!hash_)
      return {};
   auto const digest = hash_->final();
   return hex_lower(digest.data(), digest.size());
}

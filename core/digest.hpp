// SHA-256 digests as the update description writes them. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Botan {
class HashFunction;
}

// The bytes as lower-case hexadecimal digits, high nibble first.
std::string hex_lower(std::uint8_t const* bytes, std::size_t count);

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits;
// empty when the hash function is not available.
std::string sha256_hex(std::uint8_t const* bytes, std::size_t count);

// A SHA-256 digest of bytes that arrive in pieces, so a download is
// checked without being held whole. One object per stream of bytes.
class sha256_stream final {
public:
   sha256_stream();
   ~sha256_stream();
   sha256_stream(sha256_stream const&) = delete;
   sha256_stream& operator=(sha256_stream const&) = delete;

   void update(std::uint8_t const* bytes, std::size_t count);
   // The digest of every byte so far as 64 lower-case hexadecimal digits;
   // empty when the hash function is not available. The stream starts anew.
   std::string final_hex();

private:
   std::unique_ptr<Botan::HashFunction> hash_;
};

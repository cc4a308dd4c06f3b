// SHA-256 digests as the update description writes them. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes as lower-case hexadecimal digits, high nibble first.
std::string hex_lower(std::uint8_t const* bytes, std::size_t count);

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits;
// empty when the hash function is not available.
std::string sha256_hex(std::uint8_t const* bytes, std::size_t count);

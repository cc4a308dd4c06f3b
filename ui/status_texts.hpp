// The texts of the status codes 0 to 7 that the server sends in message 2.
// Pure data; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace controls {

constexpr std::size_t status_code_count = 8;

// The text of a status code, or an empty view for codes that show nothing.
std::string_view status_text(std::uint16_t code);

}  // namespace controls

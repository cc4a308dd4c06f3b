// The rule for the power-limit percentage boxes: a whole percentage from 0
// to 100 in at most three digits, and its request payload. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace controls {

// The text a percentage box keeps after the user changed it to `reported`:
// the leading digits of its first three bytes, capped at "100".
std::string filter_percent(std::string_view reported);

// The two payload bytes of request 13 or 17 for the box's text: the
// percentage times ten, big-endian. Empty when the text holds no number.
std::optional<std::array<std::uint8_t, 2>> percent_payload(std::string_view text);

}  // namespace controls

// The alarm message (server message 6) read into plain texts.
// Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace viewers {

// One alarm as the server prepared its texts; shown unchanged.
struct alarm_row {
   std::string message;  // "m"
   std::string end;      // "e"
   std::string start;    // "s"
};

// Reads an alarm message. Empty when the payload does not parse or its root
// is not an array; otherwise one row per element that is an object with the
// string members "s", "e" and "m", in array order (possibly none).
std::optional<std::vector<alarm_row>> read_alarm_message(std::uint8_t const* payload,
                                                         std::size_t length);

}  // namespace viewers

// The table message (server message 3) read into plain texts: a title,
// sections of name/value rows, and the window id and refresh command byte.
// Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace viewers {

// One row as shown: the name on the left, the value (unit included) on the
// right. A row whose value the program cannot show has both texts empty.
struct table_row {
   std::string name;
   std::string value;
};

struct table_section_rows {
   std::string name;  // the section heading, possibly empty
   std::vector<table_row> rows;
};

struct table_message {
   std::string title = "?";
   std::vector<table_section_rows> sections;
   // Window to update; 0 when the message names none. Only set together
   // with refresh.
   std::int32_t window_id = 0;
   // Whether the window gets a "Refresh" button, and the command byte that
   // button sends.
   bool refresh = false;
   std::uint8_t refresh_command = 0;
};

// Reads a table message. Empty when the payload does not parse or its root
// value is not an object; every key is optional otherwise.
std::optional<table_message> read_table_message(std::uint8_t const* payload,
                                                std::size_t length);

// A number value as the table shows it: converted to single precision and
// written in fixed notation with two digits after the point.
std::string format_table_number(float value);

}  // namespace viewers

// The update host's description of the offered build, and the texts and
// time stamps the update check compares. Pure functions over text: no I/O.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The three string members of the description.
struct update_description {
   std::string version;  // "%Y-%m-%d-%H:%M:%S", characters after the seconds ignored
   std::string file;     // URL of the new executable, used unchanged
   std::string hash;     // SHA-256 of the executable, 64 lower-case hex digits
};

// Reads one JSON document whose root is an object with string members
// "version", "file" and "hash" (other members are ignored). No value when
// the text is not one JSON document (or nests deeper than json::max_depth),
// the root is no object, or a member is missing or not a string.
std::optional<update_description> parse_update_description(std::string_view text);

// Whole seconds: the stamps have no finer part, and 64-bit seconds hold
// every four-digit year (nanoseconds since 1970 end in April 2262).
using stamp_time = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// Reads "%Y-%m-%d-%H:%M:%S" (leading white space skipped, anything after
// the seconds ignored) as local time without daylight saving. No value when
// the text does not have that form.
std::optional<stamp_time> parse_time_stamp(std::string const& text);

// "New version available: <date part of version>\n\nWould you like to update now?"
std::string update_question(std::string const& version);

// Reading the JSON payloads of server messages. The server's texts are read
// strictly (one value, nothing but white space after it) and a leading UTF-8
// byte-order mark is skipped; bytes that are not valid UTF-8 pass through.
// Pure functions, any thread.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace viewers {

// Parses the payload into doc. False when it does not parse: empty, a syntax
// error, anything but white space after the root value, or nesting deeper
// than json::max_depth.
bool parse_server_json(std::uint8_t const* payload, std::size_t length,
                       rapidjson::Document& doc);

// The member's value when the object holds the key; the first occurrence
// counts when the key is repeated. Null when absent or obj is no object.
rapidjson::Value const* find_member(rapidjson::Value const& obj, char const* key);

// A JSON string as shown: up to its first NUL character, if it holds one.
std::string shown_text(rapidjson::Value const& str);

// The member's text when it is present and a string.
std::optional<std::string> string_member(rapidjson::Value const& obj, char const* key);

// The member's value when it is present and a JSON number written without
// fraction or exponent that fits a signed 32-bit integer (5.0, 1e3 and
// 3000000000 do not count).
std::optional<std::int32_t> int32_member(rapidjson::Value const& obj, char const* key);

}  // namespace viewers

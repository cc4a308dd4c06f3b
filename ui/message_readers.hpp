// Readers of the server messages that carry JSON: the table (3), the
// selection (5), the alarms (6) and the form (8), each read into a plain
// record, with the strict JSON parse and member lookups they share and the
// form's answer filters and encoding. Pure functions, any thread.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

// Reading the JSON payloads of server messages. The server's texts are read
// strictly (one value, nothing but white space after it) and a leading UTF-8
// byte-order mark is skipped; bytes that are not valid UTF-8 pass through.

// Parses the payload into doc. False when it does not parse: empty, a syntax
// error, anything but white space after the root value, or nesting deeper
// than json::max_depth.
bool parse_server_json(std::uint8_t const* payload, std::size_t length, rapidjson::Document& doc);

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

// The table message (server message 3) read into plain texts: a title,
// sections of name/value rows, and the window id and refresh command byte.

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
std::optional<table_message> read_table_message(std::uint8_t const* payload, std::size_t length);

// A number value as the table shows it: converted to single precision and
// written in fixed notation with two digits after the point.
std::string format_table_number(float value);

// The alarm message (server message 6) read into plain texts.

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

// The selection message (server message 5) read into a plain record: the
// answer's command byte, the texts and the options.

struct selection_request {
   std::uint8_t answer_command = 0;
   std::string text = "?";           // shown above the menu
   std::string confirmation;         // asked before sending when not empty
   std::vector<std::string> labels;  // menu order, duplicates included
   // Label to option id; for labels offered twice the first option's id.
   std::unordered_map<std::string, std::int32_t> ids;

   // The answer byte for a label the menu shows: the low 8 bits of its id.
   std::uint8_t answer_for(std::string const& label) const;
};

// Reads a selection message: byte 0 is the answer command, the rest one JSON
// object. Empty when the payload is empty, the JSON does not parse or is no
// object, "a" is missing or no array, or no option is acceptable.
std::optional<selection_request> read_selection_message(std::uint8_t const* payload,
                                                        std::size_t length);

// The form message (server message 8) read into its questions, the text
// filters of the answer box, and the encoding of the answers.

struct form_question {
   std::string text;
   bool number = false;  // asks for a number rather than a text
};

struct form_request {
   std::uint8_t answer_command = 0;
   std::vector<form_question> questions;  // never empty
};

struct form_answer {
   bool number = false;
   std::string text;  // what the box held when "OK" was pressed
};

// Reads a form message. Empty when the payload does not parse, is no
// object, lacks an integer "c" or an array "q", or has no acceptable
// question.
std::optional<form_request> read_form_message(std::uint8_t const* payload, std::size_t length);

// The longest text answer in bytes: its length travels in one byte.
constexpr std::size_t max_text_answer = 255;

// The number box's rule: bytes are dropped from the end until only digits,
// ',' and '.' remain.
std::string filter_decimal_text(std::string_view text);

// The text box's rule: at most max_text_answer bytes (a cut may fall inside
// a multi-byte character). Empty when the text already fits.
std::optional<std::string> filter_answer_text(std::string_view text);

enum class form_encoding_status {
   ok,
   no_number,       // a number answer holds no number
   number_too_big,  // a hundredfold of 2^32 or more: beyond the 4-byte field
   too_long,        // the answers need more than 65,535 bytes
};

struct form_encoding {
   form_encoding_status status = form_encoding_status::ok;
   std::vector<std::uint8_t> payload;  // only when status is ok
};

// The answers as the server reads them, in question order: a number answer
// as its hundredfold (truncated toward zero) in 4 bytes, least significant
// first, an empty one as 0; a text answer as its byte length and its bytes.
form_encoding encode_form_answers(std::vector<form_answer> const& answers);

// The user-facing text for a form that cannot be sent; empty for ok and for
// a number answer without a number, which abandons the form silently.
std::string_view form_refusal_text(form_encoding_status status);

}  // namespace ui

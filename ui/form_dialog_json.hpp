// The form message (server message 8) read into its questions, the text
// filters of the answer box, and the encoding of the answers.
// Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewers {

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
std::optional<form_request> read_form_message(std::uint8_t const* payload,
                                              std::size_t length);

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

}  // namespace viewers

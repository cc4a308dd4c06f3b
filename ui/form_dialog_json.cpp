#include "ui/form_dialog_json.hpp"

#include "ui/server_json.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace viewers {
namespace {

bool decimal_byte(char c)
{
   return (c >= '0' && c <= '9') || c == ',' || c == '.';
}

// The hundredfold of a number answer, truncated toward zero, or the reason
// it cannot be sent.
form_encoding_status hundredfold(std::string const& text, std::uint32_t& n)
{
   n = 0;
   if (text.empty())
      return form_encoding_status::ok;

   // from_chars reads like strtod (it stops at the first byte that cannot
   // continue the number, so at a ',') but never depends on the locale.
   double value = 0;
   auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
   if (ec == std::errc::invalid_argument)
      return form_encoding_status::no_number;
   if (ec == std::errc::result_out_of_range) {
      // Out of range is either too large for a double or too close to zero
      // for one; a number whose integer part is all zeros is the latter and
      // its hundredfold truncates to 0.
      for (char const* p = text.data(); p != end && *p != '.'; ++p)
         if (*p >= '1' && *p <= '9')
            return form_encoding_status::number_too_big;
      return form_encoding_status::ok;
   }
   if (!std::isfinite(value) || value < 0)
      return form_encoding_status::no_number;  // the box's filter admits neither

   double product = std::trunc(value * 100.0);
   // The field holds 32 bits; a larger number must not wrap to a wrong one.
   if (product >= 4294967296.0)
      return form_encoding_status::number_too_big;
   n = static_cast<std::uint32_t>(product);
   return form_encoding_status::ok;
}

}  // namespace

std::optional<form_request> read_form_message(std::uint8_t const* payload,
                                              std::size_t length)
{
   rapidjson::Document doc;
   if (!parse_server_json(payload, length, doc) || !doc.IsObject())
      return std::nullopt;

   auto code = int32_member(doc, "c");
   auto const* questions = find_member(doc, "q");
   if (!code || !questions || !questions->IsArray())
      return std::nullopt;

   form_request form;
   form.answer_command = static_cast<std::uint8_t>(*code);
   for (auto const& element : questions->GetArray()) {
      auto text = string_member(element, "q");
      auto const* number = find_member(element, "n");
      if (!text || !number || !number->IsBool())
         continue;  // a malformed question is skipped, the others are asked
      form.questions.push_back({std::move(*text), number->GetBool()});
   }
   if (form.questions.empty())
      return std::nullopt;
   return form;
}

std::string filter_decimal_text(std::string_view text)
{
   std::size_t keep = text.size();
   for (std::size_t i = 0; i < text.size(); ++i)
      if (!decimal_byte(text[i])) {
         keep = i;
         break;
      }
   return std::string(text.substr(0, keep));
}

std::optional<std::string> filter_answer_text(std::string_view text)
{
   if (text.size() <= max_text_answer)
      return std::nullopt;
   return std::string(text.substr(0, max_text_answer));
}

form_encoding encode_form_answers(std::vector<form_answer> const& answers)
{
   form_encoding result;
   auto& out = result.payload;
   for (auto const& answer : answers) {
      if (answer.number) {
         std::uint32_t n = 0;
         auto status = hundredfold(answer.text, n);
         if (status != form_encoding_status::ok)
            return {status, {}};
         for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(n >> shift));
      } else {
         // The box keeps texts within the limit; a longer one is cut here
         // too, so the length byte always tells the truth.
         std::size_t n = std::min(answer.text.size(), max_text_answer);
         out.push_back(static_cast<std::uint8_t>(n));
         out.insert(out.end(), answer.text.begin(), answer.text.begin() + n);
      }
      // The request carries its payload length in 16 bits.
      if (out.size() > std::numeric_limits<std::uint16_t>::max())
         return {form_encoding_status::too_long, {}};
   }
   return result;
}

std::string_view form_refusal_text(form_encoding_status status)
{
   switch (status) {
   case form_encoding_status::number_too_big:
      return "A number in the form is too large: numbers must stay below "
             "42949672.96. Nothing was sent.";
   case form_encoding_status::too_long:
      return "The answers of the form are too long to be sent together "
             "(more than 65,535 bytes). Nothing was sent.";
   case form_encoding_status::ok:
   case form_encoding_status::no_number:
      break;
   }
   return {};
}

}  // namespace viewers

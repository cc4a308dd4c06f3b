// The readers of the JSON server messages: the shared parse and lookups,
// then the table, alarm, selection and form messages.
#include "ui/message_readers.hpp"

#include "core/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace ui {

bool parse_server_json(std::uint8_t const* payload, std::size_t length, rapidjson::Document& doc)
{
   return json::parse(std::string_view(reinterpret_cast<char const*>(payload), length), doc);
}

rapidjson::Value const* find_member(rapidjson::Value const& obj, char const* key)
{
   if (!obj.IsObject())
      return nullptr;
   // FindMember walks the members in document order, so a repeated key
   // yields its first occurrence.
   auto it = obj.FindMember(key);
   return it == obj.MemberEnd() ? nullptr : &it->value;
}

std::string shown_text(rapidjson::Value const& str)
{
   char const* s = str.GetString();
   return std::string(s, ::strnlen(s, str.GetStringLength()));
}

std::optional<std::string> string_member(rapidjson::Value const& obj, char const* key)
{
   auto const* v = find_member(obj, key);
   if (!v || !v->IsString())
      return std::nullopt;
   return shown_text(*v);
}

std::optional<std::int32_t> int32_member(rapidjson::Value const& obj, char const* key)
{
   auto const* v = find_member(obj, key);
   // IsInt holds only for numbers read as integers (no fraction, no exponent)
   // within the signed 32-bit range.
   if (!v || !v->IsInt())
      return std::nullopt;
   return v->GetInt();
}

namespace {

// The texts of one row object; empty when the element gives no row at all.
std::optional<table_row> read_row(rapidjson::Value const& element)
{
   auto const* name = find_member(element, "n");
   auto const* value = find_member(element, "v");
   if (!name || !value)
      return std::nullopt;

   std::string unit;
   if (auto u = string_member(element, "u"))
      unit = " " + *u;

   // Rows whose name or value cannot be shown still take a line, with
   // empty texts, so the list keeps the server's row count.
   if (!name->IsString())
      return table_row{};
   // IsFloat holds for numbers read as doubles (a fraction, an exponent or
   // an integer beyond 64 bits) that lie within the range of a float.
   if (value->IsFloat())
      return table_row{shown_text(*name), format_table_number(value->GetFloat()) + unit};
   if (value->IsBool())
      return table_row{shown_text(*name), (value->GetBool() ? "1" : "0") + unit};
   if (value->IsString())
      return table_row{shown_text(*name), shown_text(*value) + unit};
   return table_row{};
}

std::vector<table_row> read_rows(rapidjson::Value const& rows)
{
   std::vector<table_row> result;
   if (!rows.IsArray())
      return result;
   result.reserve(rows.Size());
   for (auto const& element : rows.GetArray())
      if (auto row = read_row(element))
         result.push_back(std::move(*row));
   return result;
}

}  // namespace

std::string format_table_number(float value)
{
   // A float widened to double keeps its exact value, so this rounds the
   // same way as formatting the float itself.
   char text[64];
   int n = std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
   if (n < 0 || static_cast<std::size_t>(n) >= sizeof text)
      return {};  // cannot happen within the float range (at most 39 digits)
   return std::string(text, static_cast<std::size_t>(n));
}

std::optional<table_message> read_table_message(std::uint8_t const* payload, std::size_t length)
{
   rapidjson::Document doc;
   if (!parse_server_json(payload, length, doc) || !doc.IsObject())
      return std::nullopt;

   table_message table;
   if (auto title = string_member(doc, "t"))
      table.title = *title;

   if (auto const* sections = find_member(doc, "d"); sections && sections->IsObject()) {
      // Every member is a section, repeated names included, in document order.
      for (auto const& member : sections->GetObject())
         table.sections.push_back({shown_text(member.name), read_rows(member.value)});
   }

   // The window id and the refresh command count only as a pair, and only
   // a window with a "Refresh" button can be named: without an integer "c"
   // the message opens a new window whatever "i" holds.
   if (find_member(doc, "i") && find_member(doc, "c")) {
      if (auto code = int32_member(doc, "c")) {
         table.refresh = true;
         table.refresh_command = static_cast<std::uint8_t>(*code);
         table.window_id = int32_member(doc, "i").value_or(0);
      }
   }
   return table;
}

std::optional<std::vector<alarm_row>> read_alarm_message(std::uint8_t const* payload,
                                                         std::size_t length)
{
   rapidjson::Document doc;
   if (!parse_server_json(payload, length, doc) || !doc.IsArray())
      return std::nullopt;

   std::vector<alarm_row> rows;
   rows.reserve(doc.Size());
   for (auto const& element : doc.GetArray()) {
      auto message = string_member(element, "m");
      auto start = string_member(element, "s");
      auto end = string_member(element, "e");
      // Anything but a complete alarm is skipped without notice.
      if (message && start && end)
         rows.push_back({std::move(*message), std::move(*end), std::move(*start)});
   }
   return rows;
}

std::uint8_t selection_request::answer_for(std::string const& label) const
{
   auto it = ids.find(label);
   return it == ids.end() ? 0 : static_cast<std::uint8_t>(it->second);
}

std::optional<selection_request> read_selection_message(std::uint8_t const* payload,
                                                        std::size_t length)
{
   if (length == 0)
      return std::nullopt;

   rapidjson::Document doc;
   if (!parse_server_json(payload + 1, length - 1, doc) || !doc.IsObject())
      return std::nullopt;

   selection_request request;
   request.answer_command = payload[0];
   if (auto text = string_member(doc, "d"))
      request.text = *text;
   if (auto confirmation = string_member(doc, "w"))
      request.confirmation = *confirmation;

   auto const* options = find_member(doc, "a");
   if (!options || !options->IsArray())
      return std::nullopt;
   for (auto const& option : options->GetArray()) {
      auto id = int32_member(option, "i");
      auto label = string_member(option, "d");
      if (!id || !label)
         continue;                       // a malformed option is skipped, the others still count
      request.ids.emplace(*label, *id);  // keeps the first id of a label
      request.labels.push_back(std::move(*label));
   }
   if (request.labels.empty())
      return std::nullopt;
   return request;
}

namespace {

bool decimal_byte(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; }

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

   // fma rounds the product once, to double, on every processor: the x87
   // unit of 32-bit x86 would otherwise keep it in extended precision, where
   // 1.2 x 100 stays below 120 and truncates to 119. Unlike -mfpmath=sse,
   // this needs no SSE2, which Debian's i386 baseline does not promise.
   double product = std::trunc(std::fma(value, 100.0, 0.0));
   // The field holds 32 bits; a larger number must not wrap to a wrong one.
   if (product >= 4294967296.0)
      return form_encoding_status::number_too_big;
   n = static_cast<std::uint32_t>(product);
   return form_encoding_status::ok;
}

}  // namespace

std::optional<form_request> read_form_message(std::uint8_t const* payload, std::size_t length)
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
      case form_encoding_status::no_number: break;
   }
   return {};
}

}  // namespace ui

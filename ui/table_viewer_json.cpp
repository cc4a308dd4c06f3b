#include "ui/table_viewer_json.hpp"

#include "ui/server_json.hpp"

#include <cstdio>

namespace viewers {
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

std::optional<table_message> read_table_message(std::uint8_t const* payload,
                                                std::size_t length)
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

}  // namespace viewers

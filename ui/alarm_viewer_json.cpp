/*
 * Parses the payload once and moves the three texts of each complete alarm into rows that outlive
 * the parsed document.
 */
#include "ui/alarm_viewer_json.hpp"

#include "ui/server_json.hpp"

namespace viewers {

std::optional<std::vector<alarm_row>> read_alarm_message(std::uint8_t const* payload,
                                                         std::size_t length)
{
   rapidjson::Document doc;
   if (!parse_server_json(payload, length, doc) || !doc.IsArray())
      return std::nullopt;

   std::vector<alarm_row> rows;
   rows.reserve(doc.Size());
   for (auto const& element : doc.GetArray()) {
      // The braces below must follow alarm_row's order of message, end, start; all three are
      // strings, so a swap would still compile.
      auto message = string_member(element, "m");
      auto start = string_member(element, "s");
      auto end = string_member(element, "e");
      // Anything but a complete alarm is skipped without notice.
      if (message && start && end)
         rows.push_back({std::move(*message), std::move(*end), std::move(*start)});
   }
   return rows;
}

}  // namespace viewers

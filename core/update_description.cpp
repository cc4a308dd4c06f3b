#include "core/update_description.hpp"

#include "core/json_reader.hpp"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace {

bool copy_string_member(rapidjson::Document const& doc, char const* name, std::string& out)
{
   auto member = doc.FindMember(name);
   if (member == doc.MemberEnd() || !member->value.IsString())
      return false;
   out.assign(member->value.GetString(), member->value.GetStringLength());
   return true;
}

}  // namespace

std::optional<update_description> parse_update_description(std::string_view text)
{
   rapidjson::Document doc;
   if (!json::parse(text, doc) || !doc.IsObject())
      return std::nullopt;

   update_description description;
   if (!copy_string_member(doc, "version", description.version) ||
       !copy_string_member(doc, "file", description.file) ||
       !copy_string_member(doc, "hash", description.hash))
      return std::nullopt;
   return description;
}

std::optional<stamp_time> parse_time_stamp(std::string const& text)
{
   std::tm fields{};
   fields.tm_isdst = 0;
   // The library's parser stops without a failure when the text ends in
   // the middle of the form ("2025-05-11" would pass); a character after
   // the text that no field accepts turns that into a mismatch, and text
   // after the seconds stays ignored.
   std::istringstream in(text + '#');
   in >> std::get_time(&fields, "%Y-%m-%d-%H:%M:%S");
   if (in.fail())
      return std::nullopt;
   std::time_t const seconds = std::mktime(&fields);
   return stamp_time(std::chrono::seconds(seconds));
}

std::string update_question(std::string const& version)
{
   return "New version available: " + version.substr(0, 10) + "\n\nWould you like to update now?";
}

#include "core/update_description.hpp"

#include "core/json_reader.hpp"

#include <cstdint>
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

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar
// (month 1-12; a day past the month's end counts on into the next month).
// Eras of 400 years repeat exactly, so the count is plain arithmetic.
std::int64_t days_from_civil(std::int64_t year, int month, int day)
{
   year -= month <= 2 ? 1 : 0;
   std::int64_t const era = (year >= 0 ? year : year - 399) / 400;
   auto const year_of_era = year - era * 400;                            // [0, 399]
   int const month_from_march = month > 2 ? month - 3 : month + 9;       // [0, 11]
   auto const day_of_year = (153 * month_from_march + 2) / 5 + day - 1;  // from March 1
   auto const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
   return era * 146097 + day_of_era - 719468;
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
   // Counted from the fields, never through time_t: a 32-bit time_t (i386)
   // ends in January 2038, and mktime would wrap every later stamp to a time
   // before 1970. Both stamps that the check compares are local times of the
   // one zone without daylight saving, so the zone's offset, the same on both
   // sides, changes neither their order nor their difference; out-of-range
   // fields (February 30, second 60) carry over as mktime carries them.
   std::int64_t const days =
      days_from_civil(std::int64_t{fields.tm_year} + 1900, fields.tm_mon + 1, fields.tm_mday);
   std::int64_t const seconds =
      ((days * 24 + fields.tm_hour) * 60 + fields.tm_min) * 60 + fields.tm_sec;
   return stamp_time(std::chrono::seconds(seconds));
}

std::string update_question(std::string const& version)
{
   return "New version available: " + version.substr(0, 10) + "\n\nWould you like to update now?";
}

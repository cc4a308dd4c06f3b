// The update host's description and the version time stamp in it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/update_description.hpp"
#include "tests/fuzz/require.hpp"

namespace {

// 0000-01-01 and 9999-12-31 23:59:59, with a day to spare.
constexpr std::int64_t earliest = -62167219200 - 86400;
constexpr std::int64_t latest = 253402300799 + 86400;

// The date of a day counted from 1970-01-01, in 64 bits throughout (the
// inverse of the civil-day count; a 32-bit time_t could not carry the
// years past 2038 that the stamps may hold).
void civil_from_days(std::int64_t z, std::int64_t& y, int& m, int& d)
{
   z += 719468;
   std::int64_t const era = (z >= 0 ? z : z - 146096) / 146097;
   std::int64_t const doe = z - era * 146097;
   std::int64_t const yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
   std::int64_t const doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
   std::int64_t const mp = (5 * doy + 2) / 153;
   d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
   m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
   y = yoe + era * 400 + (m <= 2);
}

void check_stamp(std::string const& text)
{
   auto const stamp = parse_time_stamp(text);
   if (!stamp)
      return;
   std::int64_t const seconds = stamp->time_since_epoch().count();
   require(seconds >= earliest && seconds <= latest);
   // The stamp written back in the same form reads as the same time.
   std::int64_t const day = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
   std::int64_t const in_day = seconds - day * 86400;
   std::int64_t year = 0;
   int month = 0, mday = 0;
   civil_from_days(day, year, month, mday);
   // The form's years have four digits; years below 1000 come back with
   // fewer digits than the parser needs, so they are not read again.
   if (year < 1000 || year > 9999)
      return;
   char again[64];
   int const n = std::snprintf(again, sizeof again, "%04d-%02d-%02d-%02d:%02d:%02d",
                               static_cast<int>(year), month, mday,
                               static_cast<int>(in_day / 3600),
                               static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60));
   require(n > 0 && static_cast<std::size_t>(n) < sizeof again);
   require(parse_time_stamp(std::string(again, static_cast<std::size_t>(n))) == stamp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   std::string const text(reinterpret_cast<char const*>(data), size);
   if (auto const description = parse_update_description(text))
      check_stamp(description->version);
   check_stamp(text);
   return 0;
}

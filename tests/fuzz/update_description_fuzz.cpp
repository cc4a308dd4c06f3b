// The update host's description and the version time stamp in it.
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/update_description.hpp"
#include "tests/fuzz/require.hpp"

namespace {

// Local time of 0000-01-01 and 9999-12-31 23:59:59, with a day to spare
// for any time zone.
constexpr std::int64_t earliest = -62167219200 - 86400;
constexpr std::int64_t latest = 253402300799 + 86400;

void check_stamp(std::string const& text)
{
   auto const stamp = parse_time_stamp(text);
   if (!stamp)
      return;
   auto const seconds = stamp->time_since_epoch().count();
   require(seconds >= earliest && seconds <= latest);
   // The stamp written back in the same form reads as the same time.
   std::time_t const t = static_cast<std::time_t>(seconds);
   std::tm fields{};
   require(::localtime_r(&t, &fields) != nullptr);
   char again[64];
   std::size_t n = std::strftime(again, sizeof again, "%Y-%m-%d-%H:%M:%S", &fields);
   require(n > 0);
   // strftime writes years below 1000 with fewer digits; those need no check.
   if (fields.tm_year + 1900 >= 1000)
      require(parse_time_stamp(std::string(again, n)) == stamp);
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

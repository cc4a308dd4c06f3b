#include "ui/percent_text.hpp"

#include <algorithm>
#include <charconv>

namespace controls {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string filter_percent(std::string_view reported)
{
   std::string s(reported.substr(0, 3));
   while (!s.empty() && !std::all_of(s.begin(), s.end(), is_digit))
      s.pop_back();
   if (!s.empty() && std::stoi(s) > 100)
      s = "100";
   return s;
}

std::optional<std::array<std::uint8_t, 2>> percent_payload(std::string_view text)
{
   unsigned n = 0;
   auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
   if (ec != std::errc() || end == text.data())
      return std::nullopt;
   // The filter keeps n at 100 or less; the low 16 bits are what goes out
   // should a larger number ever reach here.
   auto v = static_cast<std::uint16_t>(n * 10);
   return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(v >> 8),
                                      static_cast<std::uint8_t>(v & 0xFF)};
}

}  // namespace controls

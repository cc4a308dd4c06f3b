/*
 * Accepts a text whose first bytes equal a prefix in a fixed list.
 */
#include "core/url_filter.hpp"

#include <array>

namespace {

constexpr std::array accepted_schemes = {
   std::string_view("http://"),
   std::string_view("https://"),
   std::string_view("mailto://"),
};

}  // namespace

bool url_scheme_accepted(std::string_view text)
{
   for (auto scheme : accepted_schemes)
      if (text.starts_with(scheme))
         return true;
   return false;
}

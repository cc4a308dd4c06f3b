// The filter that decides whether a text (from the server's message 7 or a
// link setting) is handed to the desktop's URL opener.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/url_filter.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   std::string_view const text(reinterpret_cast<char const*>(data), size);
   bool expected = false;
   for (char const* scheme : {"http://", "https://", "mailto://"}) {
      std::size_t n = std::strlen(scheme);
      expected = expected || (size >= n && std::memcmp(data, scheme, n) == 0);
   }
   bool const accepted = url_scheme_accepted(text);
   // Exactly the three schemes, byte for byte, and whatever follows them.
   if (accepted != expected)
      std::abort();
   if (accepted && !url_scheme_accepted(std::string(text) + '\0' + "x"))
      std::abort();
   return 0;
}

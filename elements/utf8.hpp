// Small UTF-8 helpers for text editing: encoding a code point and stepping
// over whole characters. The well-formedness check and the replacement of
// ill-formed bytes come from the host, which needs them for window titles.
#pragma once

#include "host/utf8_check.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace cycfi::elements::utf8 {

// Appends the UTF-8 form of cp (invalid code points become U+FFFD).
inline void append(std::string& s, char32_t cp)
{
   if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      cp = 0xFFFD;
   if (cp < 0x80)
      s += static_cast<char>(cp);
   else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
   } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
   } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
   }
}

inline std::string encode(char32_t cp)
{
   std::string s;
   append(s, cp);
   return s;
}

// The start of the character after the one at i (i itself at the end).
inline std::size_t next(std::string_view s, std::size_t i)
{
   if (i >= s.size())
      return s.size();
   ++i;
   while (i < s.size() && is_continuation(s[i]))
      ++i;
   return i;
}

// The start of the character before i (0 at the start).
inline std::size_t prev(std::string_view s, std::size_t i)
{
   if (i == 0)
      return 0;
   i = std::min(i, s.size()) - 1;
   while (i > 0 && is_continuation(s[i]))
      --i;
   return i;
}

}  // namespace cycfi::elements::utf8
